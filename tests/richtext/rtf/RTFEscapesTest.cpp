// Hexadecimal escapes in the body and in font names, through the font's character set, the
// code page and the character-set word of the preamble.
#include "RTFEventRecorder.h"

#include <gtest/gtest.h>

namespace {

struct EscapeCase {
    const char* name;
    QByteArray rtf;
    QByteArray text;
};

void PrintTo(const EscapeCase& c, std::ostream* out) {
    *out << c.name;
}

class Escapes : public ::testing::TestWithParam<EscapeCase> {};

// recorder.text() joins the text of all text and escaped-character events, so a case does not
// depend on how the reader splits its runs.
TEST_P(Escapes, DecodeToUtf8) {
    RTFReader reader;
    RTFEventRecorder recorder(reader);
    reader.parse(GetParam().rtf);
    EXPECT_EQ(recorder.text(), GetParam().text) << recorder.joined().constData();
}

// The same byte shows which rule won: 93 is U+201C in windows-1252, U+00EC in Mac Roman and U+00F4
// in code page 437. A font's own character set comes before the document's, and an unknown code
// page falls back to windows-1252. In a two-byte set, 82 a0 gives U+3042 whether a0 is an escape
// or a plain byte, but 82 at the end or before a control word has no partner and gives U+FFFD.
const EscapeCase kEscapeCases[] = {
    {"AnsiWithoutFontCharset", "{\\rtf1\\ansi{\\fonttbl{\\f0 A;}}\\f0\\'93}", "\xE2\x80\x9C"},
    {"MacWithoutFontCharset", "{\\rtf1\\mac{\\fonttbl{\\f0 A;}}\\f0\\'93}", "\xC3\xAC"},
    {"AnsiCodePage10000", "{\\rtf1\\ansi\\ansicpg10000{\\fonttbl{\\f0 A;}}\\f0\\'93}", "\xC3\xAC"},
    {"PcIsCodePage437", "{\\rtf1\\pc{\\fonttbl{\\f0 A;}}\\f0\\'93}", "\xC3\xB4"},
    {"AnsiCodePage1251", "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 A;}}\\f0\\'cf}", "\xD0\x9F"},
    {"UnknownCodePageFallsBack", "{\\rtf1\\ansi\\ansicpg99999{\\fonttbl{\\f0 A;}}\\f0\\'93}", "\xE2\x80\x9C"},
    {"AnsiCodePage932JoinsPairs", "{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0 A;}}\\f0\\'82\\'a0}",
     "\xE3\x81\x82"},
    {"FontCharsetWins", "{\\rtf1\\mac{\\fonttbl{\\f0\\fcharset204 A;}}\\f0\\'cf}", "\xD0\x9F"},
    {"ShiftJisPairOfEscapes", "{\\rtf1{\\fonttbl{\\f0\\fcharset128 A;}}\\f0\\'82\\'a0}", "\xE3\x81\x82"},
    {"ShiftJisLeadAndPlainByte", "{\\rtf1{\\fonttbl{\\f0\\fcharset128 A;}}\\f0\\'82\xA0x}", "\xE3\x81\x82x"},
    {"LeadByteAtTheEnd", "{\\rtf1{\\fonttbl{\\f0\\fcharset128 A;}}\\f0\\'82}", "\xEF\xBF\xBD"},
    {"LeadByteBeforeControlWord", "{\\rtf1{\\fonttbl{\\f0\\fcharset128 A;}}\\f0\\'82\\b x}", "\xEF\xBF\xBDx"},
    {"MacHebrewIsBlank", "{\\rtf1{\\fonttbl{\\f0\\fcharset83 A;}}\\f0\\'e0}", " "},
    {"UnlistedCharsetIsCodePoint", "{\\rtf1{\\fonttbl{\\f0\\fcharset3 A;}}\\f0\\'e9}", "\xC3\xA9"},
    {"CharsetOneIsWindows1252", "{\\rtf1{\\fonttbl{\\f0\\fcharset1 A;}}\\f0\\'80}", "\xE2\x82\xAC"},
    {"UndecodableByte", "{\\rtf1{\\fonttbl{\\f0\\fcharset0 A;}}\\f0\\'81}", "\xEF\xBF\xBD"},
    {"UnknownFontUsesDocumentRules", "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset204 A;}}\\f9\\'cf}", "\xC3\x8F"},
};

INSTANTIATE_TEST_SUITE_P(Cases, Escapes, ::testing::ValuesIn(kEscapeCases),
                         [](const ::testing::TestParamInfo<EscapeCase>& param) { return param.param.name; });

// Raw bytes of a code page in a plain run read as their escapes would, so that a listener
// gets UTF-8 alone, also where the reader's own characters stand beside them.
class RawBytes : public ::testing::TestWithParam<EscapeCase> {};

// The recorder stores the bytes it is handed unchanged, so the decoding has to be done before the
// reader raises TextSegment.
TEST_P(RawBytes, DecodeLikeTheirEscapes) {
    RTFReader reader;
    RTFEventRecorder recorder(reader);
    reader.parse(GetParam().rtf);
    EXPECT_EQ(recorder.text(), GetParam().text) << recorder.joined().constData();
}

const EscapeCase kRawByteCases[] = {
    {"Windows1252ByDefault", "{\\rtf1\\ansi{\\fonttbl{\\f0 A;}}\\f0 caf\xE9 \x80}", "caf\xC3\xA9 \xE2\x82\xAC"},
    {"AsciiRunUnchanged", "{\\rtf1\\ansi{\\fonttbl{\\f0 A;}}\\f0 plain text}", "plain text"},
    {"CodePage1251", "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 A;}}\\f0 \xCF}", "\xD0\x9F"},
    {"FontCharsetWins", "{\\rtf1\\mac{\\fonttbl{\\f0\\fcharset204 A;}}\\f0 \xCF}", "\xD0\x9F"},
    {"MacDocument", "{\\rtf1\\mac{\\fonttbl{\\f0 A;}}\\f0 \x93}", "\xC3\xAC"},
    {"ShiftJisPairInOneRun", "{\\rtf1{\\fonttbl{\\f0\\fcharset128 A;}}\\f0 \x82\xA0x}", "\xE3\x81\x82x"},
    {"LeadByteEndingTheRun", "{\\rtf1{\\fonttbl{\\f0\\fcharset128 A;}}\\f0 \x82\\b x}", "\xEF\xBF\xBDx"},
    {"UndecodableByte", "{\\rtf1{\\fonttbl{\\f0\\fcharset0 A;}}\\f0 \x81}", "\xEF\xBF\xBD"},
    {"BesideUnicodeAndSymbolWords", "{\\rtf1\\ansi{\\fonttbl{\\f0 A;}}\\f0 \x80\\u8364?\\bullet \x95}",
     "\xE2\x82\xAC\xE2\x82\xAC\xE2\x80\xA2\xE2\x80\xA2"},
    // UTF-8 is no code page of RTF: its two bytes are two windows-1252 characters.
    {"Utf8BytesAreCodePageBytes", "{\\rtf1\\ansi{\\fonttbl{\\f0 A;}}\\f0 \xC3\xA9}", "\xC3\x83\xC2\xA9"},
};

INSTANTIATE_TEST_SUITE_P(Cases, RawBytes, ::testing::ValuesIn(kRawByteCases),
                         [](const ::testing::TestParamInfo<EscapeCase>& param) { return param.param.name; });

// table is what follows \fonttbl, and font is the name, in UTF-8, expected for font 2.
struct FontNameCase {
    const char* name;
    QByteArray table;
    QByteArray font;
};

void PrintTo(const FontNameCase& c, std::ostream* out) {
    *out << c.name;
}

class FontNames : public ::testing::TestWithParam<FontNameCase> {};

TEST_P(FontNames, DecodeInTheFontsCharacterSet) {
    RTFReader reader;
    reader.parse("{\\rtf1{\\fonttbl" + GetParam().table + "}x}");
    // The font is looked up by the number in \f2, not by its place in the table, where it is the
    // first.
    EXPECT_EQ(reader.lookUpFont(2)->font, GetParam().font);
}

const FontNameCase kFontNameCases[] = {
    {"Cyrillic", "{\\f2\\fcharset204 \\'cf\\'e8\\'ea;}", "\xD0\x9F\xD0\xB8\xD0\xBA"},
    {"JapaneseTwoByte", "{\\f2\\fcharset128 \\'82\\'a0;}", "\xE3\x81\x82"},
    {"WithoutCharsetIsCodePoint", "{\\f2 Caf\\'e9;}", "Caf\xC3\xA9"},
    {"UnicodeWordGivesItsCharacterNotItsFallback", "{\\f2 A\\u937 Z;}", "A\xCE\xA9"},
    {"UnicodeWordAfterCountZero", "{\\f2 A\\uc0\\u937 Z;}", "A\xCE\xA9Z"},
    {"UnicodeWordWithEscapedFallback", "{\\f2\\fcharset0 \\u937\\'3f\\'e9;}", "\xCE\xA9\xC3\xA9"},
    {"UnicodeWordsOfASurrogatePair", "{\\f2 \\uc0\\u-10179 \\uc0\\u-8704 ;}", "\xF0\x9F\x98\x80"},
    {"LoneSurrogateHalf", "{\\f2 \\uc0\\u-10179 \\b Z;}", "\xEF\xBF\xBDZ"},
    {"EscapedSeparatorsKeepTheTable", "{\\f2 A\\'3bB\\'7bx\\'7d;}", "A;B{x}"},
};

INSTANTIATE_TEST_SUITE_P(Cases, FontNames, ::testing::ValuesIn(kFontNameCases),
                         [](const ::testing::TestParamInfo<FontNameCase>& param) {
                             return param.param.name;
                         });

} // namespace
