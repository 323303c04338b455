// Pictures: the group's data decoded in memory, by kind.
#include "richtext/rtf/RTFReader.h"

#include "platform/PictureReader.h"

#include <QPainter>

namespace {

constexpr qint64 kLargestDeclaredSide = 32767;

bool declaredSizeApplies(qint64 width, qint64 height) {
    return width >= 1 && width <= kLargestDeclaredSide && height >= 1 && height <= kLargestDeclaredSide &&
           width * height * 4 <= PictureReader::kAllocationLimitBytes;
}

} // namespace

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
        return RTFUtilities::JPEGStringToPicture(RTFUtilities::hexToBinary(mPictureData));
    case 3:
        return openMacPicture(RTFUtilities::hexToBinary(mPictureData));
    case -1:
        return openPicture(RTFUtilities::hexToBinary(mPictureData));
    default:
        return {};
    }
}

QImage RTFReader::openPicture(const QByteArray& data) const {
    const PictureReader& reader = mPictureReader ? *mPictureReader : PictureReader::standard();
    const QImage picture = reader.read(data);
    if (picture.isNull() || !declaredSizeApplies(picw, pich))
        return picture;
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
