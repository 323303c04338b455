// The events a text raises, in order: the pipeline, groups, skipping, fields and the
// Unicode escapes.
#include "RTFEventRecorder.h"

#include <gtest/gtest.h>

namespace {

// The name becomes part of the gtest test name, so within one table it must be unique and made of
// letters, digits or underscores. The events list is the whole expected sequence from
// StartOfParsing to EndOfParsing.
struct EventCase {
    const char* name;
    QByteArray rtf;
    QList<QByteArray> events;
};

// gtest finds this overload by argument-dependent lookup and uses it when it prints a parameter.
// Without it the row would appear as a dump of the struct's bytes.
void PrintTo(const EventCase& c, std::ostream* out) {
    *out << c.name;
}

// Builds a new reader for each call, so that no table or group state passes from one row to the
// next. The recorder refers to the reader and is declared after it, so it is destroyed first. With
// attributes on, a text event gets a suffix such as " [b]" when its style sets something.
QList<QByteArray> eventsOf(const QByteArray& rtf, bool withAttributes = true) {
    RTFReader reader;
    RTFEventRecorder recorder(reader, withAttributes);
    reader.parse(rtf);
    return recorder.events;
}

class ReaderEvents : public ::testing::TestWithParam<EventCase> {};

// QList equality compares length, order and bytes, so one event too many or out of place fails the
// row.
TEST_P(ReaderEvents, AreRaisedInOrder) {
    EXPECT_EQ(eventsOf(GetParam().rtf), GetParam().events);
}

// Each "\\" in the source is one backslash of the text. An event shows the word, a bar, then the
// parameter with its delimiting space: "\rtf1 " gives "\rtf|1 ". That event is absent where a font
// table follows \rtf. The reader drops the first and last byte, so "Hello" leaves "ell" and the
// outer braces raise no group events; "{\rtf1 x}}}}" therefore shows three GroupEnd for four
// closing braces. A closing brace raises SkippedGroup before GroupEnd even when nothing was
// skipped, and then its text is empty.
const EventCase kEventCases[] = {
    {"Empty", "", {"StartOfParsing", "EndOfParsing"}},
    {"PlainWithBoldRun",
     "{\\rtf1 {\\fonttbl{\\f0 Arial;}} Hello \\b world\\b0\\par}",
     {"StartOfParsing", "TextSegment( Hello )", "TextSegment(world) [b]", "NewParagraph", "EndOfParsing"}},
    {"BoldGroup",
     "{\\rtf1 {\\fonttbl{\\f0 Arial;}} Hello {\\b world}\\par}",
     {"StartOfParsing", "TextSegment( Hello )", "GroupStart", "TextSegment(world) [b]", "SkippedGroup()",
      "GroupEnd", "NewParagraph", "EndOfParsing"}},
    {"WithoutBracesLosesFirstAndLastByte", "Hello", {"StartOfParsing", "TextSegment(ell)", "EndOfParsing"}},
    {"NoHeaderTable",
     "{\\rtf1 Hello}",
     {"StartOfParsing", "CommandSegment(\\rtf|1 )", "TextSegment(Hello)", "EndOfParsing"}},
    {"LineBreakIsNullWord",
     "{\\rtf1 a\nb}",
     {"StartOfParsing", "CommandSegment(\\rtf|1 )", "TextSegment(a)", "CommandSegment(\\null| )",
      "TextSegment(b)", "EndOfParsing"}},
    {"BackslashAtLineEndIsParagraph",
     "{\\rtf1 a\\\nb}",
     {"StartOfParsing", "CommandSegment(\\rtf|1 )", "TextSegment(a)", "NewParagraph", "TextSegment(b)",
      "EndOfParsing"}},
    {"IgnorableGroupRemoved",
     "{\\rtf1 a{\\*\\anything text}b}",
     {"StartOfParsing", "CommandSegment(\\rtf|1 )", "TextSegment(ab)", "EndOfParsing"}},
    {"NestedHeaderSkipped",
     "{\\rtf1 {x{\\header text}}{y}}",
     {"StartOfParsing", "CommandSegment(\\rtf|1 )", "GroupStart", "TextSegment(x)", "GroupStart",
      "SkippedGroup(\\header text})", "GroupEnd", "SkippedGroup()", "GroupEnd", "GroupStart",
      "TextSegment(y)", "SkippedGroup()", "GroupEnd", "EndOfParsing"}},
    {"ParagraphAndEscapeStillActInSkippedGroup",
     "{\\rtf1 {x{\\header a\\par\\'e9}}}",
     {"StartOfParsing", "CommandSegment(\\rtf|1 )", "GroupStart", "TextSegment(x)", "GroupStart",
      "NewParagraph", "EscapedCharacter(\xC3\xA9)", "SkippedGroup(\\header a\\par\\'e9})", "GroupEnd",
      "SkippedGroup()", "GroupEnd", "EndOfParsing"}},
    {"TopLevelHeaderRemovedWhole",
     "{\\rtf1 {\\header top}body}",
     {"StartOfParsing", "CommandSegment(\\rtf|1 )", "TextSegment(body)", "EndOfParsing"}},
    {"InfoGroupIsOneEvent",
     "{\\rtf1 {\\info{\\title T}}body}",
     {"StartOfParsing", "InfoGroupSegment({\\info{\\title T}})", "CommandSegment(\\rtf|1 )",
      "TextSegment(body)", "EndOfParsing"}},
    {"UnmatchedClosingBraces",
     "{\\rtf1 x}}}}",
     {"StartOfParsing", "CommandSegment(\\rtf|1 )", "TextSegment(x)", "SkippedGroup()", "GroupEnd",
      "SkippedGroup()", "GroupEnd", "SkippedGroup()", "GroupEnd", "EndOfParsing"}},
    {"SymbolEventsCarryNoText",
     "{\\rtf1 a\\~b\\_c\\-d}",
     {"StartOfParsing", "CommandSegment(\\rtf|1 )", "TextSegment(a)", "NonbreakingSpace", "TextSegment(b)",
      "NonbreakingHyphen", "TextSegment(c)", "HyphenationPoint", "TextSegment(d)", "EndOfParsing"}},
    {"EscapedBackslashAndBraces",
     "{\\rtf1 \\\\\\{\\}}",
     {"StartOfParsing", "CommandSegment(\\rtf|1 )", "EscapedCharacter(\\)", "EscapedCharacter({)",
      "EscapedCharacter(})", "EndOfParsing"}},
    {"UnknownBackslashPairIsText",
     "{\\rtf1 a\\:b}",
     {"StartOfParsing", "CommandSegment(\\rtf|1 )", "TextSegment(a\\:b)", "EndOfParsing"}},
    {"CapitalWordIsNoTableWord",
     "{\\rtf1 \\B x}",
     {"StartOfParsing", "CommandSegment(\\rtf|1 )", "CommandSegment(\\B| )", "TextSegment(x)",
      "EndOfParsing"}},
    {"ByteOrderMarkDropped",
     "\xEF\xBB\xBF{\\rtf1 {\\fonttbl{\\f0 Arial;}}\\f0 x}",
     {"StartOfParsing", "TextSegment(x) [font=Arial]", "EndOfParsing"}},
};

// The lambda supplies the last part of the test name, so the first row runs as
// Cases/ReaderEvents.AreRaisedInOrder/Empty.
INSTANTIATE_TEST_SUITE_P(Cases, ReaderEvents, ::testing::ValuesIn(kEventCases),
                         [](const ::testing::TestParamInfo<EventCase>& param) { return param.param.name; });

// This is a plain TEST under the name of the fixture above. The two do not clash because the table
// rows are registered as "Cases/ReaderEvents"; a filter of "ReaderEvents.*" therefore selects the
// plain tests and not the rows.
TEST(ReaderEvents, EndOfParsingCarriesTheDefaultPage) {
    RTFReader reader;
    RTFEventRecorder recorder(reader);
    reader.parse("");
    // Sizes are in twips, 1440 to the inch: 8.5 x 1440 = 12240 and 11 x 1440 = 15840. An empty
    // text sets no page words, so these are the values the reader starts with.
    EXPECT_EQ(recorder.document.pageWidth, 12240);
    EXPECT_EQ(recorder.document.pageHeight, 15840);
    EXPECT_EQ(recorder.document.leftMargin, 1440);
    EXPECT_EQ(recorder.document.rightMargin, 1440);
    EXPECT_EQ(recorder.document.topMargin, 1440);
    EXPECT_EQ(recorder.document.bottomMargin, 1440);
}

// No recorder is attached, so the callbacks stay unset while the text passes through a group, a
// hex escape, a Unicode escape, a picture and a paragraph end. A stack level of 0 afterwards shows
// that each opened group was closed again.
TEST(ReaderEvents, NoListenerNoFailure) {
    RTFReader reader;
    reader.parse("{\\rtf1 {\\fonttbl{\\f0 Arial;}} Hello {\\b world}\\'e9\\u8226?{\\pict\\pngblip 00}\\par}");
    EXPECT_EQ(reader.getStackLevel(), 0);
}

// Fields: the instruction is collected, never shown; a HYPERLINK lands on the result.
struct FieldCase {
    const char* name;
    QByteArray rtf;
    // Holds just what is left after the filter in GiveTheLinkTarget, not the full sequence as in
    // EventCase.
    QList<QByteArray> events;
};

void PrintTo(const FieldCase& c, std::ostream* out) {
    *out << c.name;
}

class Fields : public ::testing::TestWithParam<FieldCase> {};

TEST_P(Fields, GiveTheLinkTarget) {
    QList<QByteArray> events = eventsOf(GetParam().rtf);
    // Removes the framing that the rows above already pin down, so that a row shows only what the
    // field itself gives. "Group" as a prefix covers both GroupStart and GroupEnd. The \fldrslt
    // command is kept on purpose, as it marks where the result begins.
    events.removeIf([](const QByteArray& e) {
        return e.startsWith("Group") || e.startsWith("SkippedGroup") || e == "StartOfParsing" ||
               e == "EndOfParsing" || e.startsWith("CommandSegment(\\rtf");
    });
    EXPECT_EQ(events, GetParam().events);
}

// "\\\\o" in the source is an escaped backslash in the text, so the collected instruction reads \o
// "tip". The target ends at its closing quote, or at the space when it has no quotes, which keeps
// the tip out of it. After \l the quoted bookmark is itself the target. Escapes and words that
// stand for text, such as \tab, are put into the instruction as characters: "a\tab b" gives a, a
// tab and b. Text after the field, such as "after", carries no link.
const FieldCase kFieldCases[] = {
    {"QuotedTarget",
     "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"page2\"}{\\fldrslt more}}after}",
     {"CommandSegment(\\fldrslt| )", "TextSegment(more) [link=page2]", "TextSegment(after)"}},
    {"SmallLettersMakeNoLink",
     "{\\rtf1 {\\field{\\*\\fldinst hyperlink \"page2\"}{\\fldrslt more}}}",
     {"CommandSegment(\\fldrslt| )", "TextSegment(more)"}},
    {"TipSwitchIsNotPartOfTarget",
     "{\\rtf1 {\\field{\\*\\fldinst{HYPERLINK \"http://x/\" \\\\o \"tip\"}}{\\fldrslt go}}}",
     {"CommandSegment(\\fldrslt| )", "TextSegment(go) [link=http://x/]"}},
    {"BookmarkSwitch",
     "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \\\\l \"bm\"}{\\fldrslt go}}}",
     {"CommandSegment(\\fldrslt| )", "TextSegment(go) [link=bm]"}},
    {"UnquotedTarget",
     "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK http://x/ \\\\o \"tip\"}{\\fldrslt go}}}",
     {"CommandSegment(\\fldrslt| )", "TextSegment(go) [link=http://x/]"}},
    {"EscapesJoinTheInstruction",
     "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"http://x/\\'e9\\{\"}{\\fldrslt go}}}",
     {"CommandSegment(\\fldrslt| )", "TextSegment(go) [link=http://x/\xC3\xA9{]"}},
    {"TextWordsJoinTheInstruction",
     "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"a\\tab b\"}{\\fldrslt go}}}",
     {"CommandSegment(\\fldrslt| )", "TextSegment(go) [link=a\tb]"}},
    {"InstructionWithoutResult", "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"a\"}}x}", {"TextSegment(x)"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, Fields, ::testing::ValuesIn(kFieldCases),
                         [](const ::testing::TestParamInfo<FieldCase>& param) { return param.param.name; });

TEST(Fields, LinkEndsWithTheFieldGroup) {
    const QList<QByteArray> events =
        eventsOf("{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"u\"}{\\fldrslt in}}out}");
    EXPECT_TRUE(events.contains("TextSegment(in) [link=u]"));
    // The match is on the exact event. If the link outlived the field group, the event would read
    // "TextSegment(out) [link=u]" and this would fail.
    EXPECT_TRUE(events.contains("TextSegment(out)"));
}

// Unicode escapes and the fallback characters after them.
struct UnicodeCase {
    const char* name;
    // Goes between a font table and the closing brace that the test adds. The reader drops the
    // last byte of a text, so that added brace is lost and not the end of the body.
    QByteArray body;
    // The joined text of the whole parse, in UTF-8.
    QByteArray text;
};

void PrintTo(const UnicodeCase& c, std::ostream* out) {
    *out << c.name;
}

class UnicodeEscapes : public ::testing::TestWithParam<UnicodeCase> {};

TEST_P(UnicodeEscapes, GiveTheirCharacters) {
    RTFReader reader;
    RTFEventRecorder recorder(reader);
    reader.parse("{\\rtf1 {\\fonttbl{\\f0 Arial;}}" + GetParam().body + "}");
    EXPECT_EQ(recorder.text(), GetParam().text);
}

const UnicodeCase kUnicodeCases[] = {
    {"NegativeValueSkipsFallback", "\\u-3913?", "\xEF\x82\xB7"},
    {"HexFallbackSkipped", "\\u8226\\'95", "\xE2\x80\xA2"},
    {"NoSkipAfterUc0", "\\uc0\\u8226\\'95", "\xE2\x80\xA2\xE2\x80\xA2"},
    {"SkipCountTwo", "\\uc2\\u937 ab c", "\xCE\xA9 c"},
    {"ControlSymbolCountsTwoBytes", "\\u937\\~x", "\xCE\xA9x"},
    {"SkipCountLastsToGroupEnd", "{\\uc0\\u65 b}\\u66 c",
     "Ab"
     "B"},
    {"SurrogatePairJoins", "\\uc1\\u-10179?\\u-8704?", "\xF0\x9F\x98\x80"},
    {"LoneHighHalf", "\\u-10179?x", "\xEF\xBF\xBDx"},
    {"LoneLowHalf", "\\u-8704?x", "\xEF\xBF\xBDx"},
    {"StillNegativeAfterAdding", "\\u-70000?x", "\xEF\xBF\xBDx"},
    {"SaturatedLargeValue", "\\u99999999999?x", "\xEF\xBF\xBDx"},
    {"SkipPastTheEnd", "\\uc3\\u65 x", "A"},
    {"CapitalUIsUnicodeToo", "\\U66?", "B"},
};

INSTANTIATE_TEST_SUITE_P(Cases, UnicodeEscapes, ::testing::ValuesIn(kUnicodeCases),
                         [](const ::testing::TestParamInfo<UnicodeCase>& param) { return param.param.name; });

// A text written the way a word processor writes it: generator, skip count, formatting,
// alignments, a tab, escapes and A4 paper.
TEST(ReaderDocuments, WordProcessorStyle) {
    const QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\n"
        "{\\colortbl ;\\red255\\green0\\blue0;}\n"
        "{\\*\\generator Writer 5.0;}\\viewkind4\\uc1\\paperw11906\\paperh16838\\margl1134\\margr1134"
        "\\margt1134\\margb1134\n"
        "\\pard\\qc\\f0\\fs28 {\\b bold} {\\i italic} {\\cf1 red}\\par\n"
        "\\pard\\qr a\\tab b \\'e9\\u937\\'3f\\par\n}";
    RTFReader reader;
    RTFEventRecorder recorder(reader, true);
    QList<qint64> alignments;
    // Set after the recorder is built, so that it takes the place of the recorder's own handler;
    // the events then hold no NewParagraph. The alignment is read at \par, before the next \pard
    // can change it.
    reader.NewParagraph = [&] {
        alignments.append(reader.getCurrentParagraphAttributes().alignment);
    };
    reader.parse(rtf);
    EXPECT_TRUE(recorder.events.contains("TextSegment(bold) [b size14 font=Arial]"));
    EXPECT_TRUE(recorder.events.contains("TextSegment(italic) [i size14 font=Arial]"));
    // No "b" or "i" appears here, which shows that the formatting of the two groups before has
    // ended.
    EXPECT_TRUE(recorder.events.contains("TextSegment(red) [size14 font=Arial color=255,0,0]"));
    EXPECT_EQ(recorder.text(), "bold italic reda\tb \xC3\xA9\xCE\xA9");
    EXPECT_EQ(alignments, (QList<qint64>{1, 2}));
    EXPECT_EQ(recorder.document.pageWidth, 11906);
    EXPECT_EQ(recorder.document.pageHeight, 16838);
    EXPECT_EQ(recorder.document.leftMargin, 1134);
    EXPECT_EQ(recorder.document.bottomMargin, 1134);
}

// A converter-style text: no style sheet, the header ends after the font table.
TEST(ReaderDocuments, ConverterStyle) {
    RTFReader reader;
    RTFEventRecorder recorder(reader, true);
    // Starts at a value the text cannot give, so a handler that is never called fails the check
    // below.
    double afterSpace = -1;
    reader.NewParagraph = [&] {
        afterSpace = reader.getCurrentParagraphAttributes().afterspace;
    };
    reader.parse(
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}}{\\pard \\ql \\f0 \\sa180 {\\b bold} {\\i it} \\emdash "
        "na\\u239?ve\\par}}");
    // The record keeps the number of \sa180 as written, in twips.
    EXPECT_EQ(afterSpace, 180.0);
    EXPECT_TRUE(recorder.events.contains("TextSegment(bold) [b font=Times]"));
    EXPECT_TRUE(recorder.events.contains("TextSegment(it) [i font=Times]"));
    EXPECT_EQ(recorder.text(), "bold it \xE2\x80\x94na\xC3\xAFve");
}

// A minimal editor's text, and the words such texts carry that the reader passes on.
TEST(ReaderDocuments, MinimalEditorStyle) {
    RTFReader reader;
    RTFEventRecorder recorder(reader, true);
    double lineSpacing = -1;
    reader.NewParagraph = [&] {
        lineSpacing = reader.getCurrentParagraphAttributes().lineSpacing;
    };
    reader.parse(
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}"
        "{\\*\\generator Editor 1.0}\\viewkind4\\uc1 \\pard\\sa200\\sl276\\slmult1\\f0\\fs22\\lang9 Hello "
        "\\b bold\\b0\\par}");
    EXPECT_EQ(lineSpacing, 276.0);
    EXPECT_TRUE(recorder.events.contains("TextSegment(Hello ) [size11 font=Arial]"));
    EXPECT_TRUE(recorder.events.contains("TextSegment(bold) [b size11 font=Arial]"));
    // The space that ends a word is reported with the parameter. "\lang9 " has one and "\slmult1"
    // is followed directly by a backslash, hence "9 " here and "1" below.
    EXPECT_TRUE(recorder.events.contains("CommandSegment(\\lang|9 )"));
    EXPECT_TRUE(recorder.events.contains("CommandSegment(\\slmult|1)"));
}

// Words of common texts the reader has no handler for: passed on, text kept.
TEST(ReaderDocuments, UnhandledWordsPassOn) {
    const QList<QByteArray> events =
        eventsOf("{\\rtf1 \\trowd\\intbl a\\cell\\row {\\listtext\\'b7\\tab}x\\line y}");
    for (const char* word : {"\\trowd", "\\intbl", "\\listtext"}) {
        EXPECT_TRUE(std::any_of(events.begin(), events.end(), [&](const QByteArray& e) {
            // The bar closes the word, so a longer word that begins with the same letters does not
            // match.
            return e.startsWith("CommandSegment(" + QByteArray(word) + "|");
        })) << word;
    }
    EXPECT_TRUE(events.contains("TextSegment(y)"));
}

TEST(ReaderLifecycle, StateOfOneParseDoesNotLeakIntoTheNext) {
    RTFReader reader;
    RTFEventRecorder recorder(reader);
    reader.parse("{\\rtf1 {\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}x}");
    reader.parse("{\\rtf1 y}");
    // The second text has neither table. The lookup still returns a record, with an empty name,
    // and colour 1 falls back to black; values from the first text would show as Arial and red.
    EXPECT_EQ(reader.lookUpFont(0)->font, "");
    EXPECT_EQ(reader.lookUpColor(1), RTFUtilities::kBlack);
    // A "{" that ended the last parse is no reason to skip the first word of the next.
    reader.parse("{\\rtf1 {}");
    // The outer braces are dropped, so the reader sees "\*\x z" with no "{" before it. The parse
    // just before was left with "\rtf1 {" and so ended on an opening brace.
    reader.parse("{\\*\\x z}");
    // The recorder has gathered the events of all four parses, but only the last text contains \x.
    EXPECT_TRUE(recorder.events.contains("CommandSegment(\\*\\x| )"));
}

} // namespace
