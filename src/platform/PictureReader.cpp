#include "platform/PictureReader.h"

#include <QBuffer>
#include <QImageReader>

#include <atomic>
#include <cstring>

namespace {

quint32 le32(const QByteArray& b, qint64 at) {
    if (at < 0 || at + 4 > b.size())
        return 0;
    const auto* p = reinterpret_cast<const uchar*>(b.constData() + at);
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

quint16 le16(const QByteArray& b, qint64 at) {
    if (at < 0 || at + 2 > b.size())
        return 0;
    const auto* p = reinterpret_cast<const uchar*>(b.constData() + at);
    return quint16(p[0] | (p[1] << 8));
}

void putLe32(QByteArray& b, quint32 v) {
    for (int i = 0; i < 4; ++i)
        b += char((v >> (8 * i)) & 0xFF);
}

// The bytes Qt allocates for a picture of the size in the format its reader decodes to (32
// bits a pixel when the header tells no format).
qint64 qtAllocationBytes(const QSize& size, QImage::Format format) {
    const qint64 depth = format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
    const qint64 bytesPerLine = (qint64(size.width()) * depth + 31) / 32 * 4;
    return bytesPerLine * size.height();
}

// The most Qt allocates for one picture it reads; 0 for no limit.
qint64 qtAllocationLimitBytes() {
    return qint64(QImageReader::allocationLimit()) * 1024 * 1024;
}

// Bytes from the start of a bitmap's header to its pixels.
qint64 dibPixelOffset(const QByteArray& dib) {
    const quint32 headerSize = le32(dib, 0);
    if (headerSize == 12) { // the old core header: three-byte colour entries
        const int bits = le16(dib, 10);
        return 12 + (bits <= 8 ? 3LL << bits : 0);
    }
    if (headerSize < 40 || headerSize > 1024)
        return -1;
    const int bits = le16(dib, 14);
    const quint32 compression = le32(dib, 16);
    quint32 colours = le32(dib, 32);
    if (colours == 0 && bits <= 8)
        colours = 1u << bits;
    if (colours > 256)
        return -1;
    qint64 masks = 0;
    if (headerSize == 40 && (compression == 3 || compression == 6)) // BI_BITFIELDS, BI_ALPHABITFIELDS
        masks = compression == 3 ? 12 : 16;
    return qint64(headerSize) + masks + qint64(colours) * 4;
}

// Uncompressed pixels may fall short of the rows their header declares by this many pixels,
// as a writer that leaves out the last padding does; beyond it a header of a few bytes would
// claim a picture of any size.
constexpr qint64 kMissingPixelsAllowed = 64 * 64;

// Whether a bitmap holds the pixels its header declares, within kMissingPixelsAllowed. Only
// uncompressed rows have a length known beforehand: compressed pixels are the decoder's to
// judge.
bool dibHoldsItsPixels(const QByteArray& dib, qint64 offset, qint64 width, qint64 height) {
    const bool core = le32(dib, 0) == 12;
    const qint64 bits = core ? le16(dib, 10) : le16(dib, 14);
    const quint32 compression = core ? 0 : le32(dib, 16);
    if (compression != 0 && compression != 3 && compression != 6) // BI_RGB, BI_BITFIELDS, BI_ALPHABITFIELDS
        return true;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return true;
    const qint64 rows = (width * bits + 31) / 32 * 4 * height;
    const qint64 missing = rows - (qint64(dib.size()) - offset);
    return missing * 8 <= kMissingPixelsAllowed * bits;
}

// The size a bitmap's header declares; invalid for a header the decoder would not take, or
// one whose data lacks the pixels it declares.
QSize dibSize(const QByteArray& dib) {
    const qint64 offset = dibPixelOffset(dib);
    if (offset < 0 || offset > dib.size())
        return {};
    qint64 width = 0;
    qint64 height = 0;
    if (le32(dib, 0) == 12) {
        width = le16(dib, 4);
        height = le16(dib, 6);
    } else {
        width = qint32(le32(dib, 4));
        height = qint32(le32(dib, 8));
        height = height < 0 ? -height : height; // a top-down bitmap
    }
    if (width < 1 || height < 1 || width > 32767 || height > 32767)
        return {};
    if (!dibHoldsItsPixels(dib, offset, width, height))
        return {};
    return QSize{int(width), int(height)};
}

void keepLargerSize(QSize& best, const QSize& candidate) {
    if (candidate.isValid() && (!best.isValid() || qint64(candidate.width()) * candidate.height() >
                                                       qint64(best.width()) * best.height()))
        best = candidate;
}

// Calls `visit` with each bitmap a Windows metafile's bitmap records hold (a placeable
// header in front is allowed); false when the bytes are no such metafile.
template <typename Visit> bool forEachWmfDib(const QByteArray& wmf, Visit visit) {
    qint64 at = 0;
    if (le32(wmf, 0) == 0x9AC6CDD7u)
        at = 22; // the placeable header
    const quint16 type = le16(wmf, at);
    const quint16 headerWords = le16(wmf, at + 2);
    if ((type != 1 && type != 2) || headerWords != 9)
        return false;
    at += 18;
    while (at + 6 <= wmf.size()) {
        const qint64 recordBytes = qint64(le32(wmf, at)) * 2;
        const quint16 function = le16(wmf, at + 4);
        if (recordBytes < 6 || at + recordBytes > wmf.size() || function == 0)
            break;
        qint64 dibAt = -1;
        switch (function) {
        case 0x0F43: // META_STRETCHDIB
            dibAt = 28;
            break;
        case 0x0B41: // META_DIBSTRETCHBLT
            dibAt = 26;
            break;
        case 0x0940: // META_DIBBITBLT
            dibAt = 22;
            break;
        case 0x0D33: // META_SETDIBTODEV
            dibAt = 24;
            break;
        default:
            break;
        }
        if (dibAt > 0 && dibAt < recordBytes)
            visit(wmf.mid(at + dibAt, recordBytes - dibAt));
        at += recordBytes;
    }
    return true;
}

// The same for an enhanced metafile's bitmap records: each bitmap's header and pixels.
template <typename Visit> bool forEachEmfDib(const QByteArray& emf, Visit visit) {
    if (le32(emf, 0) != 1) // EMR_HEADER
        return false;
    qint64 at = 0;
    while (at + 8 <= emf.size()) {
        const quint32 type = le32(emf, at);
        const qint64 size = le32(emf, at + 4);
        if (size < 8 || at + size > emf.size() || size % 4 != 0)
            break;
        qint64 fields = -1;
        switch (type) {
        case 76: // EMR_BITBLT
        case 77: // EMR_STRETCHBLT
            fields = 84;
            break;
        case 80: // EMR_SETDIBITSTODEVICE
        case 81: // EMR_STRETCHDIBITS
            fields = 48;
            break;
        default:
            break;
        }
        if (fields > 0 && fields + 16 <= size) {
            const qint64 bmiAt = le32(emf, at + fields);
            const qint64 bmiSize = le32(emf, at + fields + 4);
            const qint64 bitsAt = le32(emf, at + fields + 8);
            const qint64 bitsSize = le32(emf, at + fields + 12);
            if (bmiSize > 0 && bmiAt + bmiSize <= size && bitsAt + bitsSize <= size)
                visit(emf.mid(at + bmiAt, bmiSize) + emf.mid(at + bitsAt, bitsSize));
        }
        at += size;
    }
    return true;
}

} // namespace

namespace {

// An image reader over the bytes, and the size their header declares (invalid when it
// declares none, or the bytes are no image Qt can read). Nothing is decoded.
class HeaderReader {
public:
    HeaderReader(const QByteArray& bytes, const char* format) {
        if (bytes.isEmpty())
            return;
        mBuffer.setData(bytes);
        mBuffer.open(QIODevice::ReadOnly);
        mReader.setDevice(&mBuffer);
        if (format)
            mReader.setFormat(format);
        if (!mReader.canRead())
            return;
        const QSize size = mReader.size();
        if (size.isValid() && !size.isEmpty())
            mSize = size;
    }
    QSize size() const { return mSize; }
    QImageReader& reader() { return mReader; }

private:
    QBuffer mBuffer;
    QImageReader mReader;
    QSize mSize;
};

} // namespace

bool PictureReader::fitsLimit(const QSize& size) {
    return size.isValid() && qint64(size.width()) * qint64(size.height()) * 4 <= kAllocationLimitBytes;
}

QSize PictureReader::imageFileSize(const QByteArray& bytes, const char* format) {
    return HeaderReader(bytes, format).size();
}

QImage PictureReader::decodeImageFile(const QByteArray& bytes, const char* format) {
    // The declared size decides before a single pixel is allocated; a file that declares
    // none cannot be judged, and is not read.
    HeaderReader header(bytes, format);
    const QSize size = header.size();
    if (!size.isValid())
        return {};
    if (!fitsLimit(size))
        throw PictureMemoryError(size, kAllocationLimitBytes);
    const QImage::Format decoded = header.reader().imageFormat();
    const qint64 qtLimit = qtAllocationLimitBytes();
    if (qtLimit > 0 && qtAllocationBytes(size, decoded) > qtLimit)
        throw PictureMemoryError(size, qtLimit);
    countDecoded(qint64(size.width()) * size.height());
    QImage image;
    if (!header.reader().read(&image)) {
        // Bad data and a picture no memory was found for fail alike: a picture of the size
        // that cannot be allocated either tells the second.
        QImage probe(size, decoded == QImage::Format_Invalid ? QImage::Format_ARGB32 : decoded);
        PictureMemoryError::raiseIfNull(probe, size);
        return {};
    }
    // A picture read whole and then turned by its orientation is null when the turned copy
    // could not be made.
    PictureMemoryError::raiseIfNull(image, size);
    // The picture may come out turned, never larger than declared.
    if (qint64(image.width()) * image.height() > qint64(size.width()) * size.height())
        return {};
    return image;
}

QImage PictureReader::decodeDib(const QByteArray& dib) {
    // A header without its pixels is never decoded: the decoder would allocate what it claims.
    if (!dibSize(dib).isValid())
        return {};
    const qint64 offset = dibPixelOffset(dib);
    QByteArray file("BM");
    putLe32(file, quint32(14 + dib.size()));
    putLe32(file, 0);
    putLe32(file, quint32(14 + offset));
    file += dib;
    return decodeImageFile(file, "bmp");
}

namespace {
// Only the largest bitmap by its header is decoded: the others would be made only to be
// dropped.
template <typename ForEachDib> QImage decodeLargestDib(const QByteArray& bytes, ForEachDib forEachDib) {
    QSize largest;
    QByteArray chosen;
    forEachDib(bytes, [&](const QByteArray& dib) {
        const QSize before = largest;
        keepLargerSize(largest, dibSize(dib));
        if (largest != before)
            chosen = dib;
    });
    return chosen.isEmpty() ? QImage() : PictureReader::decodeDib(chosen);
}
} // namespace

QImage PictureReader::decodeWmfRaster(const QByteArray& wmf) {
    return decodeLargestDib(
        wmf, [](const QByteArray& bytes, const auto& visit) { return forEachWmfDib(bytes, visit); });
}

QImage PictureReader::decodeEmfRaster(const QByteArray& emf) {
    return decodeLargestDib(
        emf, [](const QByteArray& bytes, const auto& visit) { return forEachEmfDib(bytes, visit); });
}

QSize PictureReader::measure(const QByteArray& bytes) const {
    // The same order as read: the first kind that gives a picture is the one read decodes.
    QSize size = imageFileSize(bytes);
    if (size.isValid())
        return size;
    forEachWmfDib(bytes, [&size](const QByteArray& dib) { keepLargerSize(size, dibSize(dib)); });
    if (!size.isValid())
        forEachEmfDib(bytes, [&size](const QByteArray& dib) { keepLargerSize(size, dibSize(dib)); });
    if (!size.isValid())
        size = dibSize(bytes);
    return size;
}

QImage PictureReader::read(const QByteArray& bytes) const {
    QImage image = decodeImageFile(bytes);
    if (image.isNull())
        image = decodeWmfRaster(bytes);
    if (image.isNull())
        image = decodeEmfRaster(bytes);
    if (image.isNull())
        image = decodeDib(bytes);
    return image;
}

namespace {
std::atomic<qint64> gDecodedPixels{0};
} // namespace

qint64 PictureReader::decodedPixels() {
    return gDecodedPixels.load(std::memory_order_relaxed);
}

void PictureReader::countDecoded(qint64 pixels) {
    gDecodedPixels.fetch_add(pixels, std::memory_order_relaxed);
}

QString PictureMemoryError::describe(QSize size, qint64 limitBytes) {
    const QString picture = size.isValid()
                                ? QStringLiteral("A picture of %1 × %2 pixels").arg(size.width()).arg(size.height())
                                : QStringLiteral("A picture");
    if (limitBytes > 0)
        return picture + QStringLiteral(" was refused: one picture may take %1 MB of memory at most")
                             .arg(limitBytes / (1024 * 1024));
    return picture + QStringLiteral(" was refused: there was not enough memory to make it");
}

void PictureMemoryError::raiseIfNull(const QImage& picture, QSize size) {
    if (picture.isNull())
        throw PictureMemoryError(size);
}

const PictureReader& PictureReader::standard() {
    static const PictureReader reader;
    return reader;
}
