#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

// Pictures built by the tests themselves, so that no encoder version or outside file
// enters: a tiny image in a given format, and the same raster as a bitmap inside a Windows
// metafile or an enhanced metafile.
namespace PictureFixtures {

inline QImage twoByOne() {
    QImage image(2, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(1, 0, qRgb(0, 0, 255));
    return image;
}

inline QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

inline void putLe16(QByteArray& b, int v) {
    b += char(v & 0xFF);
    b += char((v >> 8) & 0xFF);
}

inline void putLe32(QByteArray& b, qint64 v) {
    for (int i = 0; i < 4; ++i)
        b += char((v >> (8 * i)) & 0xFF);
}

// A 24-bit bottom-up bitmap without a file header.
inline QByteArray dib(const QImage& image) {
    const int rowBytes = (image.width() * 3 + 3) / 4 * 4;
    QByteArray out;
    putLe32(out, 40);
    putLe32(out, image.width());
    putLe32(out, image.height());
    putLe16(out, 1);
    putLe16(out, 24);
    putLe32(out, 0);
    putLe32(out, rowBytes * image.height());
    putLe32(out, 2835);
    putLe32(out, 2835);
    putLe32(out, 0);
    putLe32(out, 0);
    for (int y = image.height() - 1; y >= 0; --y) {
        QByteArray row;
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            row += char(qBlue(p));
            row += char(qGreen(p));
            row += char(qRed(p));
        }
        row.append(rowBytes - row.size(), '\0');
        out += row;
    }
    return out;
}

// A metafile: its header, one META_STRETCHDIB record holding the bitmap, the end record.
inline QByteArray wmfWithDib(const QImage& image) {
    const QByteArray bitmap = dib(image);
    QByteArray record;
    putLe32(record, 0xCC0020); // SRCCOPY
    putLe16(record, 0);        // colour usage
    for (int v : {image.height(), image.width(), 0, 0, image.height(), image.width(), 0, 0})
        putLe16(record, v);
    record += bitmap;
    if (record.size() % 2)
        record += '\0';
    QByteArray wmf;
    putLe16(wmf, 1);
    putLe16(wmf, 9);
    putLe16(wmf, 0x300);
    const qint64 words = 9 + (6 + record.size()) / 2 + 3;
    putLe32(wmf, words);
    putLe16(wmf, 0);
    putLe32(wmf, (6 + record.size()) / 2);
    putLe16(wmf, 0);
    putLe32(wmf, (6 + record.size()) / 2);
    putLe16(wmf, 0x0F43);
    wmf += record;
    putLe32(wmf, 3);
    putLe16(wmf, 0);
    return wmf;
}

// An enhanced metafile: a header record, one EMR_STRETCHDIBITS with the bitmap, EMR_EOF.
inline QByteArray emfWithDib(const QImage& image) {
    const QByteArray bitmap = dib(image);
    const QByteArray info = bitmap.left(40);
    const QByteArray bits = bitmap.mid(40);
    QByteArray header;
    putLe32(header, 1);
    putLe32(header, 88);
    header.append(80, '\0');
    QByteArray record;
    putLe32(record, 81);
    const qint64 size = 80 + info.size() + bits.size();
    putLe32(record, size);
    record.append(16, '\0'); // bounds
    for (int v : {0, 0, 0, 0, image.width(), image.height()})
        putLe32(record, v);
    putLe32(record, 80);
    putLe32(record, info.size());
    putLe32(record, 80 + info.size());
    putLe32(record, bits.size());
    putLe32(record, 0);
    putLe32(record, 0xCC0020);
    putLe32(record, image.width());
    putLe32(record, image.height());
    record += info;
    record += bits;
    QByteArray end;
    putLe32(end, 14);
    putLe32(end, 20);
    end.append(12, '\0');
    return header + record + end;
}

} // namespace PictureFixtures
