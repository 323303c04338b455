// The XML form of a picture item: its size and its pixels as text.
#include "richtext/model/RXPicture.h"

#include "richtext/model/IRichTextControl.h"
#include "richtext/model/XmlElement.h"
#include "richtext/model/XmlElementTree.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>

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

QImage blankPicture(qint64 width, qint64 height) {
    QImage picture(int(width), int(height), QImage::Format_RGB32);
    picture.fill(Qt::white);
    return picture;
}

} // namespace

RXPicture::RXPicture(IRichTextControl* parent, const XmlElement& element, bool newId)
    : RXObject(parent, newId) {
    readBaseXML(element);
    const qint64 width = XmlElementTree::toInteger(element.attribute(u"w"));
    const qint64 height = XmlElementTree::toInteger(element.attribute(u"h"));
    setPictureHexData(width, height, element.attribute(u"d"));

    const double shownWidth = XmlElementTree::toNumber(element.attribute(u"sw"));
    const double shownHeight = XmlElementTree::toNumber(element.attribute(u"sh"));
    scaledWidthFactor = shownWidth > 0 ? shownWidth / double(originalPicture.width()) : 1.0;
    scaledHeightFactor = shownHeight > 0 ? shownHeight / double(originalPicture.height()) : 1.0;
    double sizeWidth = std::trunc(double(originalPicture.width()) * scaledWidthFactor);
    double sizeHeight = std::trunc(double(originalPicture.height()) * scaledHeightFactor);
    if (!isAcceptableSize(sizeWidth, sizeHeight)) {
        // A shown size from outside never makes a picture the source could not be.
        scaledWidthFactor = 1.0;
        scaledHeightFactor = 1.0;
        sizeWidth = originalPicture.width();
        sizeHeight = originalPicture.height();
    }
    setPictureSize(qint64(sizeWidth), qint64(sizeHeight));
    callScaleChanged();
}

void RXPicture::setPictureHexData(qint64 width, qint64 height, const QString& data) {
    if (!isAcceptableSize(double(width), double(height))) {
        setPicture(blankPicture(kBlankSide, kBlankSide));
        return;
    }
    QImage picture = blankPicture(width, height);
    const QByteArray bytes = QByteArray::fromBase64(data.toLatin1());
    if (!bytes.isEmpty()) {
        const bool writersLayout = qint64(bytes.size()) == width * height * 3;
        // The older layout stored one more column and row; a text of any other length fills
        // that buffer from its start, zeros after a short one, the rest of a long one unread.
        const qint64 columns = writersLayout ? width : width + 1;
        const qint64 rows = writersLayout ? height : height + 1;
        const auto* source = reinterpret_cast<const uchar*>(bytes.constData());
        const qint64 available = bytes.size();
        qint64 at = 0;
        for (qint64 x = 0; x < columns; ++x) {
            for (qint64 y = 0; y < rows; ++y, at += 3) {
                if (x >= width || y >= height)
                    continue;
                auto byteAt = [&](qint64 i) {
                    return i < available ? int(source[i]) : 0;
                };
                picture.setPixel(int(x), int(y), qRgb(byteAt(at), byteAt(at + 1), byteAt(at + 2)));
            }
        }
    }
    setPicture(picture);
}

QString RXPicture::getPictureHexData() {
    if (!hexPictureCache.isEmpty())
        return hexPictureCache;
    const qint64 width = originalPicture.width();
    const qint64 height = originalPicture.height();
    QByteArray bytes;
    bytes.reserve(qsizetype(width * height * 3));
    // Column by column, each top to bottom: the order stored documents have.
    for (qint64 x = 0; x < width; ++x) {
        for (qint64 y = 0; y < height; ++y) {
            const QRgb colour = originalPicture.pixel(int(x), int(y));
            bytes.append(char(qRed(colour)));
            bytes.append(char(qGreen(colour)));
            bytes.append(char(qBlue(colour)));
        }
    }
    hexPictureCache = QString::fromLatin1(bytes.toBase64());
    return hexPictureCache;
}

std::optional<XmlElement> RXPicture::callSaveXML() {
    return std::nullopt;
}

void RXPicture::getXML(XmlElement& paragraphElement) {
    std::optional<XmlElement> own = callSaveXML();
    XmlElement element = own ? std::move(*own) : XmlElement(QStringLiteral("RXPicture"));
    if (!own)
        element.setAttribute(QStringLiteral("d"), getPictureHexData());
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
    getPictureRTFData();
    getPictureHexData();
}
