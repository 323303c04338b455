// Pictures: the group's data decoded in memory, by kind, each measured before it is decoded.
#include "richtext/rtf/RTFReader.h"

#include "platform/PictureReader.h"
#include "platform/paint/PictureDrawing.h"

#include <QPainter>

#include <limits>

namespace {

constexpr qint64 kLargestDeclaredSide = 32767;

// A frame within these sides is the picture made, however large: one beyond what a picture may
// take is refused for that, never read as no frame and the data shown at its own size.
bool declaredSizeApplies(qint64 width, qint64 height) {
    return width >= 1 && width <= kLargestDeclaredSide && height >= 1 && height <= kLargestDeclaredSide;
}

} // namespace

bool RTFReader::pictureSizeAllowed(qint64 width, qint64 height) const {
    // A picture no decode may make is refused for that before the listener's budget pays for
    // it: paid for, it would leave the pictures after it refused too.
    constexpr qint64 kLargestSide = std::numeric_limits<int>::max();
    if (width >= 1 && height >= 1 && width <= kLargestSide && height <= kLargestSide) {
        const QSize size{int(width), int(height)};
        if (!PictureReader::fitsLimit(size))
            throw PictureMemoryError(size, PictureReader::kAllocationLimitBytes);
    }
    return !AllowPictureSize || AllowPictureSize(width, height);
}

QImage RTFReader::decodeFile(const QByteArray& bytes) const {
    // The header's size is asked about before a pixel is decoded; a file that declares none
    // cannot be judged and gives no picture.
    const QSize declared = PictureReader::imageFileSize(bytes);
    if (!declared.isValid() || !pictureSizeAllowed(declared.width(), declared.height()))
        return {};
    return RTFUtilities::JPEGStringToPicture(bytes);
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

void RTFReader::takePicture() {
    try {
        const QImage picture = decodePicture();
        if (!picture.isNull() && AddPicture)
            AddPicture(picture);
    } catch (const std::bad_alloc& error) {
        // Sound data that could not be made into a picture is never passed over as bad data
        // is: the listener tells the person, or the parse fails.
        if (!PictureRefused)
            throw;
        const auto* notMade = dynamic_cast<const PictureMemoryError*>(&error);
        PictureRefused(notMade ? notMade->message() : PictureMemoryError::describe(QSize()));
    }
}

QImage RTFReader::openPicture(const QByteArray& data) const {
    const bool framed = declaredSizeApplies(picw, pich);
    // The frame is asked about before anything is read: a few bytes may declare it.
    if (framed && !pictureSizeAllowed(picw, pich))
        return {};
    // Then the size the data decodes to, from its headers: the decoded picture exists, if
    // only until it is drawn into the frame.
    const PictureReader& reader = mPictureReader ? *mPictureReader : PictureReader::standard();
    const QSize size = reader.measure(data);
    if (!size.isValid() || !pictureSizeAllowed(size.width(), size.height()))
        return {};
    const QImage picture = reader.read(data);
    if (picture.isNull() || !framed)
        return picture;
    // Drawn unscaled from the top-left corner over white, as the editor shows every picture:
    // the frame is the only copy it keeps.
    QImage fitted(int(picw), int(pich), QImage::Format_RGB32);
    PictureMemoryError::raiseIfNull(fitted, QSize(int(picw), int(pich)));
    fitted.fill(Qt::white);
    PictureDrawing::drawStretched(fitted, QRect(QPoint(0, 0), picture.size()), picture);
    return fitted;
}

QImage RTFReader::openMacPicture(const QByteArray& data) const {
    return openPicture(QByteArray(512, '\0') + data);
}
