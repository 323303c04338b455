/*
 * Exercises the helpers shared by RTF reading and writing: decoding bytes by character set,
 * hexadecimal data, number parsing, pictures, colours and twips. The character set test runs once
 * per table row, maps the \fcharset number to an encoding and asks a decoder whether the first
 * byte needs a second before decoding one or both. The later tests check conversions in both
 * directions where there are two, and pin down what happens on malformed, empty or oversized
 * input.
 */
#include "richtext/rtf/RTFUtilities.h"
#include "richtext/rtf/RTFTextDecoder.h"

#include "core/RuntimeException.h"

#include <gtest/gtest.h>

namespace {

using namespace RTFUtilities;

// Every character set the reader maps, decoding a byte or a pair it is known by.
struct CharsetCase {
    qint64 charset;
    QByteArray bytes; // one byte, or a lead and trail byte
    QByteArray utf8;
};

void PrintTo(const CharsetCase& c, std::ostream* out) {
    *out << "fcharset" << c.charset;
}

class CharacterSets : public ::testing::TestWithParam<CharsetCase> {};

// The length of the row's byte string decides which path is checked: two bytes must begin with a
// lead byte, and a single byte must not be one.
TEST_P(CharacterSets, DecodeTheirBytes) {
    RTFTextDecoder decoder;
    const RTFEncoding encoding = characterSetToEncoding(GetParam().charset);
    const QByteArray& bytes = GetParam().bytes;
    // Without uchar, a byte such as 0x82 would turn negative where char is signed.
    const int lead = uchar(bytes[0]);
    if (bytes.size() == 2) {
        EXPECT_TRUE(decoder.isLeadByte(encoding, lead));
        EXPECT_EQ(decoder.decode(encoding, lead, uchar(bytes[1])), GetParam().utf8);
    } else {
        EXPECT_FALSE(decoder.isLeadByte(encoding, lead));
        EXPECT_EQ(decoder.decode(encoding, lead), GetParam().utf8);
    }
}

// Expected texts are UTF-8. A few bytes are repeated to tell encodings apart: 0x93 is a curly
// quote under 1 but an accented i under 77. Where an encoding is not available the result is a
// blank, not an empty text or an error.
const CharsetCase kCharsets[] = {
    {0, "\x80", "\xE2\x82\xAC"},       // windows-1252
    {1, "\x93", "\xE2\x80\x9C"},       // the system default, read as windows-1252
    {2, "\xE9", "\xC3\xA9"},           // windows-1252
    {77, "\x93", "\xC3\xAC"},          // Mac Roman
    {78, "\x82\xA0", "\xE3\x81\x82"},  // Shift_JIS as cp932
    {79, "\xB0\xA1", "\xEA\xB0\x80"},  // Mac Korean as CP949
    {80, "\xC4\xE3", "\xE4\xBD\xA0"},  // Mac Chinese as GBK
    {81, "\xA4\x40", "\xE4\xB8\x80"},  // Big5 as cp950
    {82, "\x88\x61", "\xEA\xB0\x80"},  // Johab
    {83, "\xE0", " "},                 // Mac Hebrew: not available
    {84, "\xE0", " "},                 // Mac Arabic
    {85, "\xE0", " "},                 // Mac Greek
    {86, "\xE0", " "},                 // Mac Turkish
    {87, "\xA1", "\xE0\xB8\x81"},      // Mac Thai as windows-874
    {88, "\x81", "\xC4\x80"},          // Mac Central European
    {89, "\x80", "\xD0\x90"},          // Mac Cyrillic
    {128, "\x82\xA0", "\xE3\x81\x82"}, // Shift_JIS as cp932
    {129, "\xB0\xA1", "\xEA\xB0\x80"}, // CP949
    {130, "\x88\x61", "\xEA\xB0\x80"}, // Johab
    {134, "\xC4\xE3", "\xE4\xBD\xA0"}, // GB2312 as GBK
    {136, "\xA4\x40", "\xE4\xB8\x80"}, // Big5 as cp950
    {161, "\xC1", "\xCE\x91"},         // windows-1253
    {162, "\xD0", "\xC4\x9E"},         // windows-1254
    {163, "\xD0", "\xC4\x90"},         // windows-1258
    {177, "\xE0", "\xD7\x90"},         // windows-1255
    {178, "\xC7", "\xD8\xA7"},         // windows-1256
    {179, "\xC7", "\xD8\xA7"},
    {180, "\xC7", "\xD8\xA7"},
    {181, "\xE0", "\xD7\x90"},
    {186, "\xC0", "\xC4\x84"},     // windows-1257
    {204, "\xCF", "\xD0\x9F"},     // windows-1251
    {222, "\xA1", "\xE0\xB8\x81"}, // windows-874
    {238, "\xE9", "\xC3\xA9"},     // windows-1250
    {254, "\x82", "\xC3\xA9"},     // cp437
    {255, "\x9B", "\xC3\xB8"},     // cp850
    {3, "\xE9", "\xC3\xA9"},       // unlisted: the code point
    {187, "\xE9", "\xC3\xA9"},
};

INSTANTIATE_TEST_SUITE_P(Table, CharacterSets, ::testing::ValuesIn(kCharsets),
                         [](const ::testing::TestParamInfo<CharsetCase>& param) {
                             // Each number may appear in the table only once, since GoogleTest
                             // rejects duplicate test names.
                             return "fcharset" + std::to_string(param.param.charset);
                         });

TEST(CharacterSets, ConvertEncodingOfTheModule) {
    EXPECT_EQ(convertEncoding(0xE9, 238), "\xC3\xA9");
    EXPECT_EQ(convertEncoding(0xE9, 84), " ");
}

struct EscapedTextCase {
    QByteArray text;
    qint64 charset;
    QByteArray decoded;
};

// Under character set 128, 0x82 is a lead byte, so two escapes join into one character. Under 0
// each escape stands alone. A missing or invalid digit does not fail: \'4 gives the value 4 and
// \'zz a zero byte, which is why that expected text carries its length.
TEST(EscapedCharacters, AreDecodedOneByOneOrAsPairs) {
    const EscapedTextCase cases[] = {
        {"Caf\\'e9", 0, "Caf\xC3\xA9"},          {"plain", 0, "plain"}, {"\\'41\\'42", 0, "AB"},
        {"\\'e9x\\'e9", 0, "\xC3\xA9x\xC3\xA9"}, {"a\\'4", 0, "a\x04"}, {"a\\'zz", 0, QByteArray("a\0", 2)},
        {"\\'82\\'a0", 128, "\xE3\x81\x82"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(convertEscapedCharacters(c.text, c.charset), c.decoded) << c.text.constData();
}

// Digits are written in upper case and read in either.
TEST(HexData, PacksAndUnpacks) {
    EXPECT_EQ(binaryToHex(QByteArray("\x00\x7F\xFF", 3)), "007FFF");
    EXPECT_EQ(binaryToHex(""), "");
    EXPECT_EQ(hexToBinary("007fff"), QByteArray("\x00\x7F\xFF", 3));
    EXPECT_EQ(hexToBinary("007FFF"), QByteArray("\x00\x7F\xFF", 3));
    EXPECT_EQ(hexToBinary(""), "");
    EXPECT_EQ(hexToBinary("414"), "A"); // a lone trailing digit is dropped
    // The pair is complete, so it still yields a byte: the invalid second digit is ignored and the
    // first counts as the value 4.
    EXPECT_EQ(hexToBinary("4z"), "\x04");
}

// Leading blanks are skipped and reading stops at the first character that is no digit. Text
// without digits gives 0, so callers cannot tell it from a real zero.
TEST(Numbers, SaturateToThirtyTwoBits) {
    EXPECT_EQ(leadingNumber("24 "), 24);
    EXPECT_EQ(leadingNumber(" -360"), -360);
    EXPECT_EQ(leadingNumber(""), 0);
    EXPECT_EQ(leadingNumber("x5"), 0);
    EXPECT_EQ(leadingNumber("-"), 0);
    EXPECT_EQ(leadingNumber("999999999999999999999999999999"), 2147483647);
    // The suffix keeps the constant in 64 bits, as 2147483648 does not fit an int before the minus
    // is applied.
    EXPECT_EQ(leadingNumber("-999999999999999999999999999999"), -2147483648LL);
    EXPECT_EQ(leadingNumber("2147483648"), 2147483647);
}

TEST(Pictures, PictureGroupDecodesBack) {
    QImage one(1, 1, QImage::Format_ARGB32);
    one.fill(Qt::red);
    const QByteArray group = convertPNG(one);
    EXPECT_TRUE(group.startsWith("{\\pict \\pngblip \\picw1 \\pich1 "));
    EXPECT_TRUE(group.endsWith("}"));
    // The prefix checked above is 30 characters long. Taking 31 off the size also leaves out the
    // closing brace, so only the digits remain.
    const QByteArray hex = group.mid(30, group.size() - 31);
    const QImage back = PNGStringToPicture(hexToBinary(hex));
    EXPECT_EQ(back.size(), QSize(1, 1));
    EXPECT_EQ(back.pixelColor(0, 0), QColor(Qt::red));
    // A null image is an error when a whole group is asked for, but gives empty data from
    // pictureToPNGString. Unreadable data comes back as a null image, not as an exception.
    EXPECT_THROW(convertPNG(QImage()), NilObjectException);
    EXPECT_TRUE(pictureToPNGString(QImage()).isEmpty());
    EXPECT_TRUE(stringToPicture("not a picture").isNull());
}

TEST(Colors, TextAndTwips) {
    EXPECT_EQ(colorToString(kBlack), "0 0 0");
    EXPECT_EQ(colorToString(makeColor(0, 255, 0)), "0 255 0");
    // The top byte is ignored, so a colour value with those bits set gives the same text.
    EXPECT_EQ(colorToString(0xFF000000u | makeColor(255, 255, 255)), "255 255 255");
    EXPECT_EQ(inchesToTWIPS(8.5), 12240);
    EXPECT_EQ(inchesToTWIPS(11), 15840);
    // Twips are cut towards zero, not rounded: 0.7 * 1440 lands just below 1008 as a double and
    // gives 1007, 86.4 gives 86 and -0.144 gives 0.
    EXPECT_EQ(inchesToTWIPS(0.7), 1007);
    EXPECT_EQ(inchesToTWIPS(0.06), 86);
    EXPECT_EQ(inchesToTWIPS(-0.0001), 0);
    EXPECT_EQ(TWIPSToInches(1440), 1.0);
    EXPECT_EQ(TWIPSToInches(720), 0.5);
}

} // namespace
