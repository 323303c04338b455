/*
 * Maps RTF character set numbers to converters, replaces hexadecimal escapes by UTF-8, and
 * converts between bytes, hexadecimal digits, pictures, colour keys and twips. An escape passes
 * from the search for its backslash and apostrophe through readHexPair to the decoder, which also
 * decides whether a second byte belongs to it. The only shared state is two tables that are built
 * on first use and then just read.
 */
#include "richtext/rtf/RTFUtilities.h"

#include "core/RuntimeException.h"
#include "platform/PictureReader.h"
#include "richtext/rtf/RTFTextDecoder.h"

#include <QBuffer>
#include <QHash>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace RTFUtilities {

namespace {

RTFEncoding converterNamed(const char* name) {
    return {RTFEncoding::Kind::Converter, QByteArray(name)};
}

// Built once, on first use; static initialisation makes the first use thread-safe.
const QHash<qint64, RTFEncoding>& characterSets() {
    static const QHash<qint64, RTFEncoding> table = [] {
        QHash<qint64, RTFEncoding> t;
        const RTFEncoding unavailable{RTFEncoding::Kind::Unavailable, {}};
        // 1 is the system's default, which here is UTF-8, where no single byte above 127 is
        // a character: windows-1252 is what such texts mean.
        for (qint64 n : {0, 1, 2})
            t.insert(n, converterNamed("CP1252"));
        t.insert(77, converterNamed("MACINTOSH"));
        // The Windows supersets of Shift_JIS, Big5 and GB2312, which the texts really use.
        for (qint64 n : {78, 128})
            t.insert(n, converterNamed("CP932"));
        // glibc has no Mac Korean, Mac Simplified Chinese or Mac Thai: the nearest sets.
        t.insert(79, converterNamed("CP949"));
        t.insert(80, converterNamed("GBK"));
        for (qint64 n : {81, 136})
            t.insert(n, converterNamed("CP950"));
        for (qint64 n : {82, 130})
            t.insert(n, converterNamed("JOHAB"));
        // These sets are listed although nothing can convert them, because a missing number would
        // fall back to the code point rule and yield wrong letters instead of blanks.
        for (qint64 n : {83, 84, 85, 86})
            t.insert(n, unavailable);
        t.insert(87, converterNamed("CP874"));
        // RTF's 88, 129 and 222 are Mac Central European, Windows Korean and Windows Thai.
        t.insert(88, converterNamed("MAC-CENTRALEUROPE"));
        t.insert(89, converterNamed("MAC-CYRILLIC"));
        t.insert(129, converterNamed("CP949"));
        t.insert(134, converterNamed("GBK"));
        t.insert(161, converterNamed("CP1253"));
        t.insert(162, converterNamed("CP1254"));
        t.insert(163, converterNamed("CP1258"));
        for (qint64 n : {177, 181})
            t.insert(n, converterNamed("CP1255"));
        for (qint64 n : {178, 179, 180})
            t.insert(n, converterNamed("CP1256"));
        t.insert(186, converterNamed("CP1257"));
        t.insert(204, converterNamed("CP1251"));
        t.insert(222, converterNamed("CP874"));
        t.insert(238, converterNamed("CP1250"));
        t.insert(254, converterNamed("CP437"));
        t.insert(255, converterNamed("CP850"));
        return t;
    }();
    return table;
}

// Returns -1 for a character that is no digit, so that callers can tell it from the digit 0.
int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The two digits of every byte value, built once: entry 0xAF holds 'A' and 'F'. Callers must index
// it with an unsigned byte, as a plain char may be negative.
const std::array<std::array<char, 2>, 256>& hexTable() {
    static const std::array<std::array<char, 2>, 256> table = [] {
        std::array<std::array<char, 2>, 256> t{};
        const char* digits = "0123456789ABCDEF";
        for (int i = 0; i < 256; ++i)
            t[size_t(i)] = {digits[i >> 4], digits[i & 15]};
        return t;
    }();
    return table;
}

} // namespace

// A number not in the table gives a default RTFEncoding, whose kind is CodePoint, and not an
// error.
RTFEncoding characterSetToEncoding(qint64 characterSet) {
    const auto& table = characterSets();
    const auto found = table.constFind(characterSet);
    return found == table.constEnd() ? RTFEncoding{} : *found;
}

// The cases listed have converter names that the "CP" pattern would not produce. Any other
// positive number is put into the pattern unchecked, so 1252 becomes "CP1252"; zero and negative
// numbers give an empty name.
QByteArray codePageName(qint64 codePage) {
    switch (codePage) {
    case 10000:
        return QByteArrayLiteral("MACINTOSH");
    case 10007:
        return QByteArrayLiteral("MAC-CYRILLIC");
    case 10029:
        return QByteArrayLiteral("MAC-CENTRALEUROPE");
    case 1361:
        return QByteArrayLiteral("JOHAB");
    default:
        return codePage > 0 ? "CP" + QByteArray::number(codePage) : QByteArray();
    }
}

// Only the low eight bits of the code count: 0x1E9 is decoded as 0xE9. No trail byte can be passed
// here, so a double-byte character needs convertEscapedCharacters.
QByteArray convertEncoding(qint64 code, qint64 characterSet) {
    RTFTextDecoder decoder;
    return decoder.decode(characterSetToEncoding(characterSet), int(code & 0xFF));
}

// Makes a decoder for this one call; a caller with many pieces of text can keep its own and use
// the next overload.
QByteArray convertEscapedCharacters(QByteArrayView text, qint64 characterSet) {
    RTFTextDecoder decoder;
    return convertEscapedCharacters(text, characterSet, decoder);
}

// Most of the work is spared for text without escapes, since the character set is looked up only
// after one has been found.
QByteArray convertEscapedCharacters(QByteArrayView text, qint64 characterSet, RTFTextDecoder& decoder) {
    if (text.indexOf(QByteArrayView("\\'")) < 0)
        return text.toByteArray();
    return convertEscapedCharacters(text, characterSetToEncoding(characterSet), decoder);
}

// Copies the plain stretches and decodes the escapes between them. `f` is the start of the current
// escape and `g` the first byte not yet consumed, so each search resumes behind everything already
// written.
QByteArray convertEscapedCharacters(QByteArrayView text, const RTFEncoding& encoding,
                                    RTFTextDecoder& decoder) {
    const qsizetype first = text.indexOf(QByteArrayView("\\'"));
    if (first < 0)
        return text.toByteArray();
    QByteArray out;
    out.reserve(text.size());
    qsizetype g = 0;
    for (qsizetype f = first; f >= 0; f = text.indexOf(QByteArrayView("\\'"), g)) {
        out += text.sliced(g, f - g);
        // The length is cut to what is left, so an escape broken off at the end of the text reads
        // as one digit or as 0 instead of running past the end.
        const int code = readHexPair(text.sliced(f + 2).first(qMin<qsizetype>(2, text.size() - f - 2)));
        // Two characters are consumed even when they are no hexadecimal digits.
        g = qMin(f + 4, text.size());
        int trail = -1;
        // In a double-byte set the second half may be an escape or a raw byte: with CP932,
        // "\'82\'A0" is one character with code 0x82 and trail 0xA0. A backslash that starts
        // anything else is left in place, so the control word after it survives and the trail
        // stays -1.
        if (decoder.isLeadByte(encoding, code)) {
            if (g + 1 < text.size() && text[g] == '\\' && text[g + 1] == '\'') {
                trail = readHexPair(text.sliced(g + 2).first(qMin<qsizetype>(2, text.size() - g - 2)));
                g = qMin(g + 4, text.size());
            } else if (g < text.size() && text[g] != '\\') {
                // Without the unsigned cast a byte above 127 could turn negative and be confused
                // with the -1 for no trail.
                trail = uchar(text[g]);
                ++g;
            }
        }
        out += decoder.decode(encoding, code, trail);
    }
    out += text.sliced(g);
    return out;
}

// "4F" gives 79, "4G" gives 4 and "G4" gives 0.
int readHexPair(QByteArrayView twoCharacters) {
    int value = 0;
    for (qsizetype i = 0; i < qMin<qsizetype>(2, twoCharacters.size()); ++i) {
        const int digit = hexDigit(twoCharacters[i]);
        if (digit < 0)
            break;
        value = value * 16 + digit;
    }
    return value;
}

qint64 leadingNumber(QByteArrayView text) {
    qsizetype i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    constexpr qint64 kMax = std::numeric_limits<qint32>::max();
    constexpr qint64 kMin = std::numeric_limits<qint32>::min();
    qint64 value = 0;
    // Growth stops above 2147483648, so the largest value reached is 21474836489, which fits
    // easily into 64 bits. A plus sign is not accepted and ends the number at 0.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Past the 32-bit range every further digit only keeps it saturated.
        if (value <= kMax + 1)
            value = value * 10 + (text[i] - '0');
    }
    // The sign is applied before clamping because the negative range reaches one further, to
    // -2147483648.
    if (negative)
        return qMax(kMin, -value);
    return qMin(kMax, value);
}

// An odd last digit is dropped: "4A4" gives the single byte 0x4A. Characters that are no digits
// follow readHexPair and raise no error.
QByteArray hexToBinary(QByteArrayView hex) {
    const qsizetype count = hex.size() / 2;
    QByteArray out(count, Qt::Uninitialized);
    for (qsizetype k = 0; k < count; ++k)
        out[k] = char(readHexPair(hex.sliced(2 * k, 2)));
    return out;
}

QByteArray binaryToHex(QByteArrayView bytes) {
    const auto& table = hexTable();
    QByteArray out(bytes.size() * 2, Qt::Uninitialized);
    char* target = out.data();
    for (const char byte : bytes) {
        const auto& pair = table[uchar(byte)];
        *target++ = pair[0];
        *target++ = pair[1];
    }
    return out;
}

// Builds the digit table ahead of its first use; calling it again does nothing more.
void initialize() {
    hexTable();
}

QByteArray convertPNG(const QImage& picture) {
    if (picture.isNull())
        throw NilObjectException(QStringLiteral("Nil Picture"));
    const QByteArray head = "{\\pict \\pngblip \\picw" + QByteArray::number(picture.width()) + " \\pich" +
                            QByteArray::number(picture.height()) + " ";
    const QByteArray png = pictureToPNGString(picture);
    // The hexadecimal digits go straight into the group: no text of them is made beside it.
    QByteArray group(head.size() + png.size() * 2 + 1, Qt::Uninitialized);
    // The copy returns the position just behind the head, where the digits begin. The size counted
    // two digits per byte and one place for the closing brace, so the buffer is filled exactly and
    // no byte stays uninitialised.
    char* target = std::copy(head.cbegin(), head.cend(), group.data());
    const auto& table = hexTable();
    for (const char byte : png) {
        const auto& pair = table[uchar(byte)];
        *target++ = pair[0];
        *target++ = pair[1];
    }
    *target = '}';
    return group;
}

QByteArray pictureToPNGString(const QImage& picture) {
    if (picture.isNull())
        return {};
    QByteArray bytes;
    // The buffer writes into `bytes`, which is declared first and therefore outlives it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

QImage stringToPicture(const QByteArray& bytes) {
    return PictureReader::decodeImageFile(bytes);
}

// The name does not restrict the format: the data alone decides, here as in PNGStringToPicture.
QImage JPEGStringToPicture(const QByteArray& bytes) {
    return stringToPicture(bytes);
}

QImage PNGStringToPicture(const QByteArray& bytes) {
    return stringToPicture(bytes);
}

// Decimal parts with one blank between them, so 0xFF8000 gives "255 128 0". The alpha byte is
// dropped. RTFWriter uses this text as its colour key and splits it at the blanks again, so the
// form must stay the same.
QByteArray colorToString(RTFColor color) {
    return QByteArray::number(redOf(color)) + ' ' + QByteArray::number(greenOf(color)) + ' ' +
           QByteArray::number(blueOf(color));
}

qint64 inchesToTWIPS(double inches) {
    // NaN is the one value unequal to itself; it has to leave before the conversion to an integer,
    // which is undefined for it.
    const double twips = std::trunc(inches * double(kTwipsPerInch));
    if (!(twips == twips))
        return 0;
    // Infinite and huge values are held to half the 64-bit range, where the conversion is still
    // defined.
    return qint64(qBound(double(std::numeric_limits<qint64>::min() / 2), twips,
                         double(std::numeric_limits<qint64>::max() / 2)));
}

double TWIPSToInches(qint64 twips) {
    return double(twips) / double(kTwipsPerInch);
}

} // namespace RTFUtilities
