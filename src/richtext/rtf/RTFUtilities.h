#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>

// A colour in the system's 32-bit form: alpha above RRGGBB, alpha 0 meaning opaque.
using RTFColor = quint32;

class RTFTextDecoder;

// How the bytes of one character set become characters.
struct RTFEncoding {
    enum class Kind {
        Converter,  // through the converter named `name`
        CodePoint,  // the byte's value is the Unicode code point (sets the table lacks)
        Unavailable // a set the platform has no converter for: every character is a blank
    };
    Kind kind = Kind::CodePoint;
    QByteArray name;
};

// Routines shared by the RTF writer and reader: character sets, escapes, hexadecimal data,
// the picture group, colour keys and twips.
namespace RTFUtilities {

enum RTFAlignment : qint64 { Left = 0, Center = 1, Right = 2, Full = 3 };
// What a reset paragraph and a new writing context hold: no alignment at all.
inline constexpr qint64 kNoAlignment = 4;

inline constexpr RTFColor kBlack = 0x000000;
inline constexpr RTFColor kWhite = 0xFFFFFF;
inline constexpr qint64 kTwipsPerInch = 1440;

constexpr RTFColor makeColor(int red, int green, int blue) {
    return (RTFColor(red & 0xFF) << 16) | (RTFColor(green & 0xFF) << 8) | RTFColor(blue & 0xFF);
}
constexpr int redOf(RTFColor color) {
    return int((color >> 16) & 0xFF);
}
constexpr int greenOf(RTFColor color) {
    return int((color >> 8) & 0xFF);
}
constexpr int blueOf(RTFColor color) {
    return int(color & 0xFF);
}

// The encoding of an RTF "\fcharset" number; the code point rule for numbers not listed.
RTFEncoding characterSetToEncoding(qint64 characterSet);
// The converter name for an "\ansicpg" number, or empty when none is known by that number.
QByteArray codePageName(qint64 codePage);

// One character as UTF-8: the byte `code` in the given character set.
QByteArray convertEncoding(qint64 code, qint64 characterSet);
// Every hexadecimal escape of `text` replaced by its character (UTF-8); in a multi-byte set
// a lead byte takes the next escape or the next plain byte with it.
QByteArray convertEscapedCharacters(QByteArrayView text, qint64 characterSet);
QByteArray convertEscapedCharacters(QByteArrayView text, qint64 characterSet, RTFTextDecoder& decoder);
QByteArray convertEscapedCharacters(QByteArrayView text, const RTFEncoding& encoding,
                                    RTFTextDecoder& decoder);

// Two characters read as a hexadecimal number: the first non-digit ends it, no digit is 0.
int readHexPair(QByteArrayView twoCharacters);
// The leading decimal number of `text` (blanks before it ignored), saturated to the signed
// 32-bit range; 0 when there is none. Linear in the digits however many there are.
qint64 leadingNumber(QByteArrayView text);

QByteArray hexToBinary(QByteArrayView hex);
QByteArray binaryToHex(QByteArrayView bytes);
void initialize();

// The picture as "{\pict \pngblip \picwW \pichH <hex>}". A null picture raises
// NilObjectException.
QByteArray convertPNG(const QImage& picture);
// The picture as the bytes of a PNG file; empty for a null picture.
QByteArray pictureToPNGString(const QImage& picture);
// Decodes picture file bytes of any kind recognised from the data (null when none).
QImage stringToPicture(const QByteArray& bytes);
QImage JPEGStringToPicture(const QByteArray& bytes);
QImage PNGStringToPicture(const QByteArray& bytes);

QByteArray colorToString(RTFColor color);
// Truncates toward zero: 0.7 inch gives 1007 twips.
qint64 inchesToTWIPS(double inches);
double TWIPSToInches(qint64 twips);

} // namespace RTFUtilities
