/*
 * Feeds small call sequences to RTFWriter and compares the bytes it returns, as a whole document,
 * as the body after the page words, or as fragments of the tables. Fonts, colours and styles are
 * mentioned by name or value in the calls, and getRTF() turns them into table entries and the
 * numbers that refer to them. Tests that ask for a number therefore call getRTF() first. The
 * expected strings spell out blanks and braces exactly, so a change in the writer's layout shows
 * up here even if a reader would accept it.
 */
#include "RTFWriterScripts.h"

#include "core/RuntimeException.h"
#include "richtext/rtf/RTFWriter.h"

#include <gtest/gtest.h>

using namespace rtfwriter_scripts;

namespace {

// Stops after the empty font table; the colour table and the page words come next in the output.
constexpr const char* kPrologAndEmptyTables = "{\\rtf1 \\ansi \\deff0 {\\fonttbl }";
// What a writer puts out when no page size or margins are set: 1 inch on each side is 1440, and
// 8.5 x 11 inches are 12240 x 15840.
constexpr const char* kPage = "\\margl1440 \\margr1440 \\margt1440 \\margb1440 \\paperw12240 \\paperh15840 ";

QString fromCodePoint(char32_t c) {
    return QString::fromUcs4(&c, 1);
}

// Cuts off everything up to and including the page words, so it suits only writers left at the
// default page. The last brace of the result closes the document, which is why the expected bodies
// end in one brace more than their paragraphs need.
QByteArray bodyOf(RTFWriter& writer) {
    const QByteArray rtf = writer.getRTF();
    const qsizetype start = rtf.indexOf(kPage);
    return rtf.mid(start + qsizetype(qstrlen(kPage)));
}

} // namespace

TEST(RTFWriter, WorkedExampleGivesTheExactLine) {
    RTFWriter writer;
    workedExample(writer);
    // The colour table opens with an empty entry 0, then come black as 1, red as 2 and the
    // hyperlink blue as 3, hence \cf2 for red. Font sizes are in half points, so 12 becomes \fs24.
    EXPECT_EQ(
        writer.getRTF(),
        QByteArray("{\\rtf1 \\ansi \\deff0 {\\fonttbl {\\f0\\fnil Arial;}}{\\colortbl ;\\red0\\green0\\blue0;"
                   "\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\\margl1440 \\margr1440 \\margt1440 "
                   "\\margb1440 \\paperw12240 \\paperh15840 {\\pard {\\f0 \\fs24 \\b \\cf2 Hello}}}"));
}

TEST(RTFWriter, EmptyWriterGivesFrameTablesAndPageOnly) {
    RTFWriter writer;
    // Black and the hyperlink blue are present even when nothing uses them, whereas no stylesheet
    // group appears without styles.
    EXPECT_EQ(writer.getRTF(), QByteArray(kPrologAndEmptyTables) +
                                   "{\\colortbl ;\\red0\\green0\\blue0;\\red0\\green0\\blue255;}" + kPage +
                                   "}");
}

TEST(RTFWriter, TextEscapingTable) {
    const struct {
        QString text;
        QByteArray rtf;
    } cases[] = {
        {QStringLiteral("a\\b{c}"), "a\\\\b\\{c\\}"},
        {QStringLiteral("tab\there"), "tab\there"},
        {fromCodePoint(0x7F), "\x7F"},
        {fromCodePoint(0x80), "\\uc0\\u128 "},
        {fromCodePoint(0x9F), "\\uc0\\u159 "},
        {fromCodePoint(0xA0), "\\'A0"},
        {fromCodePoint(0xE9), "\\'E9"},
        {fromCodePoint(0xFF), "\\'FF"},
        {fromCodePoint(0x100), "\\uc0\\u256 "},
        {fromCodePoint(0x20AC), "\\uc0\\u8364 "},
        {fromCodePoint(0x7FFF), "\\uc0\\u32767 "},
        {fromCodePoint(0x8000), "\\uc0\\u-32768 "},
        {fromCodePoint(0xFFFD), "\\uc0\\u-3 "},
        {fromCodePoint(0xFFFF), "\\uc0\\u-1 "},
        {fromCodePoint(0x1F600), "\\uc0\\u-10179 \\uc0\\u-8704 "},
        // A semicolon is only special in tables: plain text keeps it.
        {QStringLiteral("a;b"), "a;b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RTFWriter::escapeText(c.text), c.rtf) << c.text.toStdString();
}

TEST(RTFWriter, NameEscapingKeepsTableEntriesWhole) {
    // Names use the hex form where text would use a backslash escape: a semicolon becomes \'3B,
    // since a raw one would end the entry early, and a backslash becomes \'5C instead of being
    // doubled.
    const struct {
        QString name;
        QByteArray rtf;
    } cases[] = {
        {QStringLiteral("A;B{x}"), "A\\'3BB\\'7Bx\\'7D"},
        {QStringLiteral("Big\\Bold"), "Big\\'5CBold"},
        {QStringLiteral("line\nbreak"), "line\\'0Abreak"},
        {QString::fromUtf8("Caf\xC3\xA9"), "Caf\\'E9"},
        {fromCodePoint(0x1F600), "\\uc0\\u-10179 \\uc0\\u-8704 "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RTFWriter::escapeName(c.name), c.rtf) << c.name.toStdString();
}

TEST(RTFWriter, SetTextTwiceKeepsTheSecondText) {
    RTFWriter writer;
    writer.newParagraph();
    writer.setText(QStringLiteral("first"));
    writer.setText(QStringLiteral("second"));
    // With no group open, the text belongs to the paragraph itself and is written without inner
    // braces.
    EXPECT_EQ(bodyOf(writer), "{\\pard second}}");
}

TEST(RTFWriter, ParagraphsEndInParExceptTheLast) {
    RTFWriter writer;
    writer.newParagraph();
    writer.setText(QStringLiteral("one"));
    writer.newParagraph();
    writer.setText(QStringLiteral("two"));
    EXPECT_EQ(bodyOf(writer), "{\\pard one\\par}{\\pard two}}");
}

TEST(RTFWriter, TwoGroupsWithoutEndGroupAreSiblings) {
    RTFWriter writer;
    writer.newParagraph();
    writer.startGroup();
    writer.setText(QStringLiteral("a"));
    // Starting a group while one is open closes the first, so groups do not nest.
    writer.startGroup();
    writer.setText(QStringLiteral("b"));
    writer.endGroup();
    writer.endGroup(); // nothing open any more: changes nothing
    // The paragraph's own text comes out ahead of its groups, although it is set after them here.
    writer.setText(QStringLiteral("p"));
    EXPECT_EQ(bodyOf(writer), "{\\pard p{a}{b}}}");
}

TEST(RTFWriter, GroupBeforeTheFirstParagraphIsNeverWritten) {
    RTFWriter writer;
    // With no paragraph to hold it, the group is dropped without an exception.
    writer.startGroup();
    writer.setText(QStringLiteral("lost"));
    writer.endGroup();
    EXPECT_FALSE(writer.getRTF().contains("lost"));
}

TEST(RTFWriter, DefaultContextFontIsFontZero) {
    RTFWriter writer;
    // Set before any paragraph exists, this font becomes the document default. It takes number 0,
    // the one \deff0 points to, so Arial gets 1 even though its group is written first.
    writer.setFont(QStringLiteral("Times"));
    writer.newParagraph();
    writer.startGroup();
    writer.setFont(QStringLiteral("Arial"));
    writer.endGroup();
    writer.startGroup();
    writer.setFont(QStringLiteral("Times"));
    writer.endGroup();
    const QByteArray rtf = writer.getRTF();
    EXPECT_TRUE(rtf.contains("{\\fonttbl {\\f0\\fnil Times;}{\\f1\\fnil Arial;}}")) << rtf.constData();
    EXPECT_TRUE(rtf.contains("{\\pard {\\f1 }{\\f0 }}")) << rtf.constData();
    EXPECT_EQ(writer.getFontNumber(QStringLiteral("Times")), "\\f0");
}

// Names that differ only in case get separate entries, numbered in order of first use.
TEST(RTFWriter, FontNamesAreExactKeys) {
    RTFWriter writer;
    writer.newParagraph();
    writer.startGroup();
    writer.setFont(QStringLiteral("arial"));
    writer.endGroup();
    writer.startGroup();
    writer.setFont(QStringLiteral("Arial"));
    writer.endGroup();
    const QByteArray rtf = writer.getRTF();
    EXPECT_TRUE(rtf.contains("{\\f0\\fnil arial;}{\\f1\\fnil Arial;}")) << rtf.constData();
}

TEST(RTFWriter, PureBlueInUseServesHyperlinks) {
    RTFWriter writer;
    writer.newParagraph();
    // The writer would add this blue for hyperlinks anyway. The table must hold it once, as entry
    // 2 after black, and the hyperlink number must point to that same entry.
    writer.setForegroundColor(kBlue);
    const QByteArray rtf = writer.getRTF();
    EXPECT_TRUE(rtf.contains("{\\colortbl ;\\red0\\green0\\blue0;\\red0\\green0\\blue255;}"))
        << rtf.constData();
    EXPECT_EQ(writer.GetHyperLinkColorNumber(), "2");
}

TEST(RTFWriter, HyperlinkColourIsMinusOneBeforeTheTable) {
    RTFWriter writer;
    EXPECT_EQ(writer.GetHyperLinkColorNumber(), "-1");
}

TEST(RTFWriter, LookupOfAnUnknownFontOrColourFails) {
    RTFWriter writer;
    // Filling the tables first shows that the lookups fail because the entries are absent, not
    // because nothing has been built yet.
    writer.getRTF();
    EXPECT_THROW(writer.getFontNumber(QStringLiteral("Nowhere")), KeyNotFoundException);
    EXPECT_THROW(writer.getColorNumber(kGreen), KeyNotFoundException);
}

TEST(RTFWriter, StylesAreNumberedParagraphStylesFirst) {
    RTFWriter writer;
    auto emphasis = std::make_shared<RTFCharacterStyle>(QStringLiteral("Emphasis"));
    emphasis->setItalic(true);
    auto body = std::make_shared<RTFParagraphStyle>(QStringLiteral("Body"));
    body->setAlignment(RTFParagraphStyle::kAlignRight);
    // The character style is added first and still gets number 1, because paragraph styles are
    // numbered before character styles.
    writer.addCharacterStyle(emphasis);
    writer.addParagraphStyle(body);
    writer.newParagraph();
    writer.setParagraphStyle(QStringLiteral("BODY"));
    writer.startGroup();
    writer.setCharacterStyle(QStringLiteral("emphasis"));
    // Setting the same style again must not write \cs1 a second time.
    writer.setCharacterStyle(QStringLiteral("emphasis"));
    writer.setText(QStringLiteral("x"));
    writer.endGroup();
    const QByteArray rtf = writer.getRTF();
    EXPECT_TRUE(rtf.contains("{\\stylesheet {\\s0 \\qr Body;}{\\*\\cs1 \\additive \\i Emphasis;}}"))
        << rtf.constData();
    EXPECT_TRUE(rtf.contains("{\\pard \\s0 \\qr {\\cs1 \\i x}}}")) << rtf.constData();
    // The writer stores the numbers in the caller's own style objects, which it shares through the
    // pointers.
    EXPECT_EQ(body->getStyleNumber(), 0);
    EXPECT_EQ(emphasis->getStyleNumber(), 1);
    // An unknown style name yields an empty result, where an unknown font or colour throws.
    EXPECT_EQ(writer.getCharacterStyle(QStringLiteral("nothing")), "");
}

TEST(RTFWriter, StyleFontsAndColoursJoinTheTables) {
    RTFWriter writer;
    auto style = std::make_shared<RTFParagraphStyle>(QStringLiteral("Odd"));
    style->setFontName(QStringLiteral("OnlyInStyle"));
    style->setTextColor(kGreen);
    writer.addParagraphStyle(style);
    writer.newParagraph();
    // Arial becomes font 0 although the style was added earlier: fonts used in the document come
    // ahead of those named only by styles.
    writer.setFont(QStringLiteral("Arial"));
    const QByteArray rtf = writer.getRTF();
    EXPECT_TRUE(rtf.contains("{\\fonttbl {\\f0\\fnil Arial;}{\\f1\\fnil OnlyInStyle;}}")) << rtf.constData();
    EXPECT_TRUE(rtf.contains("\\red0\\green128\\blue0;")) << rtf.constData();
    EXPECT_TRUE(rtf.contains("{\\s0 \\f1 \\cf2 Odd;}")) << rtf.constData();
}

TEST(RTFWriter, PageSetUpInTwips) {
    RTFWriter writer;
    writer.setPageSize(8.27, 11.69);
    writer.setDocumentMargins(0.7, 1.25, 0.5, 2);
    // The margins are passed as left, right, top, bottom. Fractions are cut off, not rounded: 0.7
    // * 1440 falls just short of 1008 in floating point and gives 1007, and 11.69 * 1440 = 16833.6
    // gives 16833.
    EXPECT_TRUE(writer.getRTF().contains(
        "\\margl1007 \\margr1800 \\margt720 \\margb2880 \\paperw11908 \\paperh16833 "));
}

TEST(RTFWriter, PictureGroupIsWrittenUnchanged) {
    RTFWriter writer;
    writer.newParagraph();
    writer.startGroup();
    // A picture set later in the same group replaces this text. The doubled braces in the result
    // are the writer's group around the picture's own.
    writer.setText(QStringLiteral("dropped"));
    writer.setPicture(fixedPictureGroup());
    writer.endGroup();
    EXPECT_EQ(bodyOf(writer), "{\\pard {" + fixedPictureGroup() + "}}}");
}

TEST(RTFWriter, ColoursDifferingOnlyInAlphaShareOneEntry) {
    RTFWriter writer;
    writer.newParagraph();
    writer.startGroup();
    // Same red as kRed but with another alpha. RTF colour entries hold no alpha, so both groups
    // must refer to entry 2.
    writer.setForegroundColor(0x80FF0000u);
    writer.endGroup();
    writer.startGroup();
    writer.setForegroundColor(kRed);
    writer.endGroup();
    const QByteArray rtf = writer.getRTF();
    EXPECT_TRUE(
        rtf.contains("{\\colortbl ;\\red0\\green0\\blue0;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"))
        << rtf.constData();
    EXPECT_TRUE(rtf.contains("{\\pard {\\cf2 }{\\cf2 }}")) << rtf.constData();
}
