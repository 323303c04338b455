/*
 * Checks how raw bytes become preference text and how that text becomes a DOM tree. DecodeUtf8
 * handles the bytes, and what it makes of damaged ones must still be accepted by Parse. Parse
 * gives either a tree without blank layout nodes and with adjoining text joined, or a null
 * document and an error message. The remaining tests hold its limits on external entities, entity
 * expansion and nesting.
 */
#include "prefs/PrefsXmlReader.h"

#include <QDomDocument>
#include <QDomElement>

#include <gtest/gtest.h>

namespace {
// A failed parse is recorded but does not end the test; the caller then gets a null element, which
// is why callers assert node counts before looking deeper.
QDomElement Parse(const QString& text) {
    QString error;
    const QDomDocument doc = PrefsXmlReader::Parse(text, &error);
    EXPECT_FALSE(doc.isNull()) << error.toStdString();
    return doc.documentElement();
}

TEST(PrefsXmlReaderTest, KeepsBlankTextInsideValuesAndDropsItBetweenElements) {
    const QDomElement root =
        Parse(QStringLiteral("<?xml version=\"1.0\"?>\n<TransportableItem>\n  <dictionary>\n"
                             "    <item>\n      <key> </key>\n      <string>   </string>\n"
                             "    </item>\n  </dictionary>\n</TransportableItem>\n"));
    const QDomNode dictionary = root.firstChild();
    ASSERT_EQ(dictionary.nodeName(), QStringLiteral("dictionary"));
    ASSERT_EQ(dictionary.childNodes().size(), 1);
    const QDomNode item = dictionary.firstChild();
    // With layout kept, the item would have five children: blank, key, blank, string, blank.
    ASSERT_EQ(item.childNodes().size(), 2);
    EXPECT_EQ(item.firstChild().firstChild().nodeValue(), QStringLiteral(" "));
    EXPECT_EQ(item.lastChild().firstChild().nodeValue(), QStringLiteral("   "));
}

TEST(PrefsXmlReaderTest, JoinsTextCdataAndCharacterReferencesIntoOneNode) {
    const QDomElement root =
        Parse(QStringLiteral("<string>a &amp; <![CDATA[<b>]]>&#13;&#10;c<!-- note --></string>"));
    // A reader that takes only the first child's value would lose part of the string if the pieces
    // "a & ", "<b>" and the rest stayed separate nodes. The carriage return survives because it is
    // written as a character reference; a literal one would be normalised to a line feed.
    ASSERT_EQ(root.childNodes().size(), 1);
    EXPECT_EQ(root.firstChild().nodeValue(), QStringLiteral("a & <b>\r\nc"));
}

TEST(PrefsXmlReaderTest, RejectsTextThatIsNotWellFormed) {
    // Besides broken markup, the list holds empty and blank input, two roots, an undeclared entity
    // and a control character before the root. Each must give both a null document and a message.
    const char* const bad[] = {
        "", "   ", "not xml", "<a>", "<a></b>", "<a/><b/>", "<a>&undeclared;</a>", "\x01<a/>"};
    for (const char* text : bad) {
        QString error;
        EXPECT_TRUE(PrefsXmlReader::Parse(QString::fromLatin1(text), &error).isNull()) << text;
        EXPECT_FALSE(error.isEmpty()) << text;
    }
}

TEST(PrefsXmlReaderTest, NeverResolvesExternalEntities) {
    const QString text = QStringLiteral("<!DOCTYPE string [<!ENTITY secret SYSTEM \"file:///etc/passwd\">]>"
                                        "<string>x&secret;y</string>");
    // Refusing the document and dropping the entity are both accepted; what must not happen is
    // file content appearing between x and y.
    const QDomDocument doc = PrefsXmlReader::Parse(text);
    if (!doc.isNull()) {
        EXPECT_EQ(doc.documentElement().text(), QStringLiteral("xy"));
    }
    // The same holds for an external DTD named by the document type itself.
    const QDomDocument external = PrefsXmlReader::Parse(
        QStringLiteral("<!DOCTYPE string SYSTEM \"file:///etc/passwd\"><string>x</string>"));
    if (!external.isNull()) {
        EXPECT_EQ(external.documentElement().text(), QStringLiteral("x"));
    }
}

TEST(PrefsXmlReaderTest, RefusesEntityExpansionBombs) {
    // Each level repeats the one below ten times: e0 is 10 characters, e1 is 100, and e9 would be
    // 10,000,000,000. The parse has to refuse this, not expand it.
    QString dtd = QStringLiteral("<!DOCTYPE string [<!ENTITY e0 \"xxxxxxxxxx\">");
    for (int i = 1; i < 10; ++i)
        dtd += QStringLiteral("<!ENTITY e%1 \"&e%2;&e%2;&e%2;&e%2;&e%2;&e%2;&e%2;&e%2;&e%2;&e%2;\">")
                   .arg(i)
                   .arg(i - 1);
    dtd += QStringLiteral("]><string>&e9;</string>");
    EXPECT_TRUE(PrefsXmlReader::Parse(dtd).isNull());
}

TEST(PrefsXmlReaderTest, RefusesNestingDeeperThanTheLimit) {
    auto nested = [](int depth) {
        return QStringLiteral("<array>").repeated(depth) + QStringLiteral("</array>").repeated(depth);
    };
    // A depth of exactly kMaxDepth is still accepted, so the limit is inclusive.
    EXPECT_FALSE(PrefsXmlReader::Parse(nested(PrefsXmlReader::kMaxDepth)).isNull());
    EXPECT_TRUE(PrefsXmlReader::Parse(nested(100000)).isNull());
}
// One byte that is not UTF-8, at each kind of place in a document.
struct DamagedBytes {
    const char* place;
    QByteArray bytes;
    const char16_t* text; // what the reader makes of them
};

// A bad byte inside an element's text becomes U+FFFD, while one in a tag, in the declaration or
// outside the root is dropped. A replacement character there would change a tag name or put text
// where XML allows none, and the whole document would be lost or altered.
TEST(PrefsXmlReaderTest, AByteThatIsNotUtf8CostsOnlyTheTextHoldingIt) {
    const DamagedBytes cases[] = {
        {"inside a text", "<s>ma\xffin</s>", u"<s>ma\uFFFDin</s>"},
        {"cut short before markup", "<s>caf\xc3</s>", u"<s>caf\uFFFD</s>"},
        {"lone continuation byte", "<s>\x80</s>", u"<s>\uFFFD</s>"},
        {"Latin-1 letter", "<s>caf\xe9!</s>", u"<s>caf\uFFFD!</s>"},
        {"in a start tag", "<s\xff><t>x</t></s>", u"<s><t>x</t></s>"},
        {"in an end tag", "<s><t>x</t\xfe></s>", u"<s><t>x</t></s>"},
        {"in an empty element", "<s><t\xff/></s>", u"<s><t/></s>"},
        {"in the declaration", "<?xml version=\"1.0\"\xff?><s/>", u"<?xml version=\"1.0\"?><s/>"},
        {"before the root", "\xff<s>x</s>", u"<s>x</s>"},
        {"between declaration and root", "<?xml version=\"1.0\"?>\n\xff<s/>",
         u"<?xml version=\"1.0\"?>\n<s/>"},
        {"after the root", "<s>x</s>\xff\n", u"<s>x</s>\n"},
        {"text after an empty element", "<s><t/>\xff</s>", u"<s><t/>\uFFFD</s>"},
    };
    for (const DamagedBytes& c : cases) {
        SCOPED_TRACE(c.place);
        // Starts as the opposite of the expected result, as in the next test, so the flag must
        // really be written by the call.
        bool damaged = false;
        const QString text = PrefsXmlReader::DecodeUtf8(c.bytes, &damaged);
        EXPECT_EQ(text, QString::fromUtf16(c.text));
        EXPECT_TRUE(damaged);
        EXPECT_FALSE(PrefsXmlReader::Parse(text).isNull());
    }
}

TEST(PrefsXmlReaderTest, ValidUtf8IsDecodedUnchanged) {
    // The leading byte order mark is removed. The last character is a real U+FFFD spelled in valid
    // UTF-8, so it must not count as damage.
    const QByteArray bytes = "\xef\xbb\xbf<s>\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80 \xef\xbf\xbd</s>";
    bool damaged = true;
    EXPECT_EQ(PrefsXmlReader::DecodeUtf8(bytes, &damaged),
              QString::fromUtf16(u"<s>\u00e9\u20ac\U0001F600 \uFFFD</s>"));
    EXPECT_FALSE(damaged);
    // A mark that is not at the start is text, damaged file or not.
    EXPECT_EQ(PrefsXmlReader::DecodeUtf8("<s>\xef\xbb\xbf\xff</s>"),
              QString::fromUtf16(u"<s>\uFEFF\uFFFD</s>"));
}
} // namespace
