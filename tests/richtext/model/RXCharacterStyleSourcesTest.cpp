// Character styles made from a run, an RTF style sheet entry and an XML element, and
// written back to XML and RTF.
#include "core/RuntimeException.h"
#include "richtext/model/RXCharacterStyle.h"
#include "richtext/model/RXParagraphStyle.h"
#include "richtext/model/RXStyleRun.h"
#include "richtext/model/XmlElement.h"
#include "richtext/model/XmlElementTree.h"
#include "richtext/rtf/RTFCharacterStyle.h"
#include "richtext/rtf/RTFParagraphStyle.h"
#include "richtext/rtf/RTFWriter.h"
#include "support/FakeRichTextControl.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

namespace characterStyleSources {

// Colours are packed as 0xRRGGBB, red in the highest byte, so "255 0 0" in an XML attribute
// compares equal to kRed and "1 2 3" to 0x010203.
constexpr quint32 kWhite = 0xFFFFFF;
constexpr quint32 kRed = 0xFF0000;
constexpr quint32 kGreen = 0x00FF00;
constexpr quint32 kBlue = 0x0000FF;

// Keeps what the styles hand the writer.
class RecordingWriter : public RTFWriter {
public:
    // The pointer is kept before the call goes on to the real writer. Forwarding matters:
    // TheWrittenSheetHoldsTheStyle asks the base class for the finished RTF, which would lack the
    // style if the call stopped here.
    void addCharacterStyle(std::shared_ptr<RTFCharacterStyle> style) override {
        characterStyles.push_back(style);
        RTFWriter::addCharacterStyle(style);
    }
    // Recorded so that a test can show no paragraph style was added, as both getRTF tests do by
    // expecting this list to stay empty.
    void addParagraphStyle(std::shared_ptr<RTFParagraphStyle> style) override {
        paragraphStyles.push_back(style);
        RTFWriter::addParagraphStyle(style);
    }
    std::vector<std::shared_ptr<RTFCharacterStyle>> characterStyles;
    std::vector<std::shared_ptr<RTFParagraphStyle>> paragraphStyles;
};

// Names keep the order in which the element yields its attributes, so comparing the list checks
// the order of writing as well as the presence of each name.
QStringList attributeNames(const XmlElement& element) {
    QStringList names;
    for (const auto& attribute : element.attributes())
        names << attribute.first;
    return names;
}

XmlElement elementOf(const char* xml) {
    return XmlElementTree::read(QString::fromUtf8(xml));
}

// Tests fill this by position in brace lists, so the order here, the order in flagsOf and each
// such list must change together. All members are bool, so the compiler would not notice two that
// were swapped.
struct DefinedFlags {
    bool background, bold, font, size, italic, mark, script, strike, text, underline;
};

// isMarkDefined gives two answers: its result says whether the style sets the mark at all, its
// argument whether the mark is on. The second is dropped here, so tests that care ask for it
// themselves.
DefinedFlags flagsOf(const RXCharacterStyle& style) {
    bool markOn = false;
    return {style.isBackgroundColorDefined(), style.isBoldDefined(),   style.isFontNameDefined(),
            style.isFontSizeDefined(),        style.isItalicDefined(), style.isMarkDefined(markOn),
            style.isScriptLevelDefined(),     style.isStrikeThroughDefined(), style.isTextColorDefined(),
            style.isUnderlineDefined()};
}

// One expectation for each flag, so a failure names the attribute, and the remaining flags are
// still compared after it.
void expectFlags(const RXCharacterStyle& style, const DefinedFlags& wanted) {
    const DefinedFlags got = flagsOf(style);
    EXPECT_EQ(got.background, wanted.background);
    EXPECT_EQ(got.bold, wanted.bold);
    EXPECT_EQ(got.font, wanted.font);
    EXPECT_EQ(got.size, wanted.size);
    EXPECT_EQ(got.italic, wanted.italic);
    EXPECT_EQ(got.mark, wanted.mark);
    EXPECT_EQ(got.script, wanted.script);
    EXPECT_EQ(got.strike, wanted.strike);
    EXPECT_EQ(got.text, wanted.text);
    EXPECT_EQ(got.underline, wanted.underline);
}

// GoogleTest builds a new fixture for each test, so a change to the control, such as another
// default font size, does not reach the next test.
class RXCharacterStyleSources : public ::testing::Test {
protected:
    FakeRichTextControl control;
};

// Each value differs from what a plain run gives, or, for the script level, from 0, so a value
// that was not copied shows up. Background and mark are set through change calls because a run may
// have neither, as the next test shows.
TEST_F(RXCharacterStyleSources, ARunGivesEveryAttributeItCarries) {
    RXStyleRun run(&control, QStringLiteral("text"), false, -1);
    run.bold = true;
    run.italic = true;
    run.setFont(QStringLiteral("Courier New"));
    run.setFontSize(14);
    run.underline = true;
    run.strikeThrough = true;
    run.scriptLevel = 1;
    run.textColor = kRed;
    run.changeBackgroundColor(kGreen);
    run.changeMark(kBlue);

    const RXCharacterStyle style(&control, run);

    // A run is no entry of a style sheet, so a style made from it has id 0 and no name.
    EXPECT_EQ(style.getId(), 0);
    EXPECT_TRUE(style.getStyleName().isEmpty());
    EXPECT_EQ(style.parentControl, &control);
    EXPECT_TRUE(style.getBold());
    EXPECT_TRUE(style.getItalic());
    EXPECT_EQ(style.getFontName(), QStringLiteral("Courier New"));
    EXPECT_EQ(style.getFontSize(), 14);
    EXPECT_TRUE(style.getUnderline());
    EXPECT_TRUE(style.getStrikeThrough());
    EXPECT_EQ(style.getScriptLevel(), 1);
    EXPECT_EQ(style.getTextColor(), kRed);
    EXPECT_EQ(style.getBackgroundColor(), kGreen);
    EXPECT_EQ(style.getMarkColor(), kBlue);
    bool markOn = false;
    EXPECT_TRUE(style.isMarkDefined(markOn));
    EXPECT_TRUE(markOn);
    expectFlags(style, {true, true, true, true, true, true, true, true, true, true});
}

// A run has a definite answer for bold, italic and the like even when that answer is false, so
// those flags come out defined. Background and mark are the two a run can lack, and they stay
// undefined.
TEST_F(RXCharacterStyleSources, APlainRunGivesArialAndTheDefaultSizeButNoBackgroundOrMark) {
    // Neither the run nor the style is given a size, so the 11 expected below can be traced to the
    // control.
    control.defaultFontSize = 11;
    RXStyleRun run(&control, QStringLiteral("plain"), false, -1);

    const RXCharacterStyle style(&control, run);

    EXPECT_EQ(style.getFontName(), QStringLiteral("Arial"));
    EXPECT_EQ(style.getFontSize(), 11);
    expectFlags(style, {false, true, true, true, true, false, true, true, true, true});
}

// An RTF entry, unlike a run, leaves attributes undefined: bold, font and underline were not set
// on it, and their flags stay false in the style.
TEST_F(RXCharacterStyleSources, AnRtfEntryKeepsItsNumberNameAndFlags) {
    RTFCharacterStyle rtf(QStringLiteral("Emphasis"));
    rtf.setStyleNumber(7);
    rtf.setItalic(true);
    rtf.setFontSize(9);
    rtf.setTextColor(kRed);

    const RXCharacterStyle style(&control, rtf);

    // The number of the RTF entry becomes the id of the style.
    EXPECT_EQ(style.getId(), 7);
    EXPECT_EQ(style.getStyleName(), QStringLiteral("Emphasis"));
    EXPECT_TRUE(style.getItalic());
    EXPECT_EQ(style.getFontSize(), 9);
    EXPECT_EQ(style.getTextColor(), kRed);
    // Strike-through is always taken as set; the RTF sheet knows no mark.
    expectFlags(style, {false, false, false, true, true, false, false, true, true, false});
}

// The limit applies where a size comes in from RTF or XML. setFontSize on the style itself takes
// larger values, as the case of 1500 in FontSizeStepsStayWithinOneToOneThousand shows.
TEST_F(RXCharacterStyleSources, SizesAboveOneThousandPointsFromOutsideAreHeldThere) {
    RTFCharacterStyle rtf(QStringLiteral("Huge"));
    rtf.setFontSize(5000);
    EXPECT_EQ(RXCharacterStyle(&control, rtf).getFontSize(), 1000);

    // Finite numbers above the limit become 1000, so "1e300" gives 1000, while "inf" and "nan"
    // count as no number and give 0. Fractions are cut, "12.9" to 12, and a leading space is
    // skipped. There is no lower limit: "-5" stays -5.
    const struct {
        const char* size;
        qint64 stored;
    } cases[] = {
        {"5000", 1000}, {"1000", 1000},  {"999", 999}, {"1000000000000", 1000}, {"1e300", 1000},
        {"-5", -5},     {"0", 0},        {"", 0},      {"abc", 0},              {"nan", 0},
        {"inf", 0},     {"12.9", 12},    {" 7", 7},
    };
    for (const auto& c : cases) {
        XmlElement element(QStringLiteral("RXCharacterStyle"));
        element.setAttribute(QStringLiteral("s"), QString::fromUtf8(c.size));
        EXPECT_EQ(RXCharacterStyle(&control, element).getFontSize(), c.stored) << c.size;
    }
}

// The flags for bold, font, size, italic, strike-through and underline read as defined when their
// attributes are missing, because the old form did not have them. Background, mark, script level
// and text colour read as undefined instead.
TEST_F(RXCharacterStyleSources, AnElementWithoutAttributesReadsAsTheOldFilesDid) {
    const RXCharacterStyle style(&control, XmlElement(QStringLiteral("RXCharacterStyle")));

    EXPECT_EQ(style.getId(), 0);
    EXPECT_TRUE(style.getStyleName().isEmpty());
    // A missing colour reads as white, not as 0, which would be black.
    EXPECT_EQ(style.getBackgroundColor(), kWhite);
    EXPECT_EQ(style.getMarkColor(), kWhite);
    EXPECT_EQ(style.getTextColor(), kWhite);
    EXPECT_FALSE(style.getBold() || style.getItalic() || style.getUnderline() || style.getStrikeThrough());
    EXPECT_EQ(style.getFontSize(), 0);
    EXPECT_EQ(style.getScriptLevel(), 0);
    // Starting from true shows that the call writes false here and does not merely leave the
    // argument alone.
    bool markOn = true;
    style.isMarkDefined(markOn);
    EXPECT_FALSE(markOn);
    expectFlags(style, {false, true, true, true, true, false, false, true, false, true});
}

// None of bd, fd, sd, id, std and ud is present, yet all ten flags come out true: four through the
// flags in the element and six through the reading of absent ones. The upper-case "TRUE" shows
// that case does not matter.
TEST_F(RXCharacterStyleSources, AnElementOfTheOldFormDefinesItsSixCharacterAttributes) {
    const RXCharacterStyle style(
        &control, elementOf(R"(<RXCharacterStyle n="Old" sid="12" bc="1 2 3" bcd="TRUE" b="true" f="Times New Roman" )"
                            R"(s="14" i="false" mc="4 5 6" mo="true" md="true" sl="-1" sld="true" st="false" )"
                            R"(tc="255 0 0" tcd="true" u="true"/>)"));

    EXPECT_EQ(style.getStyleName(), QStringLiteral("Old"));
    EXPECT_EQ(style.getId(), 12);
    EXPECT_EQ(style.getBackgroundColor(), 0x010203u);
    EXPECT_TRUE(style.getBold());
    EXPECT_EQ(style.getFontName(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(style.getFontSize(), 14);
    EXPECT_EQ(style.getMarkColor(), 0x040506u);
    bool markOn = false;
    EXPECT_TRUE(style.isMarkDefined(markOn));
    EXPECT_TRUE(markOn);
    EXPECT_EQ(style.getScriptLevel(), -1);
    EXPECT_EQ(style.getTextColor(), kRed);
    EXPECT_TRUE(style.getUnderline());
    expectFlags(style, {true, true, true, true, true, true, true, true, true, true});
}

TEST_F(RXCharacterStyleSources, TheElementCarriesEveryAttributeThenTheSixFlags) {
    RXCharacterStyle style(&control, QStringLiteral("Bold"));
    style.setBold(true);
    XmlElement element(QStringLiteral("RXCharacterStyle"));

    style.getXML(element);

    // List equality compares position by position, so a new attribute, or one written in another
    // place, fails here. The six flags that the old form lacks stand at the end.
    EXPECT_EQ(attributeNames(element),
              QStringList({"n", "sid", "bc", "bcd", "b", "f", "s", "i", "mc", "mo", "md", "sl", "sld", "st", "tc",
                           "tcd", "u", "bd", "fd", "sd", "id", "std", "ud"}));
    EXPECT_EQ(element.attribute(u"n"), QStringLiteral("Bold"));
    // Compared with the id of the style itself, since a style made from a name is given an id that
    // this test does not choose.
    EXPECT_EQ(element.attribute(u"sid"), QString::number(style.getId()));
    EXPECT_EQ(element.attribute(u"b"), QStringLiteral("true"));
    // An unset background is written as its stored value, black, although a missing bc would read
    // back as white. Its flag tells the reader that the colour does not count.
    EXPECT_EQ(element.attribute(u"bc"), QStringLiteral("0 0 0"));
    EXPECT_EQ(element.attribute(u"bd"), QStringLiteral("true"));
    // An unset flag must be written out as "false". Left out, it would read back as defined.
    EXPECT_EQ(element.attribute(u"fd"), QStringLiteral("false"));
}

// Depends on the six flags being written: without them the loaded style would also claim font,
// size, italic, strike-through and underline.
TEST_F(RXCharacterStyleSources, ABoldOnlyStyleSetsOnlyBoldAfterSavingAndLoading) {
    RXCharacterStyle original(&control, QStringLiteral("Strong"));
    original.setBold(true);
    XmlElement element(QStringLiteral("RXCharacterStyle"));
    original.getXML(element);

    // The element goes through its text form and back, so this covers writing and parsing too. The
    // next test hands the element over directly.
    const RXCharacterStyle loaded(&control, XmlElementTree::read(XmlElementTree::write(element)));

    EXPECT_EQ(loaded.getStyleName(), QStringLiteral("Strong"));
    EXPECT_EQ(loaded.getId(), original.getId());
    EXPECT_TRUE(loaded.getBold());
    expectFlags(loaded, {false, true, false, false, false, false, false, false, false, false});
}

TEST_F(RXCharacterStyleSources, AFullStyleComesBackWithEveryValueAndFlag) {
    RXCharacterStyle original(&control, QStringLiteral("Full"));
    original.setBackgroundColor(kGreen);
    original.setItalic(true);
    original.setFontName(QStringLiteral("Courier New"));
    original.setFontSize(30);
    // Without a colour, this call defines the mark as switched off and leaves its colour white.
    // That differs from a style that says nothing of the mark, and the difference has to survive
    // loading.
    original.setMarkColor();
    original.setScriptLevel(-1);
    original.setStrikeThrough(true);
    original.setTextColor(kBlue);
    // Setting false still defines the attribute, so the underline flag below is expected to be
    // true.
    original.setUnderline(false);
    XmlElement element(QStringLiteral("RXCharacterStyle"));
    original.getXML(element);

    const RXCharacterStyle loaded(&control, element);

    EXPECT_EQ(loaded.getBackgroundColor(), kGreen);
    EXPECT_TRUE(loaded.getItalic());
    EXPECT_EQ(loaded.getFontName(), QStringLiteral("Courier New"));
    EXPECT_EQ(loaded.getFontSize(), 30);
    EXPECT_EQ(loaded.getMarkColor(), kWhite);
    EXPECT_EQ(loaded.getScriptLevel(), -1);
    EXPECT_TRUE(loaded.getStrikeThrough());
    EXPECT_EQ(loaded.getTextColor(), kBlue);
    bool markOn = true;
    EXPECT_TRUE(loaded.isMarkDefined(markOn));
    EXPECT_FALSE(markOn);
    // Bold is the one attribute that was not set above, and so the one flag that is false.
    expectFlags(loaded, {true, false, true, true, true, true, true, true, true, true});
}

// Bad values must give a usable style rather than an exception. For booleans "yes" and "1" are not
// accepted and read as false.
TEST_F(RXCharacterStyleSources, MalformedValuesReadAsEmptyZeroFalseOrWhite) {
    const RXCharacterStyle style(
        &control, elementOf(R"(<RXCharacterStyle n="" sid="1e300" bc="" b="yes" s="inf" mc="300 -4 x" )"
                            R"(sl="nan" tc=" " bd="" fd="TRUE" u="1"/>)"));

    // An id too large for the type is held at the highest qint64. The limit of 1000 applies to
    // font sizes, not to ids.
    EXPECT_EQ(style.getId(), std::numeric_limits<qint64>::max());
    EXPECT_EQ(style.getBackgroundColor(), kWhite);
    EXPECT_FALSE(style.getBold());
    EXPECT_EQ(style.getFontSize(), 0);
    // The parts of "300 -4 x" are handled one by one: 300 is held at 255, -4 at 0, and x reads as
    // 0, which gives 0xFF0000. An empty or blank colour is white instead.
    EXPECT_EQ(style.getMarkColor(), 0xFF0000u);
    EXPECT_EQ(style.getScriptLevel(), 0);
    EXPECT_EQ(style.getTextColor(), kWhite);
    EXPECT_FALSE(style.getUnderline());
    // A flag present but empty says "not set"; one absent keeps the old reading.
    EXPECT_FALSE(style.isBoldDefined());
    // Here fd is present as "TRUE", while the id flag for italic is absent, so the two lines reach
    // the same answer by different ways.
    EXPECT_TRUE(style.isFontNameDefined());
    EXPECT_TRUE(style.isItalicDefined());
}

TEST_F(RXCharacterStyleSources, EveryConstructorNeedsAControl) {
    // The run is built with a real control, so the exception below comes from the null handed to
    // the style.
    RXStyleRun run(&control, QStringLiteral("x"), false, -1);
    const RTFCharacterStyle rtf(QStringLiteral("x"));
    const XmlElement element(QStringLiteral("RXCharacterStyle"));
    EXPECT_THROW(RXCharacterStyle(nullptr, run), NilObjectException);
    EXPECT_THROW(RXCharacterStyle(nullptr, rtf), NilObjectException);
    EXPECT_THROW(RXCharacterStyle(nullptr, element), NilObjectException);
}

// Called with the writer alone, getRTF makes an RTFCharacterStyle and adds it there.
TEST_F(RXCharacterStyleSources, WithoutATargetTheRtfGoesToTheWriterAsOneCharacterStyle) {
    RXCharacterStyle style(&control, QStringLiteral("Note"));
    style.setItalic(true);
    style.setScriptLevel(1);
    style.setMarkColor(kRed);
    RecordingWriter writer;

    style.getRTF(writer);

    // ASSERT rather than EXPECT, because front() on an empty vector is undefined behaviour and the
    // test must stop before it.
    ASSERT_EQ(writer.characterStyles.size(), 1u);
    EXPECT_TRUE(writer.paragraphStyles.empty());
    const RTFCharacterStyle& rtf = *writer.characterStyles.front();
    EXPECT_EQ(rtf.getStyleName(), QStringLiteral("Note"));
    EXPECT_TRUE(rtf.getItalic());
    // The six switches and the font go whatever their flags; the colours only when set.
    EXPECT_TRUE(rtf.isBoldDefined() && rtf.isFontNameDefined() && rtf.isFontSizeDefined() &&
                rtf.isItalicDefined() && rtf.isStrikeThroughDefined() && rtf.isUnderlineDefined());
    EXPECT_FALSE(rtf.isBackgroundColorDefined());
    EXPECT_FALSE(rtf.isTextColorDefined());
    // The style was given script level 1, yet the entry reports no level as defined.
    EXPECT_FALSE(rtf.isScriptLevelDefined());
    EXPECT_EQ(rtf.getStyleNumber(), 0);
}

// With a target, getRTF copies its attributes into the paragraph style and leaves the writer
// untouched. The target lives on the test's stack, so it stays the caller's to own.
TEST_F(RXCharacterStyleSources, WithATargetTheRtfFillsItAndAddsNothing) {
    RXCharacterStyle style(&control, QStringLiteral("Coloured"));
    style.setTextColor(kRed);
    style.setBackgroundColor(kBlue);
    style.setFontSize(16);
    RTFParagraphStyle target(QStringLiteral("Paragraph"));
    RecordingWriter writer;

    style.getRTF(writer, &target);

    EXPECT_TRUE(writer.characterStyles.empty());
    EXPECT_TRUE(writer.paragraphStyles.empty());
    // Attributes are copied but the name is not: the target keeps its own and does not become
    // "Coloured".
    EXPECT_EQ(target.getStyleName(), QStringLiteral("Paragraph"));
    EXPECT_EQ(target.getFontSize(), 16);
    EXPECT_TRUE(target.isTextColorDefined());
    EXPECT_EQ(target.getTextColor(), kRed);
    EXPECT_EQ(target.getBackgroundColor(), kBlue);
}

TEST_F(RXCharacterStyleSources, TheWrittenSheetHoldsTheStyle) {
    RXCharacterStyle style(&control, QStringLiteral("Loud"));
    style.setBold(true);
    style.setFontName(QStringLiteral("Arial"));
    style.setFontSize(20);
    RecordingWriter writer;
    style.getRTF(writer);

    const QByteArray rtf = writer.getRTF();

    // RTF counts font sizes in half-points, so 20 points are written as \fs40. The whole text is
    // printed on failure to show what came out instead.
    EXPECT_TRUE(rtf.contains("\\fs40 \\b ")) << rtf.constData();
    // In an RTF style sheet the name ends with a semicolon, so this finds the entry and not just
    // the word.
    EXPECT_TRUE(rtf.contains("Loud;")) << rtf.constData();
}

TEST_F(RXCharacterStyleSources, SetPlainDefinesPlainTextAndLeavesFontSizeAndMark) {
    RXCharacterStyle style(&control, QStringLiteral("Busy"));
    style.setBold(true);
    style.setItalic(true);
    style.setUnderline(true);
    style.setStrikeThrough(true);
    style.setScriptLevel(1);
    style.setTextColor(kRed);
    style.setBackgroundColor(kBlue);

    // Plain is a statement, not a reset: the attributes it touches become defined with plain
    // values, black text on white among them, so they can override others.
    style.setPlain();

    EXPECT_FALSE(style.getBold() || style.getItalic() || style.getUnderline() || style.getStrikeThrough());
    EXPECT_EQ(style.getScriptLevel(), 0);
    EXPECT_EQ(style.getTextColor(), 0u);
    EXPECT_EQ(style.getBackgroundColor(), kWhite);
    expectFlags(style, {true, true, false, false, true, false, true, true, true, true});

    // The first style had no font, size or mark and gained none. This one has all three set, to
    // show that setPlain does not take them away either.
    RXCharacterStyle marked(&control, QStringLiteral("Marked"));
    marked.setFontName(QStringLiteral("Courier New"));
    marked.setFontSize(9);
    marked.setMarkColor(kGreen);
    marked.setPlain();
    EXPECT_EQ(marked.getFontName(), QStringLiteral("Courier New"));
    EXPECT_EQ(marked.getFontSize(), 9);
    bool markOn = false;
    EXPECT_TRUE(marked.isMarkDefined(markOn));
    EXPECT_TRUE(markOn);
    EXPECT_EQ(marked.getMarkColor(), kGreen);
}

// Each step checks the limit in its own direction. Bigger from -7 gives -6, still below 1, and
// smaller from 1500 gives 1499, still above 1000. Smaller from 0 would be -1 and is raised to 1.
// The two extreme cases make sure that a step does not overflow.
TEST_F(RXCharacterStyleSources, FontSizeStepsStayWithinOneToOneThousand) {
    const struct {
        qint64 from;
        qint64 bigger;
        qint64 smaller;
    } cases[] = {
        {0, 1, 1},
        {1, 2, 1},
        {12, 13, 11},
        {999, 1000, 998},
        {1000, 1000, 999},
        {1500, 1000, 1499},
        {-7, -6, 1},
        {std::numeric_limits<qint64>::max(), 1000, std::numeric_limits<qint64>::max() - 1},
        {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::min() + 1, 1},
    };
    for (const auto& c : cases) {
        // Two styles for each case, since a step changes the style it is called on.
        RXCharacterStyle bigger(&control, QString());
        bigger.setFontSize(c.from);
        bigger.makeFontBigger();
        EXPECT_EQ(bigger.getFontSize(), c.bigger) << c.from;

        RXCharacterStyle smaller(&control, QString());
        smaller.setFontSize(c.from);
        smaller.makeFontSmaller();
        EXPECT_EQ(smaller.getFontSize(), c.smaller) << c.from;
    }
    RXCharacterStyle fresh(&control, QString());
    // A new style has size 0, so one step gives 1. The step changes the value without defining the
    // size, so the style still leaves the font size open.
    fresh.makeFontBigger();
    EXPECT_EQ(fresh.getFontSize(), 1);
    EXPECT_FALSE(fresh.isFontSizeDefined());
}

} // namespace characterStyleSources
