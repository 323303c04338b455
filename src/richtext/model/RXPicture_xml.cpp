// The XML form of a picture item: its size and its pixels as text.
#include "richtext/model/RXPicture.h"

#include "platform/PictureReader.h"
#include "richtext/model/IRichTextControl.h"
#include "richtext/model/XmlElement.h"
#include "richtext/model/XmlElementTree.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <cmath>
#include <new>

namespace {

// Pictures from outside stay within what the RTF pictures allow: 32767 pixels a side and
// 128 MB of 32-bit pixels. Anything else becomes a blank 3 × 3 picture.
constexpr qint64 kXmlMaximumSide = 32767;
constexpr qint64 kXmlMaximumBytes = qint64(128) * 1024 * 1024;
constexpr qint64 kBlankSide = 3;

bool isAcceptableSize(double width, double height) {
    if (!(width >= 1 && height >= 1 && width <= kXmlMaximumSide && height <= kXmlMaximumSide))
        return false;
    return width * height * 4 <= double(kXmlMaximumBytes);
}

// Stored pixels may fall short of the size (the reader fills the rest with black), but
// only by this much: beyond it a few bytes would claim a picture of any size.
constexpr qint64 kMissingPixelsAllowed = 64 * 64;

QImage blankPicture(qint64 width, qint64 height) {
    QImage picture(int(width), int(height), QImage::Format_RGB32);
    PictureMemoryError::raiseIfNull(picture, QSize(int(width), int(height)));
    picture.fill(Qt::white);
    return picture;
}

// The bytes that Base64 text of this length decodes to, at most.
qint64 decodedLength(qint64 characters) {
    return (characters + 3) / 4 * 3;
}

// The six bits each Latin-1 character stands for in Base64; -1 for the others, which the
// decoding passes over.
constexpr std::array<signed char, 256> kSextets = [] {
    std::array<signed char, 256> sextets{};
    sextets.fill(-1);
    constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i)
        sextets[uchar(kAlphabet[i])] = static_cast<signed char>(i);
    return sextets;
}();

int sextet(char16_t c) {
    return c < 256 ? kSextets[c] : -1;
}

// A character of Latin-1 or of UTF-16 text.
char16_t unit(char c) {
    return char16_t(uchar(c));
}
char16_t unit(char16_t c) {
    return c;
}

template <typename Char> bool allSextets(const Char* text, qint64 length) {
    return std::all_of(text, text + length, [](Char c) { return sextet(unit(c)) >= 0; });
}

// The pixels of Base64 text without other characters: red, green and blue bytes column by
// column, each top to bottom, in `rows` rows (one more than the picture's in the older
// layout). Bytes past the text's end read as zero. Each pixel is four characters, read
// straight from their place, a band of rows at a time so that reads and writes both stay
// near: no buffer of the bytes is made beside the text.
template <typename Char>
QImage decodedPicture(qint64 width, qint64 height, qint64 rows, const Char* text, qint64 length) {
    const qint64 available = length * 6 / 8;
    if (available == 0)
        return blankPicture(width, height);
    QImage picture(int(width), int(height), QImage::Format_RGB32);
    // A picture memory could not be found for fails the load as any allocation does.
    PictureMemoryError::raiseIfNull(picture, QSize(int(width), int(height)));
    PictureReader::countDecoded(width * height);
    const qint64 wholePixels = length / 4;
    const auto pixelAt = [&](qint64 pixel) -> QRgb {
        const Char* at = text + pixel * 4;
        if (pixel < wholePixels) {
            const uint bits = uint(sextet(unit(at[0]))) << 18 | uint(sextet(unit(at[1]))) << 12 |
                              uint(sextet(unit(at[2]))) << 6 | uint(sextet(unit(at[3])));
            return qRgb(int(bits >> 16), int((bits >> 8) & 0xFF), int(bits & 0xFF));
        }
        // The text's end: what is there, with zeros after it, and only whole bytes.
        uint bits = 0;
        for (qint64 i = 0; i < 4; ++i)
            bits = bits << 6 | (pixel * 4 + i < length ? uint(sextet(unit(at[i]))) : 0u);
        int bytes[3];
        for (qint64 i = 0; i < 3; ++i)
            bytes[i] = pixel * 3 + i < available ? int((bits >> (16 - 8 * i)) & 0xFF) : 0;
        return qRgb(bytes[0], bytes[1], bytes[2]);
    };
    constexpr qint64 kBand = 64;
    QRgb* lines[kBand];
    for (qint64 top = 0; top < height; top += kBand) {
        const qint64 bottom = std::min(height, top + kBand);
        for (qint64 y = top; y < bottom; ++y)
            lines[y - top] = reinterpret_cast<QRgb*>(picture.scanLine(int(y)));
        for (qint64 x = 0; x < width; ++x) {
            const qint64 first = x * rows + top;
            for (qint64 y = top; y < bottom; ++y)
                lines[y - top][x] = pixelAt(first + (y - top));
        }
    }
    return picture;
}

// The source picture of stored pixels: a blank 3 × 3 for a size no picture can have.
template <typename Char> QImage storedPicture(qint64 width, qint64 height, const Char* text, qint64 length) {
    if (!isAcceptableSize(double(width), double(height)))
        return blankPicture(kBlankSide, kBlankSide);
    // Characters outside Base64 are passed over: the text is read without them.
    QByteArray kept;
    if (!allSextets(text, length)) {
        kept.reserve(qsizetype(length));
        for (qint64 i = 0; i < length; ++i)
            if (sextet(unit(text[i])) >= 0)
                kept += char(text[i]);
        return storedPicture(width, height, kept.constData(), qint64(kept.size()));
    }
    // The older layout stored one more column and row; a text of any other length fills
    // that buffer from its start, zeros after a short one, the rest of a long one unread.
    const bool writersLayout = length * 6 / 8 == width * height * 3;
    return decodedPicture(width, height, writersLayout ? height : height + 1, text, length);
}

QImage storedPicture(qint64 width, qint64 height, QStringView data) {
    return storedPicture(width, height, data.utf16(), qint64(data.size()));
}

// The pixels as stored: red, green and blue bytes column by column, each top to bottom, as
// Base64. Three bytes are four characters, so each pixel's characters are written straight
// to their place, a band of rows at a time so that reads and writes both stay near: no
// buffer of the bytes, and no copy of the text, is made beside it.
QByteArray pixelText(const QImage& picture) {
    const QImage source =
        picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
            ? picture
            : picture.convertToFormat(QImage::Format_RGB32);
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    constexpr qint64 kBand = 64;
    const qint64 width = source.width();
    const qint64 height = source.height();
    QByteArray text(qsizetype(width * height * 4), Qt::Uninitialized);
    char* out = text.data();
    for (qint64 top = 0; top < height; top += kBand) {
        const qint64 bottom = std::min(height, top + kBand);
        for (qint64 x = 0; x < width; ++x) {
            char* at = out + (x * height + top) * 4;
            for (qint64 y = top; y < bottom; ++y, at += 4) {
                const QRgb colour = reinterpret_cast<const QRgb*>(source.constScanLine(int(y)))[x];
                const uint r = uint(qRed(colour));
                const uint g = uint(qGreen(colour));
                const uint b = uint(qBlue(colour));
                at[0] = kAlphabet[r >> 2];
                at[1] = kAlphabet[((r & 3) << 4) | (g >> 4)];
                at[2] = kAlphabet[((g & 15) << 2) | (b >> 6)];
                at[3] = kAlphabet[b & 63];
            }
        }
    }
    return text;
}

// The length of an element's pixel text, looked at where the reader left it.
qint64 pixelTextLength(const XmlElement& element) {
    if (const QByteArray* latin1 = element.latin1Attribute(u"d"))
        return latin1->size();
    return element.attribute(u"d").size();
}

} // namespace

bool RXPicture::admitsXml(const XmlElement& element) {
    const qint64 length = pixelTextLength(element);
    if (length == 0) {
        RXPictureBudget::refuse(QStringLiteral("A picture without pixel data was refused"));
        return false;
    }
    const qint64 width = XmlElementTree::toInteger(element.attribute(u"w"));
    const qint64 height = XmlElementTree::toInteger(element.attribute(u"h"));
    // Sizes no picture can have read as a blank 3 × 3, within any budget.
    if (!isAcceptableSize(double(width), double(height)))
        return true;
    if (width * height - decodedLength(length) / 3 > kMissingPixelsAllowed) {
        RXPictureBudget::refuse(QStringLiteral("A picture of %1 × %2 pixels was refused: its data holds fewer pixels")
                                    .arg(width)
                                    .arg(height));
        return false;
    }
    const double shownWidth = XmlElementTree::toNumber(element.attribute(u"sw"));
    const double shownHeight = XmlElementTree::toNumber(element.attribute(u"sh"));
    const double sizeWidth = std::trunc(shownWidth > 0 ? shownWidth : double(width));
    const double sizeHeight = std::trunc(shownHeight > 0 ? shownHeight : double(height));
    // A shown size larger than the source counts beside it, as the document counts what it
    // holds; a smaller one is held within the source's count.
    const bool larger =
        isAcceptableSize(sizeWidth, sizeHeight) && sizeWidth * sizeHeight > double(width * height);
    return RXPictureBudget::take(double(width), double(height), larger ? sizeWidth : 0.0,
                                 larger ? sizeHeight : 0.0);
}

std::shared_ptr<RXPicture> RXPicture::standIn(IRichTextControl* parent) {
    return std::make_shared<RXPicture>(parent, blankPicture(1, 1), true, true);
}

RXPicture::RXPicture(IRichTextControl* parent, const XmlElement& element, bool newId)
    : RXObject(parent, newId) {
    readBaseXML(element);
    const qint64 width = XmlElementTree::toInteger(element.attribute(u"w"));
    const qint64 height = XmlElementTree::toInteger(element.attribute(u"h"));
    // A long pixel text comes from the reader as Latin-1, decoded where it stands.
    const QByteArray* latin1 = element.latin1Attribute(u"d");
    originalPicture = latin1 ? storedPicture(width, height, latin1->constData(), latin1->size())
                             : storedPicture(width, height, QStringView(element.attribute(u"d")));

    // The sizes in points that showing the source and then its shown size give, worked out
    // first so that each shown picture is made and drawn once, at the display scale.
    naturalSizeFor(originalPicture, currentWidth, currentHeight);

    // A picture without a usable stored size has nothing to show large: a shown size of its
    // own would only draw a blank picture of any size.
    const bool usable = isAcceptableSize(double(width), double(height));
    const double shownWidth = usable ? XmlElementTree::toNumber(element.attribute(u"sw")) : 0.0;
    const double shownHeight = usable ? XmlElementTree::toNumber(element.attribute(u"sh")) : 0.0;
    double sizeWidth = std::trunc(shownWidth > 0 ? shownWidth : double(originalPicture.width()));
    double sizeHeight = std::trunc(shownHeight > 0 ? shownHeight : double(originalPicture.height()));
    if (!isAcceptableSize(sizeWidth, sizeHeight)) {
        // A shown size from outside never makes a picture the source could not be.
        sizeWidth = originalPicture.width();
        sizeHeight = originalPicture.height();
    }
    const bool scaled = !(sizeWidth == double(currentWidth) && sizeHeight == double(currentHeight));
    scaledWidthFactor = 1.0;
    scaledHeightFactor = 1.0;
    if (scaled) {
        scaledWidthFactor = shownFactor(sizeWidth, currentWidth);
        scaledHeightFactor = shownFactor(sizeHeight, currentHeight);
        slope = sizeHeight / sizeWidth;
    }
    markForUpdate();
    rebuildShownPictures(scaled);
    // Text as the writer writes it is already this picture's saved form: kept, not built
    // again beside it.
    if (latin1 && usable && latin1->size() == qsizetype(width * height * 4) &&
        allSextets(latin1->constData(), latin1->size()))
        hexPictureCache = *latin1;
}

void RXPicture::setPictureHexData(qint64 width, qint64 height, const QString& data) {
    setPicture(storedPicture(width, height, QStringView(data)));
}

QString RXPicture::getPictureHexData() {
    if (hexPictureCache.isEmpty())
        hexPictureCache = pixelText(originalPicture);
    return QString::fromLatin1(hexPictureCache);
}

std::optional<XmlElement> RXPicture::callSaveXML() {
    return std::nullopt;
}

void RXPicture::getXML(XmlElement& paragraphElement) {
    std::optional<XmlElement> own = callSaveXML();
    XmlElement element = own ? std::move(*own) : XmlElement(QStringLiteral("RXPicture"));
    if (!own) {
        // The saved form itself, shared: the tree and the written text hold no copy of it.
        if (hexPictureCache.isEmpty())
            hexPictureCache = pixelText(originalPicture);
        element.setLatin1Attribute(QStringLiteral("d"), hexPictureCache);
    }
    element.setAttribute(QStringLiteral("w"), QString::number(originalPicture.width()));
    element.setAttribute(QStringLiteral("h"), QString::number(originalPicture.height()));
    element.setAttribute(QStringLiteral("sw"),
                         XmlElementTree::fromNumber(double(currentWidth) * scaledWidthFactor));
    element.setAttribute(QStringLiteral("sh"),
                         XmlElementTree::fromNumber(double(currentHeight) * scaledHeightFactor));
    getBaseXML(element);
    paragraphElement.appendChild(std::move(element));
}

void RXPicture::computeSavedForms() {
    // One form after the other, and the pixel text kept as it is built: the text returned as
    // a QString would hold it twice more for nothing.
    getPictureRTFData();
    if (hexPictureCache.isEmpty())
        hexPictureCache = pixelText(originalPicture);
}
