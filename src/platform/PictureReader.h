#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <new>

// A picture whose data is sound but whose pixels could not be made: no memory was found for
// them, or they would take more than one picture may (this reader's limit or Qt's). Data
// that is bad raises nothing: it gives no picture. Whoever reads pictures for a person tells
// them of this one; as a std::bad_alloc it fails anything that does not.
class PictureMemoryError : public std::bad_alloc {
public:
    // `limitBytes` is the limit the picture is beyond; 0 when memory ran out.
    explicit PictureMemoryError(QSize size, qint64 limitBytes = 0) : mSize(size), mLimitBytes(limitBytes) {}

    const char* what() const noexcept override { return "picture not made"; }
    QSize size() const { return mSize; }
    // Why, for the person whose picture it was.
    QString message() const { return describe(mSize, mLimitBytes); }
    static QString describe(QSize size, qint64 limitBytes = 0);

    // Raises the error for `size` when `picture` is null: a picture just allocated is null only
    // when no memory was found for it.
    static void raiseIfNull(const QImage& picture, QSize size);

private:
    QSize mSize;
    qint64 mLimitBytes = 0;
};

// The platform's reader of picture bytes: it recognises the kind from the data alone and
// decodes in memory, never through a file. What it reads: every format Qt's image readers
// know (PNG, JPEG, BMP, GIF...), a raw device-independent bitmap, and the raster picture a
// Windows metafile or enhanced metafile carries in its bitmap records. Vector drawing, Mac
// pictures and device-dependent bitmaps give no picture.
class PictureReader {
public:
    // No decode may need more than this for its pixels (decompression bombs, huge sizes).
    static constexpr qint64 kAllocationLimitBytes = 128LL * 1024 * 1024;
    // Whether a picture of the size is within kAllocationLimitBytes as 32-bit pixels: one
    // beyond it is refused by every decode, so whoever measures first can refuse it at once.
    static bool fitsLimit(const QSize& size);

    virtual ~PictureReader() = default;

    // Null when the bytes hold nothing it can read, or nothing whose size its headers give:
    // every picture is measured before its pixels are decoded. A picture its headers give
    // that cannot be made raises PictureMemoryError.
    virtual QImage read(const QByteArray& bytes) const;
    // The size read would decode, from the data's headers alone; invalid when read would
    // give no picture. A size beyond kAllocationLimitBytes is given: read refuses it.
    virtual QSize measure(const QByteArray& bytes) const;

    // A file format that Qt's image readers recognise from its bytes, and one whose header
    // gives its size. PictureMemoryError when that size cannot be made.
    static QImage decodeImageFile(const QByteArray& bytes, const char* format = nullptr);
    // That header's size; invalid when the bytes are no such file or declare no size.
    static QSize imageFileSize(const QByteArray& bytes, const char* format = nullptr);
    // A bitmap as it stands in memory: header, colour table and pixels, no file header.
    static QImage decodeDib(const QByteArray& dib);
    // The largest bitmap of a Windows metafile's bitmap records (a placeable header in
    // front is allowed).
    static QImage decodeWmfRaster(const QByteArray& wmf);
    // The largest bitmap of an enhanced metafile's bitmap records.
    static QImage decodeEmfRaster(const QByteArray& emf);

    // The reader used when no other is given.
    static const PictureReader& standard();

    // The pixels that this process's decoders have set out to make so far, counted so that a
    // picture left undecoded shows as such whatever the machine's speed. Decoders of other
    // forms (stored pixel text) add theirs.
    static qint64 decodedPixels();
    static void countDecoded(qint64 pixels);
};
