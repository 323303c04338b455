// Pictures: the group's data decoded in memory, by kind.
#include "richtext/rtf/RTFReader.h"

#include "platform/PictureReader.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

namespace {

constexpr qint64 kLargestDeclaredSide = 32767;

bool declaredSizeApplies(qint64 width, qint64 height) {
    return width >= 1 && width <= kLargestDeclaredSide && height >= 1 && height <= kLargestDeclaredSide &&
           width * height * 4 <= PictureReader::kAllocationLimitBytes;
}

// The size a picture file's header declares; invalid when it declares none.
QSize headerSize(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return reader.canRead() ? reader.size() : QSize();
}

} // namespace

bool RTFReader::pictureSizeAllowed(qint64 width, qint64 height) const {
    return !AllowPictureSize || AllowPictureSize(width, height);
}

QImage RTFReader::decodeFile(const QByteArray& bytes) const {
    // The header's size is asked about before a pixel is decoded; a file without one is
    // asked about once decoded, within the decoder's own limit.
    const QSize declared = headerSize(bytes);
    if (declared.isValid() && !pictureSizeAllowed(declared.width(), declared.height()))
        return {};
    QImage picture = RTFUtilities::JPEGStringToPicture(bytes);
    if (!declared.isValid() && !picture.isNull() && !pictureSizeAllowed(picture.width(), picture.height()))
        return {};
    return picture;
}

void RTFReader::setPictureReader(const PictureReader* reader) {
    mPictureReader = reader;
}

QImage RTFReader::decodePicture() {
    // Nobody listens: the data need not be decoded at all.
    if (!AddPicture)
        return {};
    switch (pictureType) {
    case 1:
    case 2:
        return decodeFile(RTFUtilities::hexToBinary(mPictureData));
    case 3:
        return openMacPicture(RTFUtilities::hexToBinary(mPictureData));
    case -1:
        return openPicture(RTFUtilities::hexToBinary(mPictureData));
    default:
        return {};
    }
}

QImage RTFReader::openPicture(const QByteArray& data) const {
    const bool framed = declaredSizeApplies(picw, pich);
    // The frame is asked about before anything is decoded: a few bytes may declare it.
    if (framed && !pictureSizeAllowed(picw, pich))
        return {};
    const PictureReader& reader = mPictureReader ? *mPictureReader : PictureReader::standard();
    const QImage picture = reader.read(data);
    if (picture.isNull())
        return picture;
    if (!framed)
        return pictureSizeAllowed(picture.width(), picture.height()) ? picture : QImage();
    // Drawn unscaled from the top-left corner; the rest stays transparent.
    QImage fitted(int(picw), int(pich), QImage::Format_ARGB32);
    fitted.fill(Qt::transparent);
    QPainter painter(&fitted);
    painter.drawImage(0, 0, picture);
    painter.end();
    return fitted;
}

QImage RTFReader::openMacPicture(const QByteArray& data) const {
    return openPicture(QByteArray(512, '\0') + data);
}
