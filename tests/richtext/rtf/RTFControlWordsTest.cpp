// The 73 words of the control-word table, each with what it does to the reader.
#include "OpenRTFReader.h"
#include "RTFEventRecorder.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Font 0 has no character set and font 1 has 204. The colour table starts with an empty entry, so
// index 1 is red and index 2 is blue; \cf1 and \cb2 below rely on these positions.
const QByteArray kHeader = "{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset204 Cyr;}}"
                           "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}";

// One row of the table: word names the test, body is the RTF placed after kHeader, and check looks
// at the reader's state and the recorded events once parsing is over.
struct WordCase {
    const char* word;
    QByteArray body;
    std::function<void(OpenRTFReader&, const RTFEventRecorder&)> check;
};

// GoogleTest finds this overload through the argument's namespace and prints the parameter with
// it; without it the struct would show as raw bytes.
void PrintTo(const WordCase& c, std::ostream* out) {
    *out << c.word;
}

class ControlWords : public ::testing::TestWithParam<WordCase> {};

// The recorder is built before the parse because it gets its events through callbacks it sets on
// the reader. The space after the body is the delimiter of a control word standing last in it,
// which is why \tab yields just a tab and no blank.
TEST_P(ControlWords, DoWhatTheTableSays) {
    OpenRTFReader reader;
    RTFEventRecorder recorder(reader, true);
    // The body ends before the closing brace, so the attributes of its level are still in force.
    reader.parse("{\\rtf1 " + kHeader + GetParam().body + " }");
    GetParam().check(reader, recorder);
    EXPECT_FALSE(std::any_of(recorder.events.begin(), recorder.events.end(), [](const QByteArray& e) {
        return e.startsWith("CommandSegment(") && !e.startsWith("CommandSegment(\\x");
    })) << recorder.joined().constData();
}

using R = OpenRTFReader;
using E = RTFEventRecorder;

RTFStyleAttributes& style(R& r) {
    return r.getCurrentStyle();
}
RTFParagraphAttributes& para(R& r) {
    return r.getCurrentParagraphAttributes();
}
// Compares whole event lines, so the argument must be spelled exactly as the recorder writes it,
// parameters included.
bool has(const E& e, const char* event) {
    return e.events.contains(QByteArray(event));
}

// Several bodies first set another state, so that a word which does nothing cannot pass: \strike
// before \strike0, \qc before \ql, \page before \par. A new row needs a name that stays unique
// once spaces become underscores, and the number of rows is checked further down.
const WordCase kWords[] = {
    {"uc", "\\uc3",
     [](R& r, const E&) {
         EXPECT_EQ(style(r).unicodeSkipCount, 3);
     }},
    {"open brace", "{",
     [](R& r, const E& e) {
         // The group opened by the body is still open when the text ends, and the document's own
         // outer braces are not counted, hence 1.
         EXPECT_EQ(r.getStackLevel(), 1);
         EXPECT_TRUE(has(e, "GroupStart"));
     }},
    {"close brace", "{\\b}",
     [](R& r, const E& e) {
         // \b was set on the inner level; closing it brings back the outer level's style, which
         // was never bold.
         EXPECT_FALSE(style(r).bold);
         EXPECT_TRUE(has(e, "GroupEnd"));
     }},
    {"tilde", "\\~",
     [](R&, const E& e) {
         EXPECT_TRUE(has(e, "NonbreakingSpace"));
     }},
    {"underscore", "\\_",
     [](R&, const E& e) {
         EXPECT_TRUE(has(e, "NonbreakingHyphen"));
     }},
    {"dash", "\\-",
     [](R&, const E& e) {
         EXPECT_TRUE(has(e, "HyphenationPoint"));
     }},
    {"backslash", "\\\\",
     [](R&, const E& e) {
         // Doubled for C++, the body is two backslashes in RTF, which stand for one literal
         // backslash.
         EXPECT_TRUE(has(e, "EscapedCharacter(\\)"));
     }},
    {"escaped open brace", "\\{",
     [](R&, const E& e) {
         EXPECT_TRUE(has(e, "EscapedCharacter({)"));
     }},
    {"escaped close brace", "\\}",
     [](R&, const E& e) {
         EXPECT_TRUE(has(e, "EscapedCharacter(})"));
     }},
    {"f", "\\f1",
     [](R& r, const E&) {
         EXPECT_EQ(style(r).font->font, "Cyr");
         EXPECT_EQ(style(r).font->characterSet, 204);
     }},
    {"fs", "\\fs24",
     [](R& r, const E&) {
         // \fs counts half points, so 24 is stored as 12.
         EXPECT_EQ(style(r).fontSize, 12);
     }},
    {"b", "\\b",
     [](R& r, const E&) {
         EXPECT_TRUE(style(r).bold);
     }},
    {"i", "\\i1",
     [](R& r, const E&) {
         EXPECT_TRUE(style(r).italic);
     }},
    {"ul", "\\ul5",
     [](R& r, const E&) {
         // The parameter 5 is read as on, just as 1 is for \i.
         EXPECT_TRUE(style(r).underline);
     }},
    {"ulnone", "\\ul\\ulnone1",
     [](R& r, const E&) {
         EXPECT_FALSE(style(r).underline);
     }},
    {"strike", "\\strike\\strike0",
     [](R& r, const E&) {
         EXPECT_FALSE(style(r).strikeThrough);
     }},
    {"super", "\\super2",
     [](R& r, const E&) {
         // The parameter does not set the level: 2 still gives 1, and \sub3 below gives -1.
         EXPECT_EQ(style(r).scriptLevel, 1);
     }},
    {"sub", "\\sub3",
     [](R& r, const E&) {
         EXPECT_EQ(style(r).scriptLevel, -1);
     }},
    {"nosupersub", "\\super\\nosupersub",
     [](R& r, const E&) {
         EXPECT_EQ(style(r).scriptLevel, 0);
     }},
    {"cs", "\\cs7",
     [](R& r, const E&) {
         EXPECT_EQ(style(r).characterStyle, 7);
     }},
    {"cf", "\\cf1",
     [](R& r, const E&) {
         EXPECT_EQ(style(r).textColor, RTFUtilities::makeColor(255, 0, 0));
         // The flag matters as much as the value: the recorder writes a text colour only when it
         // is set.
         EXPECT_TRUE(style(r).useForegroundColor);
     }},
    {"cb", "\\cb2",
     [](R& r, const E&) {
         EXPECT_EQ(style(r).backgroundColor, RTFUtilities::makeColor(0, 0, 255));
         EXPECT_TRUE(style(r).useBackgroundColor);
     }},
    {"plain", "\\b\\i\\super\\uc2\\cf1\\f0\\plain",
     [](R& r, const E&) {
         EXPECT_FALSE(style(r).bold);
         EXPECT_FALSE(style(r).italic);
         EXPECT_FALSE(style(r).useForegroundColor);
         EXPECT_EQ(style(r).scriptLevel, 0);
         EXPECT_EQ(style(r).unicodeSkipCount, 2);
         // The style has to be given another font here, since blanking the shared entry would
         // rename font 0 for later text.
         EXPECT_EQ(style(r).font->font, "");
         EXPECT_EQ(r.lookUpFont(0)->font, "Arial"); // the table keeps its entry
     }},
    {"cbpat", "\\cbpat5",
     [](R& r, const E&) {
         // kHeader defines indexes 0 to 2, so 5 has no entry and the result is black.
         EXPECT_EQ(para(r).backgroundColor, RTFUtilities::kBlack);
     }},
    {"fi", "\\fi-360",
     [](R& r, const E&) {
         // The sign is kept, and the number is stored as written, without conversion to another
         // unit.
         EXPECT_EQ(para(r).firstIndent, -360.0);
     }},
    {"li", "\\li720",
     [](R& r, const E&) {
         EXPECT_EQ(para(r).leftMargin, 720.0);
     }},
    {"ql", "\\qc\\ql",
     [](R& r, const E&) {
         EXPECT_EQ(para(r).alignment, 0);
     }},
    {"qc", "\\qc",
     [](R& r, const E&) {
         EXPECT_EQ(para(r).alignment, 1);
     }},
    {"qr", "\\qr",
     [](R& r, const E&) {
         EXPECT_EQ(para(r).alignment, 2);
     }},
    {"qf", "\\qf",
     [](R& r, const E&) {
         EXPECT_EQ(para(r).alignment, 3);
     }},
    {"ri", "\\ri100",
     [](R& r, const E&) {
         EXPECT_EQ(para(r).rightMargin, 100.0);
     }},
    {"sa", "\\sa180",
     [](R& r, const E&) {
         EXPECT_EQ(para(r).afterspace, 180.0);
     }},
    {"sb", "\\sb90",
     [](R& r, const E&) {
         EXPECT_EQ(para(r).beforeSpace, 90.0);
     }},
    {"sl", "\\sl360",
     [](R& r, const E&) {
         EXPECT_EQ(para(r).lineSpacing, 360.0);
     }},
    {"pagebb", "\\pagebb",
     [](R& r, const E&) {
         EXPECT_TRUE(para(r).pageBreak);
     }},
    {"page", "\\page",
     [](R& r, const E&) {
         EXPECT_TRUE(para(r).pageBreak);
     }},
    {"tx", "\\tx720\\tx1440\\tx720",
     [](R& r, const E&) {
         // Stops are appended as they come: their order is kept, and the second 720 is not
         // dropped.
         EXPECT_EQ(para(r).tabStops, (QList<qint64>{720, 1440, 720}));
     }},
    {"par", "\\page\\par",
     [](R& r, const E& e) {
         // \par does two things: it reports the paragraph and clears the flag that \page set, so a
         // page break does not carry over into the next paragraph.
         EXPECT_TRUE(has(e, "NewParagraph"));
         EXPECT_FALSE(para(r).pageBreak);
     }},
    {"pard", "\\tx720\\qc\\pard",
     [](R& r, const E&) {
         // Both earlier words are undone: the tab list is emptied and the centring gives way to
         // the unset value.
         EXPECT_TRUE(para(r).tabStops.isEmpty());
         EXPECT_EQ(para(r).alignment, RTFUtilities::kNoAlignment);
     }},
    {"s", "\\s1",
     [](R& r, const E&) {
         // kHeader has no stylesheet, so \s1 finds no definition, and the alignment ends as 0.
         EXPECT_EQ(para(r).alignment, 0);
     }},
    {"field", "\\field",
     [](R&, const E&) {
     }},
    {"fldinst", "{\\*\\fldinst HYPERLINK \"u\"}",
     [](R&, const E& e) {
         EXPECT_FALSE(e.text().contains("HYPERLINK"));
     }},
    {"tab", "\\tab",
     [](R&, const E& e) {
         EXPECT_EQ(e.text(), "\t");
     }},
    {"lquote", "\\lquote",
     [](R&, const E& e) {
         // Both single quotes come out as the same straight apostrophe, and both double quotes as
         // the straight double quote, so opening and closing forms are not told apart.
         EXPECT_EQ(e.text(), "'");
     }},
    {"rquote", "\\rquote",
     [](R&, const E& e) {
         EXPECT_EQ(e.text(), "'");
     }},
    {"ldblquote", "\\ldblquote",
     [](R&, const E& e) {
         EXPECT_EQ(e.text(), "\"");
     }},
    {"rdblquote", "\\rdblquote",
     [](R&, const E& e) {
         EXPECT_EQ(e.text(), "\"");
     }},
    {"bullet", "\\bullet",
     [](R&, const E& e) {
         // The symbol words deliver UTF-8: E2 80 A2 is U+2022, and the dashes and spaces that
         // follow are U+2013, U+2014, U+2003, U+2002 and U+2001.
         EXPECT_EQ(e.text(), "\xE2\x80\xA2");
     }},
    {"endash", "\\endash",
     [](R&, const E& e) {
         EXPECT_EQ(e.text(), "\xE2\x80\x93");
     }},
    {"emdash", "\\emdash",
     [](R&, const E& e) {
         EXPECT_EQ(e.text(), "\xE2\x80\x94");
     }},
    {"emspace", "\\emspace",
     [](R&, const E& e) {
         EXPECT_EQ(e.text(), "\xE2\x80\x83");
     }},
    {"enspace", "\\enspace",
     [](R&, const E& e) {
         EXPECT_EQ(e.text(), "\xE2\x80\x82");
     }},
    {"qmspace", "\\qmspace",
     [](R&, const E& e) {
         EXPECT_EQ(e.text(), "\xE2\x80\x81");
     }},
    {"margl", "\\margl100",
     [](R& r, const E&) {
         // The four margins use 100 to 103, so two fields swapped by mistake would show.
         EXPECT_EQ(r.documentAttributes.leftMargin, 100);
     }},
    {"margr", "\\margr101",
     [](R& r, const E&) {
         EXPECT_EQ(r.documentAttributes.rightMargin, 101);
     }},
    {"margt", "\\margt102",
     [](R& r, const E&) {
         EXPECT_EQ(r.documentAttributes.topMargin, 102);
     }},
    {"margb", "\\margb103",
     [](R& r, const E&) {
         EXPECT_EQ(r.documentAttributes.bottomMargin, 103);
     }},
    {"paperw", "\\paperw11906",
     [](R& r, const E&) {
         EXPECT_EQ(r.documentAttributes.pageWidth, 11906);
     }},
    {"paperh", "\\paperh16838",
     [](R& r, const E&) {
         EXPECT_EQ(r.documentAttributes.pageHeight, 16838);
     }},
    {"pict", "\\picw5\\pict",
     [](R& r, const E&) {
         EXPECT_TRUE(r.getPictureFlag());
         // \pict starts a picture afresh: the 5 set by the earlier \picw5 is gone, so a size has
         // to come after \pict to count.
         EXPECT_EQ(r.picw, 0);
     }},
    {"picw", "\\picw100",
     [](R& r, const E&) {
         EXPECT_EQ(r.picw, 100);
     }},
    {"pich", "\\pich50",
     [](R& r, const E&) {
         EXPECT_EQ(r.pich, 50);
     }},
    {"pngblip", "\\pngblip",
     [](R& r, const E&) {
         // Picture types are 1 for PNG, 2 for JPEG and 3 for a Macintosh picture; the other
         // picture formats below share -1.
         EXPECT_EQ(r.pictureType, 1);
     }},
    {"jpegblip", "\\jpegblip",
     [](R& r, const E&) {
         EXPECT_EQ(r.pictureType, 2);
     }},
    {"macpict", "\\macpict",
     [](R& r, const E&) {
         EXPECT_EQ(r.pictureType, 3);
     }},
    {"emfblip", "\\emfblip",
     [](R& r, const E&) {
         EXPECT_EQ(r.pictureType, -1);
     }},
    {"pmmetafile", "\\pmmetafile",
     [](R& r, const E&) {
         EXPECT_EQ(r.pictureType, -1);
     }},
    {"wmetafile", "\\wmetafile8",
     [](R& r, const E&) {
         EXPECT_EQ(r.pictureType, -1);
     }},
    {"dibitmap", "\\dibitmap",
     [](R& r, const E&) {
         EXPECT_EQ(r.pictureType, -1);
     }},
    {"wbitmap", "\\wbitmap",
     [](R& r, const E&) {
         EXPECT_EQ(r.pictureType, -1);
     }},
    {"line", "a\\line",
     [](R&, const E& e) {
         // The break is U+2028, a line separator inside the text, so the paragraph goes on and no
         // NewParagraph may appear.
         EXPECT_EQ(e.text(), "a\xE2\x80\xA8");
         EXPECT_FALSE(has(e, "NewParagraph"));
     }},
    {"cell", "a\\cell",
     [](R&, const E& e) {
         EXPECT_EQ(e.text(), "a\t");
     }},
    {"row", "\\page\\row",
     [](R& r, const E& e) {
         // A row end acts like \par: it raises NewParagraph and resets the page break flag.
         EXPECT_TRUE(has(e, "NewParagraph"));
         EXPECT_FALSE(para(r).pageBreak);
     }},
};

INSTANTIATE_TEST_SUITE_P(Table, ControlWords, ::testing::ValuesIn(kWords),
                         [](const ::testing::TestParamInfo<WordCase>& param) {
                             // Spaces are not allowed in GoogleTest names, so "open brace" becomes
                             // "open_brace".
                             std::string name = param.param.word;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

TEST(ControlWordTable, HasExactlyTheSeventyThreeWords) {
    OpenRTFReader reader;
    // Dictionary and test table are held to the same size, so a word added to one without the
    // other fails here.
    EXPECT_EQ(reader.commandDictionary.size(), 73);
    EXPECT_EQ(std::size(kWords), size_t(73));
    EXPECT_TRUE(reader.commandDictionary.contains("\\*\\fldinst"));
    EXPECT_FALSE(reader.commandDictionary.contains("\\B"));
    EXPECT_EQ(reader.skipGroups.size(), 8);
}

struct ValueCase {
    const char* name;
    QByteArray words;
    qint64 bold;
    qint64 scriptLevel;
    qint64 fontSize;
};

void PrintTo(const ValueCase& c, std::ostream* out) {
    *out << c.name;
}

class WordParameters : public ::testing::TestWithParam<ValueCase> {};

TEST_P(WordParameters, ReadTheirNumbers) {
    OpenRTFReader reader;
    reader.parse("{\\rtf1 " + GetParam().words + " }");
    EXPECT_EQ(reader.getCurrentStyle().bold, GetParam().bold != 0);
    EXPECT_EQ(reader.getCurrentStyle().scriptLevel, GetParam().scriptLevel);
    EXPECT_EQ(reader.getCurrentStyle().fontSize, GetParam().fontSize);
}

// \fs21 is 10.5 points and rounds away from zero to 11; -21 gives -11 in the same way. The
// oversized number is first held at 2147483647, whose half, 1073741823.5, becomes 1073741824. \fs
// without a number gives 0, whereas \super without one still raises the level.
const ValueCase kValueCases[] = {
    {"BoldOff", "\\b\\b0", 0, 0, 0},
    {"BoldTwo", "\\b2", 1, 0, 0},
    {"SuperZero", "\\super0", 0, 0, 0},
    {"SizeAlone", "\\fs", 0, 0, 0},
    {"SizeTieAwayFromZero", "\\fs21", 0, 0, 11},
    {"SizeNegativeTie", "\\fs-21", 0, 0, -11},
    {"SizeHuge", "\\fs999999999999999999999999999999", 0, 0, 1073741824},
    {"SuperscriptSurvivesGroups", "\\super{\\b}", 0, 1, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, WordParameters, ::testing::ValuesIn(kValueCases),
                         [](const ::testing::TestParamInfo<ValueCase>& param) { return param.param.name; });

// Built with false, the reader does not apply style definitions: \s1 is defined as centred, yet
// the alignment left by \pard stays.
TEST(ControlWordTable, StyleWordIgnoredWithoutApplyStyles) {
    OpenRTFReader reader(false);
    reader.parse("{\\rtf1 {\\stylesheet{\\s1\\qc Centred;}}\\pard\\s1 x}");
    EXPECT_EQ(reader.getCurrentParagraphAttributes().alignment, RTFUtilities::kNoAlignment);
}

TEST(ControlWordTable, TextWordsInsideAnInstructionJoinIt) {
    RTFReader reader;
    RTFEventRecorder recorder(reader);
    // \tab and \emdash produce text in the body. Inside the instruction they must not, so just the
    // r of the result group is left.
    reader.parse("{\\rtf1 {\\field{\\*\\fldinst X\\tab\\emdash Y}{\\fldrslt r}}}");
    EXPECT_EQ(recorder.text(), "r");
}

} // namespace
