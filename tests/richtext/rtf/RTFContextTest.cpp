/*
 * Checks how an RTFContext turns its fields and nested subcontexts into RTF, and how it compares,
 * copies, dumps and collects colours and fonts. The output tests share a fixture that first runs
 * an RTFWriter once, because font and colour words are written as indexes into that writer's
 * tables. The tables of cases fill a new context through a lambda and compare the exact result,
 * blanks included. The remaining tests build contexts directly and need no prepared writer.
 */
#include "richtext/rtf/RTFContext.h"
#include "core/RuntimeException.h"
#include "richtext/rtf/RTFWriter.h"
#include "richtext/rtf/RTFWriterDictionary.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr RTFColor kContextRed = RTFUtilities::makeColor(255, 0, 0);
constexpr RTFColor kContextGreen = RTFUtilities::makeColor(0, 255, 0);

// A writer whose tables know Arial (\f0), red (2), green (3) and the link blue (4).
struct ContextFixture : ::testing::Test {
    // Runs before each fixture test, so every test starts from a new writer with the same indexes,
    // whatever another test did to its own.
    void SetUp() override {
        writer.newParagraph();
        writer.setFont(QStringLiteral("Arial"));
        // Background colours enter the table first.
        writer.setBackgroundColor(kContextRed);
        // Green is entered as a foreground colour and so lands behind red. Exchanging the roles of
        // the two colours would break the expected \cf2 and \cbpat3.
        writer.setForegroundColor(kContextGreen);
        // The returned text is dropped. The call is made so that the tables are filled before a
        // test looks up an index.
        writer.getRTF();
    }
    RTFWriter writer;
};

} // namespace

// Expected numbers follow from the units: lengths are multiplied by 1440, so -0.1 gives \li-144,
// and line spacing by 240, so 1.16 gives 278.4, written as 278. A negative left margin is kept,
// whereas a negative space before the paragraph writes no word at all.
TEST_F(ContextFixture, WordsTable) {
    const struct {
        const char* what;
        std::function<void(RTFContext&)> set;
        QByteArray rtf;
    } cases[] = {
        {"nothing set", [](RTFContext&) {}, ""},
        {"bold and text",
         [](RTFContext& c) {
             c.bold = true;
             c.text = "Hi";
         },
         "\\b Hi"},
        {"full alignment", [](RTFContext& c) { c.alignment = RTFUtilities::Full; }, "\\qf "},
        {"negative before space writes nothing", [](RTFContext& c) { c.beforeSpace = -0.1; }, ""},
        {"negative left margin", [](RTFContext& c) { c.leftMargin = -0.1; }, "\\li-144 "},
        {"spacing rounded", [](RTFContext& c) { c.lineSpacing = 1.16; }, "\\sl278 \\slmult1 "},
        {"paragraph words in order",
         [](RTFContext& c) {
             // The measures and the alignment are assigned in the reverse of the expected output,
             // which shows that the order of words is fixed by getRTF and not by the assignments.
             c.firstIndent = 0.5;
             c.rightMargin = 1;
             c.leftMargin = 1;
             c.lineSpacing = 1;
             c.afterSpace = 1;
             c.beforeSpace = 1;
             c.alignment = RTFUtilities::Center;
             c.useParagraphBackgroundColor = true;
             c.paragraphBackgroundColor = kContextGreen;
         },
         "\\qc \\sb1440 \\sa1440 \\sl240 \\slmult1 \\li1440 \\ri1440 \\fi720 \\cbpat3 "},
        {"character words in order",
         [](RTFContext& c) {
             // Font size is written in half points, so 11 becomes \fs22. Red was registered as a
             // background yet is found here as foreground 2, since both uses look up one colour
             // table.
             c.font = QStringLiteral("Arial");
             c.fontSize = 11;
             c.bold = c.italic = c.underline = c.strikeThrough = true;
             c.useForegroundColor = true;
             c.foregroundColor = kContextRed;
             c.useBackgroundColor = true;
             c.backgroundColor = kContextGreen;
             c.text = "t";
         },
         "\\f0 \\fs22 \\b \\i \\ul \\strike \\cf2 \\chshdng0\\chcbpat3 \\cb3 t"},
        {"superscript", [](RTFContext& c) { c.setSuperscript(8); }, "\\fs16 \\super "},
        {"subscript", [](RTFContext& c) { c.setSubscript(7); }, "\\fs14 \\sub "},
        {"tab stops after character words",
         [](RTFContext& c) {
             c.bold = true;
             c.addTabStop(0.5);
             c.addTabStop(1);
             c.text = "x";
         },
         "\\b \\tx720 \\tx1440 x"},
        {"picture drops the text",
         [](RTFContext& c) {
             c.text = "gone";
             c.pictData = "{\\pict}";
         },
         "{\\pict}"},
        {"hyperlink replaces the character words",
         [](RTFContext& c) {
             c.HyperLink = QStringLiteral("http://x/");
             // Bold and the font are set only to show that they vanish: a link's text carries just
             // underline and the link colour, entry 4.
             c.bold = true;
             c.font = QStringLiteral("Arial");
             c.text = "go";
         },
         "{\\field{\\*\\fldinst{HYPERLINK \"http://x/\"}}{\\fldrslt \\ul \\cf4 go}}"},
        {"page break before a word",
         [](RTFContext& c) {
             c.pageBreak = true;
             // Zero is a real alignment and writes \ql. A fresh context holds 4 instead, as the
             // dump test shows, and writes no alignment word.
             c.alignment = 0;
         },
         "\\pagebb\\ql "},
        {"page break before text",
         [](RTFContext& c) {
             c.pageBreak = true;
             // Plain text needs the blank after \pagebb, as its letters would otherwise be read as
             // part of the control word. A following backslash or the end of the output needs
             // none.
             c.text = "x";
         },
         "\\pagebb x"},
        {"page break alone", [](RTFContext& c) { c.pageBreak = true; }, "\\pagebb"},
    };
    for (const auto& c : cases) {
        RTFContext context;
        c.set(context);
        EXPECT_EQ(context.getRTF(&writer), c.rtf) << c.what;
    }
}

TEST_F(ContextFixture, SubcontextsFollowInBraces) {
    RTFContext paragraph;
    paragraph.alignment = RTFUtilities::Left;
    paragraph.pageBreak = true;
    // newSubcontext returns a reference to the child held by the paragraph, so text set through it
    // appears in the paragraph's output.
    paragraph.newSubcontext().text = "one";
    paragraph.newSubcontext().text = "two";
    EXPECT_EQ(paragraph.getRTF(&writer), "\\pagebb\\ql {one}{two}");
}

TEST_F(ContextFixture, PageBreakBeforeASubcontextNeedsNoBlank) {
    RTFContext paragraph;
    paragraph.pageBreak = true;
    paragraph.newSubcontext().text = "x";
    // The opening brace already ends the control word.
    EXPECT_EQ(paragraph.getRTF(&writer), "\\pagebb{x}");
}

// A null writer is accepted as long as no table index is needed. Switching on a colour, even the
// default one, forces a lookup and throws.
TEST(RTFContext, NeedsTheWriterOnlyForLookups) {
    RTFContext plain;
    plain.bold = true;
    plain.text = "x";
    EXPECT_EQ(plain.getRTF(nullptr), "\\b x");
    RTFContext coloured;
    coloured.useForegroundColor = true;
    EXPECT_THROW(coloured.getRTF(nullptr), NilObjectException);
}

// A quote would end the quoted HYPERLINK argument, and backslashes and braces are RTF syntax.
// Characters beyond ASCII are encoded byte by byte from UTF-8, so U+00E9 becomes %C3%A9, while
// blanks and the usual query characters stay as they are.
TEST(RTFContext, HyperlinkTargetsArePercentEncoded) {
    const struct {
        QString target;
        QByteArray encoded;
    } cases[] = {
        {QStringLiteral("http://x/a\"b"), "http://x/a%22b"},
        {QStringLiteral("c:\\dir\\{x}"), "c:%5Cdir%5C%7Bx%7D"},
        {QStringLiteral("a\tb\x7F"), "a%09b%7F"},
        {QString::fromUtf8("http://x/\xC3\xA9"), "http://x/%C3%A9"},
        {QStringLiteral("plain;text?q=1&r=2 #f"), "plain;text?q=1&r=2 #f"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RTFContext::encodeHyperlink(c.target), c.encoded);
}

// The result means equal or different, not a sort order: a flag set only on the left side also
// gives -1.
TEST(RTFContext, CompareTable) {
    const struct {
        const char* what;
        std::function<void(RTFContext&, RTFContext&)> set;
        int result;
    } cases[] = {
        {"fresh", [](RTFContext&, RTFContext&) {}, 0},
        {"tab against a letter, different formatting",
         [](RTFContext& a, RTFContext& b) {
             // A lone tab equals a single character even though bold differs; with two characters,
             // in the next case, the formatting counts again.
             a.text = "\t";
             b.text = "a";
             b.bold = true;
         },
         0},
        {"tab against two letters",
         [](RTFContext& a, RTFContext& b) {
             a.text = "\t";
             b.text = "ab";
             b.bold = true;
         },
         -1},
        {"margin, script level and text play no part",
         [](RTFContext& a, RTFContext& b) {
             a.leftMargin = 1;
             b.scriptLevel = 1;
             b.text = "other";
         },
         0},
        {"font case",
         [](RTFContext& a, RTFContext& b) {
             a.font = "Arial";
             b.font = "ARIAL";
         },
         0},
        {"font",
         [](RTFContext& a, RTFContext& b) {
             a.font = "Arial";
             b.font = "Times";
         },
         -1},
        {"colour", [](RTFContext& a, RTFContext&) { a.foregroundColor = kContextRed; }, -1},
        {"use flag", [](RTFContext& a, RTFContext&) { a.useParagraphBackgroundColor = true; }, -1},
        {"plain", [](RTFContext& a, RTFContext&) { a.plain = true; }, -1},
    };
    for (const auto& c : cases) {
        RTFContext a;
        RTFContext b;
        c.set(a, b);
        EXPECT_EQ(a.Operator_Compare(b), c.result) << c.what;
    }
}

TEST(RTFContext, CopyAttributesTakesFormattingOnly) {
    RTFContext source;
    source.bold = true;
    source.font = QStringLiteral("Arial");
    source.alignment = RTFUtilities::Right;
    source.leftMargin = 2;
    source.scriptLevel = 1;
    source.text = "t";
    source.addTabStop(1);
    RTFContext copy;
    copy.copyAttributes(source);
    EXPECT_EQ(copy.Operator_Compare(source), 0);
    // The comparison above ignores margin, script level and this text, so each field that must
    // stay behind is checked by itself.
    EXPECT_EQ(copy.leftMargin, 0);
    EXPECT_EQ(copy.scriptLevel, 0);
    EXPECT_TRUE(copy.text.isEmpty());
    EXPECT_TRUE(copy.tabstops.isEmpty());
}

TEST(RTFContext, FindWalksTheSubcontexts) {
    RTFContext paragraph;
    paragraph.useBackgroundColor = true;
    paragraph.backgroundColor = kContextGreen;
    // No colour is assigned, so the default black is collected as "0 0 0".
    paragraph.useForegroundColor = true;
    RTFContext& child = paragraph.newSubcontext();
    child.font = QStringLiteral("Child");
    child.useParagraphBackgroundColor = true;
    child.paragraphBackgroundColor = kContextRed;
    RTFWriterDictionary colors;
    RTFWriterDictionary fonts;
    paragraph.findColors(colors);
    paragraph.findFontNames(fonts);
    // Keys stay in order of entry, not sorted: the paragraph's background, its foreground, then
    // the child's colour. The paragraph's empty font name is not collected below.
    EXPECT_EQ(colors.keys(), (QList<QByteArray>{"0 255 0", "0 0 0", "255 0 0"}));
    EXPECT_EQ(fonts.keys(), QList<QByteArray>{"Child"});
}

// Flags appear only when set, so italic is missing here, while sizes, spaces and style names are
// listed even at their defaults. A picture is only mentioned, without its data.
TEST(RTFContext, DumpListsTheMainFields) {
    RTFContext context;
    context.bold = true;
    context.plain = true;
    context.pictData = "{}";
    context.font = QStringLiteral("Arial");
    context.text = "Hi";
    context.beforeSpace = 0.1;
    EXPECT_EQ(context.dump(), QStringLiteral("  bold\n  plain\n  picture\n  font = Arial\n  font size = 0\n"
                                             "  before space = 0.1\n  after space = 0\n  alignment = 4\n"
                                             "  character style name = \n  paragraph style name = \n"
                                             "  text = Hi\n"));
}
