/*
 * Checks the tree of elements and its conversion to and from XML text. Trees built in code or read
 * from literals go through write() and read(), and the result is compared with the start;
 * malformed, too deep or DTD-carrying texts must throw XmlException. Number conversion is tested
 * on its own. The last tests use the second form of read(), which hands over each finished element
 * to a handler that may take it out of the tree, and compare it with the plain form.
 */
#include "richtext/model/XmlElementTree.h"
#include "richtext/model/XmlElement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Element -> writer -> reader: what the editor's files, undo snapshots and clipboard go through.
XmlElement roundTrip(const XmlElement& element) {
    return XmlElementTree::read(XmlElementTree::write(element));
}

QString nested(int depth) {
    // Gives depth elements inside one another, so nested(2) is "<e><e></e></e>".
    QString text;
    for (int i = 0; i < depth; ++i)
        text += QStringLiteral("<e>");
    for (int i = 0; i < depth; ++i)
        text += QStringLiteral("</e>");
    return text;
}

TEST(XmlElementTree, RoundTripKeepsNamesAttributeOrderChildrenAndText) {
    XmlElement root(QStringLiteral("root"));
    XmlElement& paragraphs = root.appendChild(QStringLiteral("Paragraphs"));
    XmlElement& paragraph = paragraphs.appendChild(QStringLiteral("RXParagraph"));
    paragraph.setAttribute(QStringLiteral("ls"), QStringLiteral("1"));
    paragraph.setAttribute(QStringLiteral("a"), QStringLiteral("2"));
    // An attribute with an empty value is still an attribute: it must be written and come back in
    // the list, not be left out.
    paragraph.setAttribute(QStringLiteral("ps"), QString());
    XmlElement& run = paragraph.appendChild(QStringLiteral("RXStyleRun"));
    run.setAttribute(QStringLiteral("t"), QStringLiteral("SGk="));
    paragraph.appendChild(QStringLiteral("RXTab"));
    root.appendChild(QStringLiteral("Note")).setText(QStringLiteral("plain text"));

    const XmlElement back = roundTrip(root);

    EXPECT_EQ(back.name(), QStringLiteral("root"));
    // Asserted because the children are followed through pointers below, and child() gives null
    // past the end.
    ASSERT_EQ(back.childCount(), 2);
    const XmlElement* p = back.child(0)->child(0);
    ASSERT_NE(p, nullptr);
    // The order is deliberately not alphabetical, so a writer or reader that sorted the names
    // would fail here.
    const QList<XmlElement::Attribute> expected{{QStringLiteral("ls"), QStringLiteral("1")},
                                                {QStringLiteral("a"), QStringLiteral("2")},
                                                {QStringLiteral("ps"), QString()}};
    EXPECT_EQ(p->attributes(), expected);
    ASSERT_EQ(p->childCount(), 2);
    EXPECT_EQ(p->child(0)->name(), QStringLiteral("RXStyleRun"));
    EXPECT_EQ(p->child(0)->attribute(QStringLiteral("t")), QStringLiteral("SGk="));
    EXPECT_EQ(p->child(1)->name(), QStringLiteral("RXTab"));
    EXPECT_EQ(back.child(1)->text(), QStringLiteral("plain text"));
    // The same tree always gives the same text.
    EXPECT_EQ(XmlElementTree::write(back), XmlElementTree::write(root));
}

TEST(XmlElementTree, SettingAnAttributeAgainKeepsItsPlace) {
    XmlElement element(QStringLiteral("e"));
    element.setAttribute(QStringLiteral("b"), QStringLiteral("1"));
    element.setAttribute(QStringLiteral("a"), QStringLiteral("2"));
    // The second value for b replaces the first in place. Removing and appending it would give a,
    // b and change the written text.
    element.setAttribute(QStringLiteral("b"), QStringLiteral("3"));
    const QList<XmlElement::Attribute> expected{{QStringLiteral("b"), QStringLiteral("3")},
                                                {QStringLiteral("a"), QStringLiteral("2")}};
    EXPECT_EQ(element.attributes(), expected);
    // Cuts off the XML declaration by splitting at question marks: what follows the second one
    // begins with the '>' that closes the declaration, hence the '>' in front of the expected
    // element.
    EXPECT_EQ(XmlElementTree::write(element).section(u'?', 2).trimmed(),
              QStringLiteral(R"(><e b="3" a="2"/>)"));
    element.removeAttribute(QStringLiteral("b"));
    EXPECT_FALSE(element.hasAttribute(QStringLiteral("b")));
    // Attribute names are exact; an absent one reads as the empty text.
    EXPECT_TRUE(element.attribute(QStringLiteral("A")).isEmpty());
    EXPECT_FALSE(element.hasAttribute(QStringLiteral("A")));
}

TEST(XmlElementTree, AttributeValuesSurviveTheirSpecialCharacters) {
    // A parser turns raw line breaks and tabs in an attribute into blanks, and CR LF in text into
    // LF. These values come back whole only if the writer puts such characters down as references.
    const QString values[] = {
        QStringLiteral("quotes \" and ' and <tags> & amps"),
        QStringLiteral("line\nfeed\r\ncarriage\rreturn\ttab"),
        QStringLiteral("  leading and trailing blanks  "),
        QString::fromUtf8("\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80 \xE4\xB8\xAD"), // été, an emoji, CJK
        QString(),
    };
    for (const QString& value : values) {
        XmlElement element(QStringLiteral("e"));
        element.setAttribute(QStringLiteral("v"), value);
        // The same value also goes in as text, since attributes and text follow different rules
        // for quotes and line breaks.
        element.setText(value);
        const XmlElement back = roundTrip(element);
        EXPECT_EQ(back.attribute(QStringLiteral("v")), value) << value.toStdString();
        EXPECT_EQ(back.text(), value) << value.toStdString();
    }
}

// A value set as shared Latin-1 text is written, read and replaced exactly as the same value
// set as text: plain digits go into the output as they stand, anything else the usual way.
TEST(XmlElementTree, Latin1ValuesAreWrittenAsTheSameTextWouldBe) {
    // Covers the empty value, plain digits, markup characters, white space, control characters
    // that have to be dropped, and bytes above 127, which stand for the characters of the same
    // code.
    const QByteArray values[] = {
        "",
        "SGVsbG8sIHdvcmxkIQ==",
        "0123456789abcdefABCDEF",
        "a<b>&c\"d'e",
        "tab\tline\ncarriage\rend",
        "control\x01\x1f dropped",
        "Latin-1 \xe9\xff and \x80",
    };
    for (const QByteArray& value : values) {
        const QString text = QString::fromLatin1(value);
        // The attribute under test sits between two ordinary ones, so a shared value written out
        // of its place would change the text.
        XmlElement asText(QStringLiteral("e"));
        asText.setAttribute(QStringLiteral("a"), QStringLiteral("1"));
        asText.setAttribute(QStringLiteral("d"), text);
        asText.setAttribute(QStringLiteral("z"), QStringLiteral("2"));
        XmlElement shared(QStringLiteral("e"));
        shared.setAttribute(QStringLiteral("a"), QStringLiteral("1"));
        shared.setLatin1Attribute(QStringLiteral("d"), value);
        shared.setAttribute(QStringLiteral("z"), QStringLiteral("2"));
        XmlElement root(QStringLiteral("root"));
        // appendChild() takes a copy of the element, so this also checks that a shared value
        // survives copying and is written at a deeper level too.
        root.appendChild(shared)
            .appendChild(QStringLiteral("child"))
            .setLatin1Attribute(QStringLiteral("d"), value);
        XmlElement rootAsText(QStringLiteral("root"));
        rootAsText.appendChild(asText)
            .appendChild(QStringLiteral("child"))
            .setAttribute(QStringLiteral("d"), text);

        EXPECT_EQ(XmlElementTree::write(shared), XmlElementTree::write(asText)) << value.constData();
        EXPECT_EQ(XmlElementTree::write(root), XmlElementTree::write(rootAsText)) << value.constData();
        EXPECT_EQ(shared.attribute(u"d"), text);
        // A copy must give the value just as the original does.
        EXPECT_EQ(XmlElement(shared).attribute(u"d"), text);
        EXPECT_EQ(roundTrip(shared).attribute(u"d"), roundTrip(asText).attribute(u"d"));
    }
    // Set again as text or removed, the shared value is gone.
    XmlElement element(QStringLiteral("e"));
    element.setLatin1Attribute(QStringLiteral("d"), "QUJD");
    // Setting an empty text leaves the attribute in place, written as d="", but the shared bytes
    // must no longer answer for it; removeAttribute() below takes away the attribute as well.
    element.setAttribute(QStringLiteral("d"), QString());
    EXPECT_EQ(element.latin1Attribute(u"d"), nullptr);
    EXPECT_EQ(XmlElementTree::write(element).section(u'?', 2).trimmed(), QStringLiteral(R"(><e d=""/>)"));
    element.setLatin1Attribute(QStringLiteral("d"), "QUJD");
    element.removeAttribute(u"d");
    EXPECT_FALSE(element.hasAttribute(u"d"));
    EXPECT_EQ(element.latin1Attribute(u"d"), nullptr);
}

TEST(XmlElementTree, CharactersXmlCannotHoldAreDroppedSoTheOutputReadsBack) {
    // The lone surrogates are kept apart by the "c" between them; side by side they would form a
    // valid pair and would have to stay.
    QString value = QStringLiteral("a");
    value += QChar(0x0000);
    value += QChar(0x0001);
    value += QStringLiteral("b");
    value += QChar(0x001F);
    value += QChar(0xD800); // a lone high surrogate
    value += QStringLiteral("c");
    value += QChar(0xDC00); // a lone low surrogate
    value += QChar(0xFFFF);
    value += QChar(0xFFFE);
    value += QString::fromUtf8("\xF0\x9F\x98\x80"); // a whole pair stays
    XmlElement element(QStringLiteral("e"));
    element.setAttribute(QStringLiteral("v"), value);
    element.setText(value);

    const XmlElement back = roundTrip(element);

    // Of everything put in, only the three letters and the complete pair remain.
    const QString expected = QStringLiteral("abc") + QString::fromUtf8("\xF0\x9F\x98\x80");
    EXPECT_EQ(back.attribute(QStringLiteral("v")), expected);
    EXPECT_EQ(back.text(), expected);
}

// Each character a name cannot hold there becomes an underscore: the leading digit, the blank and
// both angle brackets turn "1 bad<name>" into "__bad_name_". An empty name becomes a single
// underscore, as an element must have one.
TEST(XmlElementTree, NamesNoXmlNameCanHoldAreMadeReadable) {
    XmlElement element(QStringLiteral("1 bad<name>"));
    element.setAttribute(QStringLiteral("x y"), QStringLiteral("1"));
    element.appendChild(QString());
    const XmlElement back = roundTrip(element);
    EXPECT_EQ(back.name(), QStringLiteral("__bad_name_"));
    EXPECT_EQ(back.attribute(QStringLiteral("x_y")), QStringLiteral("1"));
    EXPECT_EQ(back.child(0)->name(), QStringLiteral("_"));
}

TEST(XmlElementTree, ElementNamesMatchInAnyCase) {
    const XmlElement root = XmlElementTree::read(QStringLiteral("<ROOT><rxstyleRUN/><RXTab/></ROOT>"));
    EXPECT_TRUE(root.hasName(QStringLiteral("root")));
    EXPECT_FALSE(root.hasName(QStringLiteral("roots")));
    ASSERT_NE(root.firstChild(QStringLiteral("RXStyleRun")), nullptr);
    // The pointers are compared, so firstChild() must return the element inside the tree and not a
    // copy.
    EXPECT_EQ(root.firstChild(QStringLiteral("rxtab")), root.child(1));
    EXPECT_EQ(root.firstChild(QStringLiteral("RXPicture")), nullptr);
    // An index past the end or below zero gives null and does not throw.
    EXPECT_EQ(root.child(2), nullptr);
    EXPECT_EQ(root.child(-1), nullptr);
}

TEST(XmlElementTree, CommentsAndProcessingInstructionsAreSkippedAndTextIsKept) {
    const XmlElement root = XmlElementTree::read(
        QStringLiteral("<?xml version=\"1.0\"?><!-- before --><r>one<!-- inside --><?pi data?><u x=\"1\">"
                       "<![CDATA[<raw>]]></u>two &amp; &#233;</r><!-- after -->"));
    EXPECT_EQ(root.childCount(), 1);
    // The pieces of text around the child are joined without a separator, with references
    // resolved. The child's own text is not part of it, and a CDATA section counts as plain text.
    EXPECT_EQ(root.text(), QString::fromUtf8("onetwo & \xC3\xA9"));
    EXPECT_EQ(root.child(0)->text(), QStringLiteral("<raw>"));
    EXPECT_EQ(root.child(0)->attribute(QStringLiteral("x")), QStringLiteral("1"));
}

TEST(XmlElementTree, UnknownElementsAndPrefixedNamesAreKeptAsWritten) {
    // The prefix is not declared anywhere. A reader that processed namespaces would refuse the
    // text, while here the colon is simply part of the name.
    const XmlElement root = XmlElementTree::read(
        QStringLiteral("<r><host:Gauge host:v=\"3\"/><Unknown a=\"b\"><deeper/></Unknown></r>"));
    ASSERT_EQ(root.childCount(), 2);
    EXPECT_EQ(root.child(0)->name(), QStringLiteral("host:Gauge"));
    EXPECT_EQ(root.child(0)->attribute(QStringLiteral("host:v")), QStringLiteral("3"));
    EXPECT_EQ(root.child(1)->child(0)->name(), QStringLiteral("deeper"));
}

TEST(XmlElementTree, NestingIsAcceptedUpToTheLimitAndRefusedBeyond) {
    // The limit counts the root, and exactly that many levels are still read.
    EXPECT_NO_THROW(XmlElementTree::read(nested(XmlElementTree::kMaxDepth)));
    EXPECT_THROW(XmlElementTree::read(nested(XmlElementTree::kMaxDepth + 1)), XmlException);
    EXPECT_THROW(XmlElementTree::read(nested(10000)), XmlException);
}

TEST(XmlElementTree, ADeepTreeBuiltInCodeIsWrittenAndFreedWithoutRecursion) {
    auto root = std::make_unique<XmlElement>(QStringLiteral("e"));
    XmlElement* last = root.get();
    // Each new element goes inside the one before, giving 200001 levels; last points into the tree
    // and owns nothing.
    for (int i = 0; i < 200000; ++i)
        last = &last->appendChild(QStringLiteral("e"));
    const QString text = XmlElementTree::write(*root);
    // One fewer than there are elements, because the innermost has no content and is written as
    // "<e/>".
    EXPECT_EQ(text.count(QStringLiteral("<e>")), 200000);
    // Written, but the reader will not take it back.
    EXPECT_THROW(XmlElementTree::read(text), XmlException);
    // Frees the tree inside the test. A destructor that called itself once per level could
    // overflow the stack here.
    root.reset();
}

TEST(XmlElementTree, MalformedTextsAreRefused) {
    // The rows run from texts without any element to unclosed and mismatched tags, a repeated
    // attribute, a value without quotes, a second root, an unknown entity and a control character.
    // In the first DTD row every entity multiplies the one before by ten: ten letters, then 100,
    // then 1000 for each "&c;".
    const QString texts[] = {
        QString(),
        QStringLiteral("   "),
        QStringLiteral("not xml"),
        QStringLiteral("<a>"),
        QStringLiteral("<a></b>"),
        QStringLiteral("<a x=\"1\" x=\"2\"/>"),
        QStringLiteral("<a x=1/>"),
        QStringLiteral("<a/><b/>"),
        QStringLiteral("<a>&undefined;</a>"),
        QStringLiteral("<a>\x01</a>"),
        QStringLiteral("<!-- only a comment -->"),
        // Entity expansion from a DTD: refused before anything is expanded.
        QStringLiteral("<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                       "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><r>&c;&c;&c;</r>"),
        QStringLiteral("<!DOCTYPE r SYSTEM \"file:///etc/passwd\"><r/>"),
    };
    for (const QString& text : texts)
        EXPECT_THROW(XmlElementTree::read(text), XmlException) << text.toStdString();
}

TEST(XmlElementTree, TheErrorNamesTheClassAndThePlace) {
    // Caught by hand because the test looks into the exception, which EXPECT_THROW would discard.
    try {
        XmlElementTree::read(QStringLiteral("<a>\n<b></a>"));
        FAIL() << "no exception";
    } catch (const XmlException& e) {
        EXPECT_EQ(e.className(), QStringLiteral("XmlException"));
        // The fault shows at "</a>", which closes the wrong element on the second line of the
        // text.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("line 2"))) << e.Message().toStdString();
    }
}

TEST(XmlElementTree, ALongAttributeReadsWhole) {
    // A paragraph's tab stops come as one attribute of space-separated entries.
    QString stops;
    // Gives "1:0.5 1:1 1:1.5" and so on up to "1:50000", with single blanks between the entries
    // and none at either end.
    for (int i = 1; i <= 100000; ++i) {
        if (i > 1)
            stops += u' ';
        stops += QStringLiteral("1:%1").arg(i * 0.5);
    }
    XmlElement paragraph(QStringLiteral("RXParagraph"));
    paragraph.setAttribute(QStringLiteral("ts"), stops);
    EXPECT_EQ(roundTrip(paragraph).attribute(QStringLiteral("ts")), stops);
}

TEST(XmlElementTree, CopiesAreDeepAndIndependent) {
    XmlElement original(QStringLiteral("p"));
    original.appendChild(QStringLiteral("c")).setAttribute(QStringLiteral("v"), QStringLiteral("1"));
    XmlElement copy = original;
    // The change goes to a child, not to the element itself; a copy that shared its children would
    // alter the original too.
    copy.child(0)->setAttribute(QStringLiteral("v"), QStringLiteral("2"));
    copy.appendChild(QStringLiteral("d"));
    EXPECT_EQ(original.child(0)->attribute(QStringLiteral("v")), QStringLiteral("1"));
    EXPECT_EQ(original.childCount(), 1);
    // Assigning over an element that already has a child replaces its children: the count is 2,
    // not 3.
    original = copy;
    EXPECT_EQ(original.childCount(), 2);
    EXPECT_EQ(original.child(0)->attribute(QStringLiteral("v")), QStringLiteral("2"));
}

TEST(XmlElementTree, ChildReferencesStayValidWhileSiblingsAreAdded) {
    XmlElement root(QStringLiteral("r"));
    XmlElement& first = root.appendChild(QStringLiteral("first"));
    // Enough additions to make a growing array move its contents. The reference taken before must
    // still name the element in the tree, so children cannot be stored in a way that relocates
    // them.
    for (int i = 0; i < 1000; ++i)
        root.appendChild(QStringLiteral("more"));
    first.setAttribute(QStringLiteral("a"), QStringLiteral("1"));
    EXPECT_EQ(root.child(0)->attribute(QStringLiteral("a")), QStringLiteral("1"));
}

// A text and the number it has to give.
struct NumberCase {
    const char* text;
    double number;
};

TEST(XmlElementTree, NumbersAreTheLeadingDecimalNumberOfTheText) {
    const double max = std::numeric_limits<double>::max();
    // Leading white space and a sign are accepted, and reading stops at the first character that
    // does not fit. An exponent without digits is dropped, so "1e+" is 1; "0x10" stops after its
    // 0, and a comma ends the number in "1,5". Words for infinity or not-a-number give 0, while a
    // decimal number that is too large is held at the greatest finite double.
    const NumberCase cases[] = {
        {"", 0},          {"x", 0},          {"12", 12},    {" 10", 10},
        {"\t7", 7},       {"12.9", 12.9},    {"-5", -5},    {"+3", 3},
        {"1e3", 1000},    {"2.5E-1", 0.25},  {".5", 0.5},   {"5.", 5},
        {"-.25", -0.25},  {"999 -5 x", 999}, {"12abc", 12}, {"1,5", 1},
        {"0x10", 0},      {"1e", 1},         {"1e+", 1},    {"NaN", 0},
        {"nan", 0},       {"inf", 0},        {"-inf", 0},   {"Infinity", 0},
        {"-", 0},         {".", 0},          {"+.e5", 0},   {"1e999", max},
        {"-1e999", -max}, {"1e-999", 0},     {"007", 7},    {"1000000000000", 1e12},
    };
    for (const NumberCase& c : cases)
        EXPECT_EQ(XmlElementTree::toNumber(QString::fromLatin1(c.text)), c.number) << c.text;
    // A huge run of digits is still one finite number.
    EXPECT_EQ(XmlElementTree::toNumber(QString(400, u'9')), max);
}

TEST(XmlElementTree, IntegersAreTruncatedTowardZeroAndHeldInRange) {
    // The fraction is cut, not rounded, so -12.9 gives -12 and -0.5 gives 0. Numbers beyond 64
    // bits stop at the nearest limit, since converting them directly would be undefined.
    const std::pair<const char*, qint64> cases[] = {
        {"12.9", 12},
        {"-12.9", -12},
        {"2147483647", 2147483647},
        {"-0.5", 0},
        {"1e30", std::numeric_limits<qint64>::max()},
        {"-1e30", std::numeric_limits<qint64>::min()},
        {"NaN", 0},
        {"", 0},
        {"9.5 and more", 9},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(XmlElementTree::toInteger(QString::fromLatin1(text)), value) << text;
}

TEST(XmlElementTree, DoublesAreWrittenShortestAndReadBackExactly) {
    EXPECT_EQ(XmlElementTree::fromNumber(12), QStringLiteral("12"));
    EXPECT_EQ(XmlElementTree::fromNumber(-3), QStringLiteral("-3"));
    EXPECT_EQ(XmlElementTree::fromNumber(0.15), QStringLiteral("0.15"));
    // The sum is not exactly 0.3, and it takes all 17 digits to read back as the same double.
    EXPECT_EQ(XmlElementTree::fromNumber(0.1 + 0.2), QStringLiteral("0.30000000000000004"));
    // Negative zero loses its sign, and not-a-number is written as 0, so the output has no text
    // that the reader could not take as a number.
    EXPECT_EQ(XmlElementTree::fromNumber(-0.0), QStringLiteral("0"));
    EXPECT_EQ(XmlElementTree::fromNumber(std::nan("")), QStringLiteral("0"));
    // Includes the smallest and the largest positive double, values around the change to exponent
    // form, and results such as 0.04 * 3 that are not the short decimal they look like.
    const double values[] = {0.5,  1.0 / 3.0,         1e-300, 1e300,  123456789012345678.0,
                             1e15, 999999999999999.0, -2.75,  5e-324, std::numeric_limits<double>::max(),
                             8.5,  0.04 * 3};
    for (double value : values) {
        const QString text = XmlElementTree::fromNumber(value);
        EXPECT_EQ(XmlElementTree::toNumber(text), value) << text.toStdString();
        // A comma would mean that the locale's decimal sign had been used.
        EXPECT_FALSE(text.contains(u',')) << text.toStdString();
    }
    // Infinity does not come back as itself: after writing and reading it is the greatest finite
    // double.
    EXPECT_EQ(XmlElementTree::toNumber(XmlElementTree::fromNumber(std::numeric_limits<double>::infinity())),
              std::numeric_limits<double>::max());
}

// Base64 characters only, `length` of them, each text its own.
QString base64Run(qsizetype length, int seed) {
    static const QString alphabet =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
    QString text(length, Qt::Uninitialized);
    // 7 and 64 have no common factor, so the index runs through all 64 characters before it
    // repeats. The seed shifts the start: seed 1 begins with B, I, P.
    for (qsizetype i = 0; i < length; ++i)
        text[i] = alphabet[(i * 7 + seed) % 64];
    return text;
}

// Long values of Base64 characters, as pictures' pixels are written, read as any value is
// wherever they stand: beside empty values of the same name, several in one tag, in tags
// that follow each other closely, across the slices the reader is fed, in either quote.
TEST(XmlElementTree, LongBase64ValuesReadWhereverTheyStand) {
    // The first value is longer than several of the reader's slices, and the next two are 4096
    // characters each, one of them with padding. The last has a blank in the middle, so it is not
    // Base64 as a whole and must still be kept whole.
    const QString a = base64Run(200000, 1);
    const QString b = base64Run(4096, 2);
    const QString c = base64Run(4095, 3) + QStringLiteral("=");
    const QString spaced = base64Run(5000, 4) + QStringLiteral(" ") + base64Run(5000, 5);
    // The long value also stands where it is no attribute: inside a comment, as element text and
    // in a CDATA section that looks like a tag. One tag puts blanks around the equals sign and
    // uses single quotes, and one value ends in a reference that must become '&'. The arguments
    // are put in with one call, so none of them is searched for place markers.
    const QString text =
        QStringLiteral(
            "<root d=\"\"><e d=\"\"/><e d=\"%1\"/><e d = '%2' x=\"%3\"/><e x=\"%2\" d=\"\"/>"
            "<!-- <e d=\"%2\"/> --><e d=\"%4\">%2</e><e d=\"%2&amp;\"/><![CDATA[<e d=\"%2\"/>]]></root>")
            .arg(a, b, c, spaced);
    struct Expected {
        QString d;
        QString x;
    };
    // One row for each child of the root, in order. The tags inside the comment and the CDATA
    // section are not elements and have no row.
    const std::vector<Expected> expected = {
        {QString(), QString()}, {a, QString()},      {b, c},
        {QString(), b},         {spaced, QString()}, {b + u'&', QString()}};
    // Used for both ways of reading, so that they are held to the same result.
    const auto check = [&](const XmlElement& root) {
        EXPECT_EQ(root.attribute(u"d"), QString());
        ASSERT_EQ(root.childCount(), qsizetype(expected.size()));
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(i);
            const XmlElement& e = *root.child(qsizetype(i));
            // Compared inside EXPECT_TRUE, so that a failure does not print values of up to 200000
            // characters; the trace above names the child instead.
            EXPECT_TRUE(e.attribute(u"d") == expected[i].d);
            EXPECT_TRUE(e.attribute(u"x") == expected[i].x);
            EXPECT_EQ(e.hasAttribute(u"x"), !expected[i].x.isEmpty());
        }
        EXPECT_TRUE(root.child(4)->text() == b);
        // The root's own text is the content of the CDATA section alone, taken literally.
        EXPECT_TRUE(root.text() == QStringLiteral("<e d=\"%1\"/>").arg(b));
    };
    check(XmlElementTree::read(text));
    // Held as Latin-1 text, half the size of the same value as a QString.
    EXPECT_NE(XmlElementTree::read(text).child(1)->latin1Attribute(u"d"), nullptr);
    // Collects the elements as they are handed over. The handler takes each one by returning true,
    // so the tree that read() returns keeps only the root's own text, which is added afterwards to
    // make the two results comparable.
    XmlElement seen(QStringLiteral("root"));
    const XmlElement rest = XmlElementTree::read(
        text, [](const XmlElement&) {},
        [&seen](XmlElement&, XmlElement& element, qsizetype) {
            seen.appendChild(element);
            return true;
        });
    seen.setText(rest.text());
    check(seen);
    // What was read writes back as it was.
    EXPECT_TRUE(
        XmlElementTree::read(XmlElementTree::write(XmlElementTree::read(text))).child(1)->attribute(u"d") ==
        a);
}

TEST(XmlElementTree, TextsWithLongBase64ValuesAreRefusedAsAnyOther) {
    const QString value = base64Run(100000, 1);
    // In order: a repeated attribute, a wrong end tag, a second root, a tag cut off after its
    // value, a root that is not closed, and a second root behind text that only looks like an
    // attribute.
    for (const QString& text :
         {QStringLiteral("<a d=\"%1\" d=\"%1\"/>").arg(value), QStringLiteral("<a d=\"%1\"></b>").arg(value),
          QStringLiteral("<a d=\"%1\"/><b/>").arg(value), QStringLiteral("<a d=\"%1\"").arg(value),
          QStringLiteral("<a d=\"%1\">").arg(value), QStringLiteral("<a>d=\"%1\"</a><b/>").arg(value)}) {
        SCOPED_TRACE(text.left(20).toStdString());
        EXPECT_THROW(XmlElementTree::read(text), XmlException);
        int calls = 0;
        EXPECT_THROW(XmlElementTree::read(
                         text, [&calls](const XmlElement&) { ++calls; },
                         [&calls](XmlElement&, XmlElement&, qsizetype) {
                             ++calls;
                             return true;
                         }),
                     XmlException);
        // The handlers must not have been called at all, although some of these texts begin with a
        // complete element.
        EXPECT_EQ(calls, 0);
    }
}

} // namespace

namespace {

// Elements as the handlers saw them: name and depth, in the order their ends were read.
struct Seen {
    QStringList ends;
    QString root;
};

} // namespace

TEST(XmlElementTree, HandedOverElementsAreThoseOfTheWholeTreeInTheOrderTheyEnd) {
    // Larger than the slices of 64 K characters the reader is fed, with an emoji's two
    // halves on either side of the first slice's end.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    XmlElement root(QStringLiteral("root"));
    root.setAttribute(QStringLiteral("tg"), QStringLiteral("top"));
    XmlElement& paragraphs = root.appendChild(QStringLiteral("Paragraphs"));
    XmlElement& first = paragraphs.appendChild(QStringLiteral("RXParagraph"));
    first.setAttribute(QStringLiteral("n"), QStringLiteral("emoji"));
    // 40000 emojis are 80000 UTF-16 units, more than one slice of 65536, so the first slice ends
    // inside this value.
    first.appendChild(QStringLiteral("RXStyleRun")).setAttribute(QStringLiteral("t"), emoji.repeated(40000));
    // Whether position 65535 holds the first or the second half of an emoji depends on the length
    // of all that is written before the value. If it is the second half, one extra letter in front
    // moves every pair on by one unit.
    if (!XmlElementTree::write(root).at(64 * 1024 - 1).isHighSurrogate())
        first.child(0)->setAttribute(QStringLiteral("t"), QStringLiteral("y") + emoji.repeated(40000));
    ASSERT_TRUE(XmlElementTree::write(root).at(64 * 1024 - 1).isHighSurrogate());
    // Starts at 1 because the emoji paragraph is the first of the 3000.
    for (int i = 1; i < 3000; ++i) {
        XmlElement& paragraph = paragraphs.appendChild(QStringLiteral("RXParagraph"));
        paragraph.setAttribute(QStringLiteral("n"), QString::number(i));
        paragraph.appendChild(QStringLiteral("RXStyleRun"))
            .setAttribute(QStringLiteral("t"), QString(qsizetype(i % 7), QLatin1Char('x')) + emoji);
    }
    root.appendChild(QStringLiteral("after"));
    const QString text = XmlElementTree::write(root);
    ASSERT_GT(text.size(), 3 * 64 * 1024);
    ASSERT_TRUE(text.at(64 * 1024 - 1).isHighSurrogate());

    // The plain form of read() supplies the expected elements.
    const XmlElement whole = XmlElementTree::read(text);
    Seen seen;
    qsizetype paragraphsTaken = 0;
    const XmlElement rest = XmlElementTree::read(
        text, [&seen](const XmlElement& top) { seen.root = top.attribute(u"tg"); },
        [&](XmlElement& parent, XmlElement& element, qsizetype depth) {
            // The root has depth 0, so the paragraphs are at 2 and their runs at 3. Returning true
            // takes the paragraph out of its parent, and the counter then points at the next one
            // in the whole tree.
            if (depth == 2 && parent.hasName(u"Paragraphs")) {
                const XmlElement& expected = *whole.child(0)->child(paragraphsTaken);
                // The run was handed over earlier, when it ended, but the handler returned false
                // for it, so it is still inside its paragraph.
                EXPECT_EQ(element.childCount(), 1);
                EXPECT_EQ(element.attribute(u"n"), expected.attribute(u"n"));
                EXPECT_EQ(element.child(0)->attribute(u"t"), expected.child(0)->attribute(u"t"));
                ++paragraphsTaken;
                return true;
            }
            seen.ends << element.name() + QLatin1Char('/') + QString::number(depth);
            // Also takes the "after" element, which leaves Paragraphs as the only child of the
            // returned root.
            return depth == 1 && element.hasName(u"after");
        });
    EXPECT_EQ(seen.root, QStringLiteral("top"));
    EXPECT_EQ(paragraphsTaken, 3000);
    // Each run ends before its paragraph, which the handler took; the rest stays.
    EXPECT_EQ(seen.ends.count(QStringLiteral("RXStyleRun/3")), 3000);
    // A parent is reported after its children, so Paragraphs comes behind all of its runs, and the
    // element that follows it in the text comes last.
    EXPECT_EQ(seen.ends.mid(seen.ends.size() - 2),
              (QStringList{QStringLiteral("Paragraphs/1"), QStringLiteral("after/1")}));
    ASSERT_EQ(rest.childCount(), 1);
    // Paragraphs itself was not taken and stays in the tree, emptied of the 3000 paragraphs the
    // handler kept.
    EXPECT_EQ(rest.child(0)->childCount(), 0);
}

TEST(XmlElementTree, ATextRefusedReachesNoHandler) {
    int calls = 0;
    const auto onRoot = [&calls](const XmlElement&) { ++calls; };
    const auto onElement = [&calls](XmlElement&, XmlElement&, qsizetype) {
        ++calls;
        return true;
    };
    // Three of the texts hold a complete "<a/>" before the fault. Handing over while still reading
    // would have reported it, so the whole text has to be checked before the first call, the one
    // for the root included.
    for (const QString& text : {QStringLiteral("<root><a/><b></root>"), QStringLiteral("<root><a/><b/>"),
                                QStringLiteral("<root><a/></root><second/>"), nested(XmlElementTree::kMaxDepth + 1)}) {
        SCOPED_TRACE(text.left(40).toStdString());
        EXPECT_THROW(XmlElementTree::read(text, onRoot, onElement), XmlException);
        EXPECT_EQ(calls, 0);
    }
}
