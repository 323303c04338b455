#include "csv/CSVFileText.h"

#include "core/RuntimeException.h"
#include "csv/CSVIOException.h"

#include <QByteArrayView>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>

namespace CSVFileText {

namespace {

// The physical line (counted from 1) of the first byte sequence that is not UTF-8. UTF-8
// never uses the bytes of CR or LF inside a sequence, so each line can be checked alone.
int firstInvalidUtf8Line(const QByteArray& bytes) {
    int line = 1;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i <= n; ++i) {
        const bool atEnd = i == n;
        const bool lineEnd =
            !atEnd && (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == n || bytes[i + 1] != '\n')));
        if (!atEnd && !lineEnd)
            continue;
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // The decoding runs only when its result becomes a QString.
        const QString decoded = decoder.decode(QByteArrayView(bytes).sliced(start, i - start));
        if (decoder.hasError())
            return line;
        ++line;
        start = i + 1;
    }
    return line;
}

QString decodeUtf8(const QByteArray& bytes, const QString& path) {
    // Stateless: a sequence cut off at the end of the file counts as invalid, it is not
    // kept back waiting for more bytes. The decoder drops a leading byte-order mark.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        throw UnsupportedFormatException(
            QStringLiteral("The file \"%1\" is not UTF-8 text: line %2 holds an invalid byte sequence.")
                .arg(path, QString::number(firstInvalidUtf8Line(bytes))));
    }
    return text;
}

[[noreturn]] void refuse(const QString& path, const QString& why, int code) {
    throw CSVIOException(QStringLiteral("The file \"%1\" cannot be read: %2").arg(path, why), code);
}

QString limitText(qint64 maxBytes) {
    if (maxBytes % (1024 * 1024) == 0)
        return QStringLiteral("%1 MB").arg(maxBytes / (1024 * 1024));
    return QStringLiteral("%1 bytes").arg(maxBytes);
}

// Judged from the path alone, before anything is opened.
void refuseWhatIsNoPlainFile(const QString& path, qint64 maxBytes) {
    const QFileInfo info(path);
    if (info.isDir())
        refuse(path, QStringLiteral("it is a folder, not a file."), EISDIR);
    if (!info.isFile())
        refuse(path, QStringLiteral("it is not a regular file (a device, a pipe or a socket)."), EINVAL);
    if (info.size() > maxBytes)
        refuse(path, QStringLiteral("it is larger than %1.").arg(limitText(maxBytes)), EFBIG);
}

} // namespace

QString read(const QString& path, qint64 maxBytes) {
    refuseWhatIsNoPlainFile(path, maxBytes);
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        const int code = errno;
        throw CSVIOException(
            QStringLiteral("The file \"%1\" cannot be opened: %2").arg(path, file.errorString()), code);
    }
    errno = 0;
    // Asking for the limit itself would allocate it whatever the file's size.
    QByteArray bytes = file.read(std::min(file.size(), maxBytes));
    if (file.error() == QFileDevice::NoError && !file.atEnd()) {
        // The file grew since it was measured: one byte above the limit is enough to tell.
        bytes += file.read(maxBytes + 1 - bytes.size());
    }
    if (file.error() != QFileDevice::NoError) {
        const int code = errno;
        throw CSVIOException(
            QStringLiteral("The file \"%1\" cannot be read: %2").arg(path, file.errorString()), code);
    }
    if (bytes.size() > maxBytes)
        refuse(path, QStringLiteral("it is larger than %1.").arg(limitText(maxBytes)), EFBIG);
    return decodeUtf8(bytes, path);
}

} // namespace CSVFileText
