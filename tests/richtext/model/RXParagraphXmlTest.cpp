/*
 * Paragraphs are written as XML and read back here, and the attributes, tab stops and items that
 * come out are compared with what went in. Most round trips pass through real text: getXML fills
 * an element, the element is written out as a string and parsed again, and addXmlNode reads it
 * into a new paragraph or insertXmlNode puts it at an offset of an existing one. Other tests build
 * the element by hand, to offer values and children that the writer would not produce. Results are
 * compared as short strings, one for the items and one for the tab stops.
 */
#include "ParagraphContentFixture.h"

#include "richtext/model/RXParagraphStyle.h"
#include "richtext/model/RXTabStop.h"
#include "richtext/model/XmlElement.h"
#include "richtext/model/XmlElementTree.h"

#include <QStringList>

#include <cmath>
#include <functional>
#include <random>

namespace {

// Also the base of the two parameterized classes below, which share its helpers and its style.
class RXParagraphXmlTest : public ParagraphContentFixture {
protected:
    // Adds a second style, so that paragraph style 2 has a name to be written with and the name
    // Quote has an id to be found by. Without it, a style other than the default could not be told
    // from a failed lookup, which gives 0.
    RXParagraphXmlTest() {
        quote = std::make_shared<RXParagraphStyle>(&control, QStringLiteral("Quote"));
        quote->setId(2);
        document->addParagraphStyle(quote);
    }

    // The paragraph's element as another program reads it: written out as text and read in.
    static XmlElement written(RXParagraph& paragraph) {
        // The paragraph is not const because getXML tidies its runs before it writes them. Going
        // through text means that a value survives only if its written form can be parsed again.
        XmlElement element(QStringLiteral("RXParagraph"));
        paragraph.getXML(element);
        return XmlElementTree::read(XmlElementTree::write(element));
    }

    // Keeps the order of the element, so a comparison checks the order of the attributes as well
    // as which ones are there.
    static QStringList attributeNames(const XmlElement& element) {
        QStringList names;
        for (const auto& attribute : element.attributes())
            names << attribute.first;
        return names;
    }

    // A new paragraph of the document that has read the element.
    std::shared_ptr<RXParagraph> read(const XmlElement& element) {
        // A new paragraph already holds an empty run in the default format. A first run read in
        // that format joins it; a first run in another format leaves it in front as [].
        auto paragraph = document->addNewParagraph();
        paragraph->addXmlNode(element);
        return paragraph;
    }

    // Lists the paragraph's own stops as kind:position, the form the ts attribute has. It reads
    // the field and not getTabStops, which merges in the document's stops.
    static QString stopsOf(RXParagraph& paragraph) {
        QStringList stops;
        for (const auto& stop : paragraph.tabStops)
            stops << QStringLiteral("%1:%2").arg(stop->getTabType()).arg(stop->getTabStop());
        return stops.join(QLatin1Char(' '));
    }

    std::shared_ptr<RXParagraphStyle> quote;
};

TEST_F(RXParagraphXmlTest, DefaultAttributesWriteOnlyLineSpacingAlignmentAndStyle) {
    auto paragraph = paragraphOf(QStringLiteral("[Hi]"));
    // Puts every attribute back to its default, whatever the fixture may have set, so that an
    // attribute found in the element is one that is written even at its default.
    paragraph->pa = RXUtilities::ParagraphAttributes();
    const XmlElement element = written(*paragraph);
    EXPECT_EQ(attributeNames(element), (QStringList{"ls", "a", "ps"}));
    EXPECT_EQ(element.attribute(u"ls"), QStringLiteral("1"));
    EXPECT_EQ(element.attribute(u"a"), QStringLiteral("1"));
    // The style is written by name and not by id.
    EXPECT_EQ(element.attribute(u"ps"), document->getDefaultParagraphStyle()->getStyleName());
    ASSERT_EQ(element.childCount(), 1);
    EXPECT_EQ(element.child(0)->name(), QStringLiteral("RXStyleRun"));
}

TEST_F(RXParagraphXmlTest, EveryAttributeIsWrittenInItsOrderAndReadsBack) {
    auto paragraph = paragraphOf(QStringLiteral("[ab|b][TAB][cd|i]"));
    auto& pa = paragraph->pa;
    pa.afterSpace = 0.25;
    pa.beforeSpace = 0.125;
    pa.lineSpacing = 1.5;
    pa.alignment = 3;
    pa.leftMargin = 0.5;
    pa.rightMargin = 0.75;
    pa.backgroundColor = 0x7FFF0000; // alpha is not written
    pa.firstIndent = -0.25;
    pa.pageBreak = true;
    // The id of the style Quote, which is why the element carries that name and reading it gives 2
    // again.
    pa.paragraphStyle = 2;
    // Added with the farther stop first. The written list has them by position, the stop at 1
    // before the one at 2.25.
    paragraph->addTabStop(2, 2.25);
    paragraph->addTabStop(1, 1.0);
    // Gives a tag to the paragraph alone and empty text to its runs and tab, so the one tag that
    // is read back can be matched with the paragraph it belongs to.
    control.onXmlEncodeTag = [&paragraph](RXBase& object) {
        return &object == paragraph.get() ? QStringLiteral("paragraph tag") : QString();
    };

    const XmlElement element = written(*paragraph);
    // Pins the order of the whole list, with the tab stops and the tag at the end.
    EXPECT_EQ(attributeNames(element),
              (QStringList{"as", "bs", "ls", "a", "lm", "rm", "bc", "fi", "pb", "ps", "ts", "tg"}));
    EXPECT_EQ(element.attribute(u"as"), QStringLiteral("0.25"));
    EXPECT_EQ(element.attribute(u"fi"), QStringLiteral("-0.25"));
    EXPECT_EQ(element.attribute(u"bc"), QStringLiteral("255 0 0"));
    EXPECT_EQ(element.attribute(u"pb"), QStringLiteral("True"));
    EXPECT_EQ(element.attribute(u"ps"), QStringLiteral("Quote"));
    EXPECT_EQ(element.attribute(u"ts"), QStringLiteral("1:1 2:2.25"));
    EXPECT_EQ(element.childCount(), 3);

    QString decoded;
    RXBase* decodedFor = nullptr;
    // Keeps the last call only, so a later call for one of the items would show up as a wrong
    // object.
    control.onXmlDecodeTag = [&](const QString& text, RXBase& object) {
        decoded = text;
        decodedFor = &object;
    };
    auto back = read(element);
    EXPECT_EQ(decoded, QStringLiteral("paragraph tag"));
    EXPECT_EQ(decodedFor, back.get());
    EXPECT_EQ(back->pa.afterSpace, 0.25);
    EXPECT_EQ(back->pa.beforeSpace, 0.125);
    EXPECT_EQ(back->pa.lineSpacing, 1.5);
    EXPECT_EQ(back->pa.alignment, 3);
    EXPECT_EQ(back->pa.leftMargin, 0.5);
    EXPECT_EQ(back->pa.rightMargin, 0.75);
    // The upper byte 7F of the colour that was set is gone, as only red, green and blue were in
    // the text.
    EXPECT_EQ(back->pa.backgroundColor, 0xFF0000u);
    EXPECT_EQ(back->pa.firstIndent, -0.25);
    EXPECT_TRUE(back->pa.pageBreak);
    EXPECT_EQ(back->pa.paragraphStyle, 2);
    EXPECT_EQ(stopsOf(*back), QStringLiteral("1:1 2:2.25"));
    // The new paragraph's own empty run stays in front until the paragraph is tidied.
    EXPECT_EQ(itemsOf(*back), QStringLiteral("[][ab|b][TAB][cd|i]"));
    // Items made while reading must name the new paragraph as their owner, not the one they were
    // written from.
    for (const auto& item : back->items)
        EXPECT_EQ(item->getParagraph(), back.get());
}

TEST_F(RXParagraphXmlTest, WritingTidiesTheRunsFirst) {
    auto paragraph = paragraphOf(QStringLiteral("[He][][llo][ wor|b][ld|b]"));
    const XmlElement element = written(*paragraph);
    // He, the empty run and llo become one run, and the two bold runs become another, so five runs
    // are written as two elements.
    ASSERT_EQ(element.childCount(), 2);
    // There is no [] in front here, because Hello is in the default format and joins the new
    // paragraph's empty run.
    EXPECT_EQ(itemsOf(*read(element)), QStringLiteral("[Hello][ world|b]"));
}

// One row of the table below: an attribute, the text it has in the file and the value the
// paragraph must hold after reading it.
struct AttributeCase {
    const char* attribute;
    // Null leaves the attribute out of the element, which is a different case from an empty value.
    const char* value;
    // Returns the value as text, so that numbers, colours, booleans and lists of stops fit in one
    // table.
    std::function<QString(RXParagraph&)> field;
    const char* expected;
};

void PrintTo(const AttributeCase& c, std::ostream* out) {
    *out << c.attribute << "=\"" << c.value << "\"";
}

// Whole values come out without a decimal point, so 2.0 is compared as 2 and the alignment can
// share this form with the spacings.
QString number(double value) {
    return QString::number(value);
}

class RXParagraphXmlAttributeTest : public RXParagraphXmlTest,
                                    public ::testing::WithParamInterface<AttributeCase> {};

TEST_P(RXParagraphXmlAttributeTest, ReadsAsTheFileSays) {
    const AttributeCase& c = GetParam();
    XmlElement element(QStringLiteral("RXParagraph"));
    if (c.value)
        element.setAttribute(QString::fromUtf8(c.attribute), QString::fromUtf8(c.value));
    auto paragraph = read(element);
    EXPECT_EQ(c.field(*paragraph), QString::fromUtf8(c.expected));
}

// The conversion to double only serves to share number with the other fields.
const auto alignment = [](RXParagraph& p) {
    return number(double(p.pa.alignment));
};
const auto lineSpacing = [](RXParagraph& p) {
    return number(p.pa.lineSpacing);
};
// Hexadecimal without leading zeros: 0 128 255 is 0080ff as a colour and comes out as 80ff.
const auto background = [](RXParagraph& p) {
    return QString::number(p.pa.backgroundColor, 16);
};
const auto style = [](RXParagraph& p) {
    return number(double(p.pa.paragraphStyle));
};
// Gives the same text as stopsOf, which is protected in the fixture and so cannot be used from the
// table.
const auto stops = [](RXParagraph& p) {
    QStringList list;
    for (const auto& stop : p.tabStops)
        list << QStringLiteral("%1:%2").arg(stop->getTabType()).arg(stop->getTabStop());
    return list.join(QLatin1Char(' '));
};

// Numbers are read from the start of the text and cut to whole ones where needed: 2.9 gives
// alignment 2 and 3 right gives 3, while 7, -2 and 1e300 are out of range and give 1. Colour parts
// are held between 0 and 255 and an unreadable one counts as 0, so 999 -5 x is ff0000. Negative
// margins become 0, but a negative first indent is kept. Style names match in any case, and an
// unknown name gives style 0. A stop without a position stands at 0, and a third part, as in
// 3:1.5:9, is dropped.
INSTANTIATE_TEST_SUITE_P(
    Attributes, RXParagraphXmlAttributeTest,
    ::testing::Values(
        AttributeCase{"a", "2.9", alignment, "2"}, AttributeCase{"a", "7", alignment, "1"},
        AttributeCase{"a", nullptr, alignment, "1"}, AttributeCase{"a", "-2", alignment, "1"},
        AttributeCase{"a", "3 right", alignment, "3"}, AttributeCase{"a", "1e300", alignment, "1"},
        AttributeCase{"pb", "TRUE",
                      [](RXParagraph& p) { return RXUtilities::booleanToString(p.pa.pageBreak); }, "true"},
        AttributeCase{"pb", "yes",
                      [](RXParagraph& p) { return RXUtilities::booleanToString(p.pa.pageBreak); }, "false"},
        // The setters' corrections without their marking.
        AttributeCase{"ls", nullptr, lineSpacing, "1"}, AttributeCase{"ls", "0", lineSpacing, "1"},
        AttributeCase{"ls", "-1.5", lineSpacing, "1"}, AttributeCase{"ls", "NaN", lineSpacing, "1"},
        AttributeCase{"ls", "2", lineSpacing, "2"},
        AttributeCase{"lm", "-0.25", [](RXParagraph& p) { return number(p.pa.leftMargin); }, "0"},
        AttributeCase{"rm", "-1", [](RXParagraph& p) { return number(p.pa.rightMargin); }, "0"},
        AttributeCase{"fi", "-0.5", [](RXParagraph& p) { return number(p.pa.firstIndent); }, "-0.5"},
        AttributeCase{"as", "1e999", [](RXParagraph& p) { return number(std::isfinite(p.pa.afterSpace)); },
                      "1"},
        AttributeCase{"bs", "x", [](RXParagraph& p) { return number(p.pa.beforeSpace); }, "0"},
        AttributeCase{"bc", "999 -5 x", background, "ff0000"}, AttributeCase{"bc", "", background, "ffffff"},
        AttributeCase{"bc", "0 128 255", background, "80ff"}, AttributeCase{"ps", "Quote", style, "2"},
        AttributeCase{"ps", "QUOTE", style, "2"}, AttributeCase{"ps", "Nobody", style, "0"},
        AttributeCase{"ps", "", style, "0"},
        // Tab stops: in order whatever the file's order; an empty entry is a stop of kind 0 at 0.
        AttributeCase{"ts", "1:1 1:0.5", stops, "1:0.5 1:1"},
        AttributeCase{"ts", "1:0.5  1:1", stops, "0:0 1:0.5 1:1"}, AttributeCase{"ts", "  ", stops, ""},
        AttributeCase{"ts", "x:y", stops, "0:0"}, AttributeCase{"ts", "2", stops, "2:0"},
        AttributeCase{"ts", "3:1.5:9", stops, "3:1.5"}, AttributeCase{"ts", "1:-2 1:3", stops, "1:-2 1:3"}));

// Adding stops one at a time with addTabStop sets the order that reading a whole list must match,
// ties included. The seed is fixed, so a failing list can be produced again.
TEST_F(RXParagraphXmlTest, TabStopsReadAsAddingThemOneByOnePlacesThem) {
    // Many equal positions, so that the order among equals shows.
    std::mt19937 random(17);
    // Thirteen positions for 60 stops make ties certain. The positions are multiples of 0.25,
    // which are exact both in binary and in the text, so a difference can only come from the
    // order.
    std::uniform_int_distribution<int> positions(0, 12);
    std::uniform_int_distribution<int> kinds(0, 3);
    for (int round = 0; round < 20; ++round) {
        auto oneByOne = paragraphOf(QStringLiteral("[]"), 0);
        // Both lists have to start empty, or stops that were there before would take part in the
        // order.
        oneByOne->tabStops.clear();
        QStringList entries;
        for (int i = 0; i < 60; ++i) {
            const qint64 kind = kinds(random);
            const double position = positions(random) * 0.25;
            entries << QStringLiteral("%1:%2").arg(kind).arg(position);
            oneByOne->addTabStop(kind, position);
        }
        XmlElement element(QStringLiteral("RXParagraph"));
        element.setAttribute(QStringLiteral("ts"), entries.join(QLatin1Char(' ')));
        auto fromFile = read(element);
        ASSERT_EQ(stopsOf(*fromFile), stopsOf(*oneByOne)) << entries.join(QLatin1Char(' ')).toStdString();
        // Reading stops of its own does not keep a new paragraph from merging in the document's
        // stops.
        EXPECT_EQ(fromFile->addDefaultTabStops, true);
    }
}

TEST_F(RXParagraphXmlTest, AHundredThousandTabStopsRead) {
    // The stops are listed from 100 down to 0.001, the reverse of the order they are kept in, so
    // each one read belongs in front of all those before it. The blank after the last entry adds
    // no stop, unlike a doubled blank between two entries.
    QString entries;
    // A thousandth of an inch apart, up to the widest page.
    for (int i = 100000; i > 0; --i)
        entries += QStringLiteral("1:%1 ").arg(i / 1000.0);
    XmlElement element(QStringLiteral("RXParagraph"));
    element.setAttribute(QStringLiteral("ts"), entries);
    auto paragraph = read(element);
    ASSERT_EQ(paragraph->tabStops.size(), 100000u);
    EXPECT_EQ(paragraph->tabStops.front()->getTabStop(), 0.001);
    EXPECT_EQ(paragraph->tabStops.back()->getTabStop(), 100.0);
}

TEST_F(RXParagraphXmlTest, OnlyTheParagraphsOwnStopsAreWritten) {
    // Gives the document stops of its own, which getTabStops merges with the paragraph's. If those
    // were written too, reading the file would turn them into stops of the paragraph.
    document->addDefaultTabStops(1, 0.5);
    auto paragraph = paragraphOf(QStringLiteral("[a]"));
    paragraph->addTabStop(1, 1.0);
    ASSERT_GT(paragraph->getTabStops().size(), 1u) << "the document's stops are merged";
    EXPECT_EQ(written(*paragraph).attribute(u"ts"), QStringLiteral("1:1"));

    auto merged = paragraphOf(QStringLiteral("[b]"), 1);
    merged->tabStops.clear();
    merged->addDefaultTabStops = true;
    ASSERT_FALSE(merged->getTabStops().empty());
    // With no stops of its own the paragraph writes no ts attribute at all, not an empty one, even
    // though getTabStops returns the document's.
    EXPECT_FALSE(written(*merged).hasAttribute(u"ts"));
}

TEST_F(RXParagraphXmlTest, ChildElementsBecomeItemsOrGoToTheHost) {
    control.allowPictures = true;
    XmlElement element(QStringLiteral("RXParagraph"));
    // This name and RXTAB differ in case from the names the writer uses; they must be recognized
    // all the same.
    XmlElement& run = element.appendChild(QStringLiteral("rxstylerun"));
    run.setAttribute(QStringLiteral("t"), QStringLiteral("ab"));
    element.appendChild(QStringLiteral("RXTAB"));
    XmlElement& picture = element.appendChild(QStringLiteral("RXPicture"));
    picture.setAttribute(QStringLiteral("w"), QStringLiteral("2"));
    picture.setAttribute(QStringLiteral("h"), QStringLiteral("2"));
    picture.setAttribute(QStringLiteral("d"), QString::fromLatin1(QByteArray(12, '\x7F').toBase64()));
    element.appendChild(QStringLiteral("Made"));
    // The inner element shows that only direct children are offered to the host: Inside turns up
    // in neither list below.
    element.appendChild(QStringLiteral("Unknown")).appendChild(QStringLiteral("Inside"));

    QStringList offered;
    QStringList unrecognized;
    // Notes each child the host is asked about. Made becomes an item, and null for the others
    // passes them on to onUnrecognizedXmlObject.
    control.onXmlObjectCreate = [&](const XmlElement& child) -> std::shared_ptr<RXObject> {
        offered << child.name();
        if (child.name() == QStringLiteral("Made"))
            return std::make_shared<RXStyleRun>(&control, QStringLiteral("host"), true, -1);
        return nullptr;
    };
    control.onUnrecognizedXmlObject = [&](const XmlElement& child) {
        unrecognized << child.name();
    };

    auto paragraph = read(element);
    EXPECT_EQ(itemsOf(*paragraph), QStringLiteral("[ab][TAB][PIC][host]"));
    // Runs, tabs and pictures are made without asking the host, so just the last two children are
    // offered.
    EXPECT_EQ(offered, (QStringList{"Made", "Unknown"}));
    EXPECT_EQ(unrecognized, QStringList{"Unknown"});

    // Without handlers an unknown child is skipped.
    control.onXmlObjectCreate = nullptr;
    control.onUnrecognizedXmlObject = nullptr;
    // Made is left out as well now, since nothing but the host's handler could turn it into an
    // item.
    EXPECT_EQ(itemsOf(*read(element)), QStringLiteral("[ab][TAB][PIC]"));
    // Without pictures allowed the picture stays out.
    control.allowPictures = false;
    EXPECT_EQ(itemsOf(*read(element)), QStringLiteral("[ab][TAB]"));
}

TEST_F(RXParagraphXmlTest, ReadingAppendsToTheItemsAlreadyThere) {
    auto source = paragraphOf(QStringLiteral("[cd|i]"), 0);
    const XmlElement element = written(*source);
    auto target = paragraphOf(QStringLiteral("[ab|b]"), 1);
    // The target's own bold run stays first and the italic one follows it. The formats differ, so
    // the two do not join.
    target->addXmlNode(element);
    EXPECT_EQ(itemsOf(*target), QStringLiteral("[ab|b][cd|i]"));
    EXPECT_TRUE(target->dirty);
}

// One insertion: the items of the target, the character offset in it, the items put in, and then
// the items and the character count expected.
struct InsertCase {
    const char* target;
    qint64 offset;
    const char* inserted;
    const char* expected;
    qint64 count;
};

class RXParagraphXmlInsertTest : public RXParagraphXmlTest,
                                 public ::testing::WithParamInterface<InsertCase> {};

// The inserted items are first written from a paragraph of their own, so they include what the
// writer adds or tidies, and the flag false keeps the target's attributes.
TEST_P(RXParagraphXmlInsertTest, MergesTheItemsAtTheOffsetAndCountsTheirCharacters) {
    const InsertCase& c = GetParam();
    control.allowPictures = true;
    auto source = paragraphOf(QString::fromUtf8(c.inserted), 0);
    const XmlElement element = written(*source);
    auto target = paragraphOf(QString::fromUtf8(c.target), 1);
    EXPECT_EQ(target->insertXmlNode(element, c.offset, false), c.count);
    EXPECT_EQ(itemsOf(*target), QString::fromUtf8(c.expected));
}

// Offset 2 splits Hello into He and llo; offset 5 is its end, so nothing is split and the items
// follow it, with two letters and a tab making 3. A picture counts as one character and the empty
// runs around it as none. An empty target loses its empty run once the new items are in.
INSTANTIATE_TEST_SUITE_P(Inserts, RXParagraphXmlInsertTest,
                         ::testing::Values(InsertCase{"[Hello]", 2, "[XY|b]", "[He][XY|b][llo]", 2},
                                           InsertCase{"[Hello]", 5, "[XY|b][TAB]", "[Hello][XY|b][TAB]", 3},
                                           // The written picture comes with the runs that guard it.
                                           InsertCase{"[Hello]", 0, "[PIC]", "[][][PIC][][Hello]", 1},
                                           InsertCase{"[]", 0, "[XY|b][TAB][z]", "[XY|b][TAB][z]", 4}));

TEST_F(RXParagraphXmlTest, InsertingTakesAttributesAndStopsOnlyWhenAsked) {
    auto source = paragraphOf(QStringLiteral("[x]"), 0);
    source->pa.lineSpacing = 2.0;
    source->pa.paragraphStyle = 2;
    source->addTabStop(1, 3.0);
    const XmlElement element = written(*source);

    auto keeps = paragraphOf(QStringLiteral("[ab]"), 1);
    // Differs from the source's 2.0, so a spacing taken over by mistake would show.
    keeps->pa.lineSpacing = 1.0;
    keeps->addTabStop(1, 0.75);
    // Without the flag just the items come across: spacing, style and the stop at 0.75 stay as
    // they were.
    keeps->insertXmlNode(element, 1, false);
    EXPECT_EQ(keeps->pa.lineSpacing, 1.0);
    EXPECT_EQ(keeps->pa.paragraphStyle, 0);
    EXPECT_EQ(stopsOf(*keeps), QStringLiteral("1:0.75"));

    auto takes = paragraphOf(QStringLiteral("[ab]"), 2);
    takes->addTabStop(1, 0.75);
    takes->insertXmlNode(element, 1, true);
    EXPECT_EQ(takes->pa.lineSpacing, 2.0);
    EXPECT_EQ(takes->pa.paragraphStyle, 2);
    // With the flag, the source's stops replace the target's. Merging would have left the stop at
    // 0.75 in front of the one at 3.
    EXPECT_EQ(stopsOf(*takes), QStringLiteral("1:3"));
}

TEST_F(RXParagraphXmlTest, RunTextOfEveryKindComesBackThroughTheText) {
    // NUL and other controls, quotes and markup, a surrogate pair, letters beyond Latin-1,
    // and a megabyte in one run.
    const QString kinds = QStringLiteral("a") + QChar(0) + QStringLiteral("\x01\x1F\"'<>&]|\\ é ß 😀 \u4E2D");
    const QString mega = QString(1024 * 1024, QLatin1Char('x'));
    for (const QString& text : {kinds, mega}) {
        auto paragraph = paragraphOf(QStringLiteral("[]"));
        // The count of -1 leaves the length to follow from the text, as the length check below
        // confirms.
        runAt(*paragraph, 0).setText(text, -1);
        // The run was changed without the paragraph knowing, so the paragraph has to drop what it
        // has cached before it is written.
        paragraph->makeDirty();
        auto back = read(written(*paragraph));
        EXPECT_EQ(back->getText(false), text);
        // Lengths count UTF-16 units, so the surrogate pair counts as two, in the paragraph as in
        // the string.
        EXPECT_EQ(back->getLength(), text.size());
    }
    // A lone surrogate has no UTF-8 form: it comes back as one question mark.
    auto lone = paragraphOf(QStringLiteral("[]"));
    // A high surrogate followed by b, which is not a low one, so the two do not form a pair.
    runAt(*lone, 0).setText(QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"), -1);
    lone->makeDirty();
    EXPECT_EQ(read(written(*lone))->getText(false), QStringLiteral("a?b"));
}

TEST_F(RXParagraphXmlTest, HostileElementsReadWithoutHarm) {
    control.allowPictures = true;
    // The markup is well formed and only the values are bad, so the parser lets them through to
    // the paragraph, its runs, its tab and its pictures. Loose text, a comment and nested unknown
    // elements stand among the children, with no host handler set to take them.
    const QString text = QStringLiteral(
        "<RXParagraph a=\"NaN\" ls=\"-inf\" as=\"1e999999\" bs=\"--4\" lm=\"1e308\" "
        "ts=\"::: 1:x 99999999999999999999999:1e308 -1:-5 :\" bc=\"999 -5 x 7 7\" pb=\"maybe\" "
        "ps=\"\u200B\" tg=\"!!not base64!!\">"
        "text between <!-- a comment --> children"
        "<RXStyleRun t=\"@@@\" te=\"true\" s=\"1e12\" f=\"\"/>"
        "<RXStyleRun t=\"line&#10;end&#13;here\" te=\"false\" s=\"-5\" os=\"NaN\"/>"
        "<rxpicture w=\"100000\" h=\"100000\" d=\"xyz\"/>"
        "<RXPicture w=\"0\" h=\"0\"/>"
        "<RXPicture w=\"1\" h=\"1\" sw=\"1e300\" sh=\"-4\"/>"
        "<RXTab cushl=\"x\" tc=\"-1 -1 -1\"/>"
        "<Unknown><Deeper><Deepest/></Deeper></Unknown>"
        "</RXParagraph>");
    QStringList tags;
    control.onXmlDecodeTag = [&tags](const QString& decoded, RXBase&) {
        tags << decoded;
    };
    const XmlElement element = XmlElementTree::read(text);
    auto paragraph = read(element);
    // NaN as an alignment and -inf as a line spacing both fall back to 1, as a missing attribute
    // does.
    EXPECT_EQ(paragraph->pa.alignment, 1);
    EXPECT_EQ(paragraph->pa.lineSpacing, 1.0);
    // The written number is too large for a double, yet no infinity may reach the field, where it
    // would spoil sums made with it.
    EXPECT_TRUE(std::isfinite(paragraph->pa.afterSpace));
    EXPECT_FALSE(paragraph->pa.pageBreak);
    EXPECT_EQ(paragraph->pa.backgroundColor, 0xFF0000u);
    // Splitting at the blanks gives five entries, and each becomes a stop however little of it can
    // be read, down to the last one, a lone colon.
    EXPECT_EQ(paragraph->tabStops.size(), 5u);
    // The handler is called once even though the tag is not valid base64.
    EXPECT_EQ(tags.size(), 1);
    // Line ends never enter a run; a blank picture stands in for sizes no picture can have.
    EXPECT_FALSE(paragraph->getText(false).contains(QLatin1Char('\n')));
    EXPECT_FALSE(paragraph->getText(false).contains(QLatin1Char('\r')));
    // A lower bound only; the exact list of items is not what this test fixes.
    EXPECT_GE(paragraph->getItemCount(), 4);
    // And what it read writes out and reads again.
    auto again = read(written(*paragraph));
    // What was corrected on the first reading must be stable: written out and read once more, it
    // gives the same text. Formats and picture sizes are not compared here.
    EXPECT_EQ(again->getText(true), paragraph->getText(true));
}

} // namespace
