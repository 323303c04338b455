// The platform's picture reader: formats recognised from their bytes alone, bitmaps in
// memory and the raster of metafiles, within a memory limit.
#include "platform/PictureReader.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

void putLe16(QByteArray& b, int v) {
    b += char(v & 0xFF);
    b += char((v >> 8) & 0xFF);
}

void putLe32(QByteArray& b, qint64 v) {
    for (int i = 0; i < 4; ++i)
        b += char((v >> (8 * i)) & 0xFF);
}

QImage sample() {
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(qRgb(10, 20, 30));
    image.setPixel(2, 1, qRgb(200, 100, 50));
    return image;
}

// A bitmap as memory holds it: the file's bytes after its 14-byte file header.
QByteArray dibOf(const QImage& image) {
    return encoded(image, "BMP").mid(14);
}

TEST(PictureReader, RecognisesFormatsFromTheirBytes) {
    for (const char* format : {"PNG", "JPEG", "BMP"}) {
        const QImage image = PictureReader().read(encoded(sample(), format));
        EXPECT_EQ(image.size(), QSize(3, 2)) << format;
    }
    // Qt writes no GIF: a one-pixel file byte by byte.
    const QByteArray gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
                         ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                         35);
    EXPECT_EQ(PictureReader().read(gif).size(), QSize(1, 1));
}

TEST(PictureReader, ReadsARawBitmap) {
    const QImage image = PictureReader().read(dibOf(sample()));
    ASSERT_EQ(image.size(), QSize(3, 2));
    EXPECT_EQ(image.pixel(2, 1), qRgb(200, 100, 50));
}

TEST(PictureReader, TakesTheRasterOfAMetafile) {
    const QByteArray bitmap = dibOf(sample());
    QByteArray record;
    putLe32(record, 0xCC0020);
    for (int i = 0; i < 8; ++i)
        putLe16(record, 0);
    record += bitmap;
    if (record.size() % 2)
        record += '\0';
    QByteArray wmf;
    // A placeable header in front, as files on disk carry it.
    putLe32(wmf, 0x9AC6CDD7);
    wmf.append(18, '\0');
    for (int v : {1, 9, 0x300})
        putLe16(wmf, v);
    putLe32(wmf, 0);
    putLe16(wmf, 0);
    putLe32(wmf, 0);
    putLe16(wmf, 0);
    putLe32(wmf, (6 + record.size()) / 2);
    putLe16(wmf, 0x0B41); // META_DIBSTRETCHBLT
    wmf += record;
    putLe32(wmf, 3);
    putLe16(wmf, 0);
    const QImage image = PictureReader().read(wmf);
    ASSERT_EQ(image.size(), QSize(3, 2));
    EXPECT_EQ(image.pixel(2, 1), qRgb(200, 100, 50));
}

TEST(PictureReader, VectorOnlyOrBrokenDataGivesNothing) {
    QByteArray vectorOnly;
    for (int v : {1, 9, 0x300})
        putLe16(vectorOnly, v);
    vectorOnly.append(12, '\0');
    putLe32(vectorOnly, 5);
    putLe16(vectorOnly, 0x0418); // an ellipse
    vectorOnly.append(4, '\0');
    EXPECT_TRUE(PictureReader().read(vectorOnly).isNull());
    EXPECT_TRUE(PictureReader().read("").isNull());
    EXPECT_TRUE(PictureReader().read("garbage bytes").isNull());
    const QByteArray png = encoded(sample(), "PNG");
    EXPECT_TRUE(PictureReader().read(png.left(png.size() - 20)).isNull());
}

TEST(PictureReader, RefusesPicturesBeyondTheMemoryLimit) {
    EXPECT_EQ(PictureReader::kAllocationLimitBytes, 128LL * 1024 * 1024);
    // A sound picture of 8192 x 8193 pixels would take just over 128 MB: refused with its
    // size before a pixel is decoded, never passed over as bad data.
    QImage bits(8192, 8193, QImage::Format_Mono);
    bits.fill(1);
    const QByteArray png = encoded(bits, "PNG");
    EXPECT_EQ(PictureReader().measure(png), QSize(8192, 8193));
    try {
        PictureReader().read(png);
        ADD_FAILURE() << "no refusal";
    } catch (const PictureMemoryError& error) {
        EXPECT_EQ(error.size(), QSize(8192, 8193));
        EXPECT_EQ(error.message(), QStringLiteral("A picture of 8192 × 8193 pixels was refused: one picture may "
                                                  "take 128 MB of memory at most"));
    }

    // A bitmap header that declares 20000 x 20000 pixels of 32 bits (1.6 GB) and holds none
    // is bad data, not a picture too large: no size, no refusal, nothing decoded.
    QByteArray header;
    putLe32(header, 40);
    putLe32(header, 20000);
    putLe32(header, 20000);
    putLe16(header, 1);
    putLe16(header, 32);
    header.append(24, '\0');
    header.append(64, '\0');
    EXPECT_FALSE(PictureReader().measure(header).isValid());
    EXPECT_TRUE(PictureReader::decodeDib(header).isNull());
}

// A Windows metafile whose bitmap records hold the bitmaps, in order.
QByteArray wmfOf(const QList<QByteArray>& bitmaps) {
    QByteArray wmf;
    for (int v : {1, 9, 0x300})
        putLe16(wmf, v);
    wmf.append(12, '\0');
    for (const QByteArray& bitmap : bitmaps) {
        QByteArray record;
        putLe32(record, 0xCC0020);
        for (int i = 0; i < 8; ++i)
            putLe16(record, 0);
        record += bitmap;
        if (record.size() % 2)
            record += '\0';
        putLe32(wmf, (6 + record.size()) / 2);
        putLe16(wmf, 0x0B41); // META_DIBSTRETCHBLT
        wmf += record;
    }
    putLe32(wmf, 3);
    putLe16(wmf, 0);
    return wmf;
}

// The size read would decode, told from the headers alone; what it cannot tell read does not
// decode.
TEST(PictureReader, MeasuresWhatItWouldDecodeFromTheHeaders) {
    QImage larger(5, 4, QImage::Format_RGB32);
    larger.fill(qRgb(1, 2, 3));
    // A bitmap header that declares 4000 x 3000 pixels of 24 bits with none of them present.
    QByteArray claim;
    putLe32(claim, 40);
    putLe32(claim, 4000);
    putLe32(claim, -3000); // top-down
    putLe16(claim, 1);
    putLe16(claim, 24);
    claim.append(24, '\0');
    const struct {
        const char* name;
        QByteArray bytes;
        QSize size;
    } cases[] = {
        {"PNG", encoded(sample(), "PNG"), QSize(3, 2)},
        {"JPEG", encoded(sample(), "JPEG"), QSize(3, 2)},
        {"raw bitmap", dibOf(sample()), QSize(3, 2)},
        {"metafile: its largest bitmap", wmfOf({dibOf(sample()), dibOf(larger), dibOf(sample())}),
         QSize(5, 4)},
        // Uncompressed rows have a known length: a claim without them is bad data, a
        // bitmap short of a few bytes is still what it declares.
        {"a bitmap header's claim without its pixels", claim, QSize()},
        {"a bitmap short of its last bytes", dibOf(larger).chopped(6), QSize(5, 4)},
        {"garbage", QByteArray("garbage bytes"), QSize()},
        {"nothing", QByteArray(), QSize()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PictureReader().measure(c.bytes), c.size);
        if (c.size.isValid() && c.size.width() < 100) {
            EXPECT_EQ(PictureReader().read(c.bytes).size(), c.size);
        }
    }
}

} // namespace
