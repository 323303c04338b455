// Input made to hurt: each ends with the events the rules give, without a crash and
// without work or memory out of proportion to its size.
#include "OpenRTFReader.h"
#include "RTFEventRecorder.h"

#include <gtest/gtest.h>

namespace {

struct Counts {
    qint64 groupStarts = 0;
    qint64 groupEnds = 0;
    qint64 texts = 0;
    qint64 commands = 0;
    QByteArray text;
};

// Sets four callbacks and leaves the reader's others alone. They refer to the local counts, so the
// reader must be given new ones before it parses again.
Counts countEvents(RTFReader& reader, const QByteArray& rtf) {
    Counts counts;
    reader.GroupStart = [&] {
        ++counts.groupStarts;
    };
    reader.GroupEnd = [&] {
        ++counts.groupEnds;
    };
    reader.TextSegment = [&](const QByteArray& text) {
        ++counts.texts;
        // Collecting stops once 100000 bytes are reached, which bounds the test's own memory use;
        // the counters go on.
        if (counts.text.size() < 100000)
            counts.text += text;
    };
    reader.CommandSegment = [&](const QByteArray&, const QByteArray&) {
        ++counts.commands;
    };
    reader.parse(rtf);
    return counts;
}

TEST(HostileInput, AMillionNestedGroups) {
    OpenRTFReader reader;
    const QByteArray rtf = "{\\rtf1 " + QByteArray(1000000, '{') + "\\b x" + QByteArray(1000000, '}') + "y}";
    const Counts counts = countEvents(reader, rtf);
    // The outermost pair of braces raises no group event, so a million and one opening braces give
    // a million starts.
    EXPECT_EQ(counts.groupStarts, 1000000);
    EXPECT_EQ(counts.groupEnds, 1000000);
    EXPECT_EQ(reader.getStackLevel(), 0);
    // Only a thousand copies were ever held, and the outer level is plain again.
    EXPECT_EQ(reader.styleAttributes.size(), 1u);
    EXPECT_FALSE(reader.getCurrentStyle().bold);
}

TEST(HostileInput, FormattingPastTheDepthLimitLastsToLevelOneThousand) {
    OpenRTFReader reader;
    RTFEventRecorder recorder(reader, true);
    // After 999 braces the next two open levels 1000 and 1001. No separate copy is held past 1000,
    // so the \b set at 1001 lands on level 1000 and a is bold; closing that level brings back 999,
    // and b is plain.
    const QByteArray rtf = "{\\rtf1 " + QByteArray(999, '{') + "{{\\b}a}b}c" + QByteArray(999, '}') + "d}";
    reader.parse(rtf);
    EXPECT_TRUE(recorder.events.contains("TextSegment(a) [b]"));
    EXPECT_TRUE(recorder.events.contains("TextSegment(b)"));
    EXPECT_TRUE(recorder.events.contains("TextSegment(d)"));
}

TEST(HostileInput, HugeSkipCountWithManyUnicodeWords) {
    RTFReader reader;
    // The skip count far exceeds the text, so the work has to follow what is left to read and not
    // the number.
    QByteArray rtf = "{\\rtf1 \\uc2000000000";
    for (int i = 0; i < 10000; ++i)
        rtf += "\\u65 ";
    rtf += "}";
    const Counts counts = countEvents(reader, rtf);
    // The first escape's fallbacks swallow the rest of the text.
    EXPECT_EQ(counts.text, "A");
}

TEST(HostileInput, ThirtyDigitNumbers) {
    OpenRTFReader reader;
    const QByteArray n = "123456789012345678901234567890";
    const Counts counts =
        countEvents(reader, "{\\rtf1 {\\colortbl;\\red" + n + "\\green" + n + "\\blue" + n + ";}\\fs" + n +
                                "\\paperw" + n + "\\margl-" + n + "\\cf" + n + " \\u" + n + " x}");
    // Numbers too long for 32 bits stop at the nearest limit instead of wrapping, and colour parts
    // stop at 255.
    EXPECT_EQ(reader.documentAttributes.pageWidth, 2147483647);
    EXPECT_EQ(reader.documentAttributes.leftMargin, -2147483648LL);
    EXPECT_EQ(reader.lookUpColor(1), RTFUtilities::makeColor(255, 255, 255));
    EXPECT_EQ(counts.text, "\xEF\xBF\xBD"); // \u out of range; its fallback "x" skipped
}

TEST(HostileInput, FieldInstructionsWithoutResult) {
    RTFReader reader;
    QByteArray rtf = "{\\rtf1 ";
    for (int i = 0; i < 100000; ++i)
        rtf += "{\\field{\\*\\fldinst HYPERLINK \"u\"}}";
    rtf += "end}";
    const Counts counts = countEvents(reader, rtf);
    EXPECT_EQ(counts.text, "end");
    // Each field opens two groups, its own and the instruction's. With no result group to use it,
    // the link must not remain in the style at the end.
    EXPECT_EQ(counts.groupStarts, 200000);
    EXPECT_TRUE(reader.getCurrentStyle().hyperlink.isEmpty());
}

TEST(HostileInput, SymbolFieldsByTheThousand) {
    RTFReader reader;
    QByteArray rtf = "{\\rtf1 {\\fonttbl{\\f0 A;}}";
    // The doubled backslash in the RTF keeps \f and \s as switches of the instruction instead of
    // control words. Code 65 gives one A per field, although the result group is empty.
    for (int i = 0; i < 20000; ++i)
        rtf += "{\\field{\\*\\fldinst SYMBOL 65 \\\\f \"Symbol\" \\\\s 10}{\\fldrslt }}";
    rtf += "}";
    RTFEventRecorder recorder(reader);
    reader.parse(rtf);
    EXPECT_EQ(recorder.text().count('A'), 20000);
}

TEST(HostileInput, SelfReferencingStyleManyTimes) {
    RTFReader reader(true);
    QByteArray definition;
    // Style 1 names itself 10000 times in its own definition and is then applied 10000 times;
    // following the inner references would mean 100 million steps or endless recursion.
    for (int i = 0; i < 10000; ++i)
        definition += "\\s1\\b ";
    QByteArray rtf = "{\\rtf1 {\\stylesheet{\\s1 " + definition + "Loop;}}";
    for (int i = 0; i < 10000; ++i)
        rtf += "\\s1 ";
    rtf += "x}";
    const Counts counts = countEvents(reader, rtf);
    EXPECT_EQ(counts.text, "x");
    EXPECT_TRUE(reader.getCurrentStyle().bold);
}

TEST(HostileInput, OneControlWordRepeated) {
    RTFReader reader;
    QByteArray rtf = "{\\rtf1 ";
    // With no space between the words, each backslash has to end the word before it.
    for (int i = 0; i < 200000; ++i)
        rtf += "\\zz";
    rtf += " x}";
    const Counts counts = countEvents(reader, rtf);
    EXPECT_EQ(counts.commands, 200001); // and "\\rtf1"
    EXPECT_EQ(counts.text, "x");
}

TEST(HostileInput, ManyIgnorableAndTopLevelGroups) {
    RTFReader reader;
    QByteArray rtf = "{\\rtf1 ";
    for (int i = 0; i < 50000; ++i)
        rtf += "{\\*\\datastore 0102}{\\info{\\title t}}{\\header h}";
    rtf += "x}";
    int infos = 0;
    // This can be set ahead of countEvents, which does not touch it. The nested \title must not
    // add a second event for its \info group.
    reader.InfoGroupSegment = [&](const QByteArray&) {
        ++infos;
    };
    const Counts counts = countEvents(reader, rtf);
    EXPECT_EQ(infos, 50000);
    EXPECT_EQ(counts.text, "x");
}

struct OddCase {
    const char* name;
    QByteArray rtf;
    QByteArray text;
};

void PrintTo(const OddCase& c, std::ostream* out) {
    *out << c.name;
}

class OddInput : public ::testing::TestWithParam<OddCase> {};

TEST_P(OddInput, ReadsAsFarAsTheRulesGo) {
    RTFReader reader;
    RTFEventRecorder recorder(reader);
    reader.parse(GetParam().rtf);
    EXPECT_EQ(recorder.text(), GetParam().text) << recorder.joined().constData();
}

// The reader drops the first and last character as if they were the document's braces, so "\bin3
// abc" loses its backslash and its c. In the case past the end, binary bytes appear as hex: a, b
// and } are 61 62 7d, less the last digit. The NUL case passes its length of 12 because a plain C
// string would end at the first NUL.
const OddCase kOddCases[] = {
    {"OnlyOpenBraces", "{{{{", ""},
    {"OnlyCloseBraces", "}}}}", ""},
    {"NulBytes", QByteArray("{\\rtf1 a\0b\0}", 12), "ab"},
    {"BinAtTheStart", "\\bin3 abc", "bin3 ab"},
    {"BinPastTheEnd", "{\\rtf1 x \\bin99 ab}", "x 61627"},
    {"LeadByteAtTheVeryEnd", "{\\rtf1{\\fonttbl{\\f0\\fcharset136 A;}}\\f0\\'a4}", "\xEF\xBF\xBD"},
    {"UnknownCharsetAndCodePage", "{\\rtf1\\ansicpg77777{\\fonttbl{\\f0\\fcharset250 A;}}\\f0\\'e9}",
     "\xC3\xA9"},
    {"EmptyStyleEntries", "{\\rtf1{\\stylesheet{;}{\\s3;}{\\s4 ;}}\\s3 x}", "x"},
    {"UnclosedIgnorableGroup", "{\\rtf1 a{\\*\\x b}", "ab"},
    {"BackslashAtTheEnd", "{\\rtf1 a\\", "a"},
    {"HexEscapeCutShort", "{\\rtf1 a\\'4}", "a\\'4"},
};

INSTANTIATE_TEST_SUITE_P(Cases, OddInput, ::testing::ValuesIn(kOddCases),
                         [](const ::testing::TestParamInfo<OddCase>& param) { return param.param.name; });

} // namespace

namespace {

// A skipped group still open when one text ends goes on in the next text on the same
// reader: its collected text must not refer into the first text's bytes.
TEST(HostileInput, SkippedGroupOpenAtTheEndOfOneText) {
    RTFReader reader;
    {
        QByteArray first = "{\\rtf1 {x{\\header h";
        reader.parse(first);
        // Overwrites the bytes before they are freed, so a collected text still pointing into them
        // could not show the header intact.
        first.fill('#');
    }
    RTFEventRecorder recorder(reader);
    // The extra braces close the groups that the first text left open, which is what finally
    // raises the SkippedGroup event.
    reader.parse("{\\rtf1 y}}}}");
    ASSERT_FALSE(recorder.events.isEmpty());
    EXPECT_TRUE(std::any_of(recorder.events.begin(), recorder.events.end(), [](const QByteArray& e) {
        return e.startsWith("SkippedGroup(\\header ");
    })) << recorder.joined().constData();
}

} // namespace
