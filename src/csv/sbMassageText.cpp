#include "csv/sbMassageText.h"

#include "app/core/RuntimeException.h"
#include "csv/CSVIOException.h"
#include "csv/CSVSyntax.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>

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

QString readWholeFile(const QString& path) {
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        // Qt opens a folder successfully and then refuses it itself, so errno holds nothing
        // of that failure; reading a folder is what the system reports as EISDIR.
        const int error = errno;
        const int code = (error == 0 && QFileInfo(path).isDir()) ? EISDIR : error;
        throw CSVIOException(
            QStringLiteral("The file \"%1\" cannot be opened: %2").arg(path, file.errorString()), code);
    }
    errno = 0;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        const int code = errno;
        throw CSVIOException(
            QStringLiteral("The file \"%1\" cannot be read: %2").arg(path, file.errorString()), code);
    }
    return decodeUtf8(bytes, path);
}

// One pass over the text: outside quotes every character is copied; inside quotes each
// line end becomes its token. Every quote toggles the state, so a doubled quote inside a
// quoted value closes and reopens it and both characters are kept for the splitter.
QString protectQuotedLineEnds(const QString& text) {
    QString out; // stays empty until the first replacement: most files have none
    bool quoted = false;
    int line = 1;
    int quoteOpenedOnLine = 0;
    const qsizetype n = text.size();
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == CSVSyntax::kQuote) {
            quoted = !quoted;
            if (quoted)
                quoteOpenedOnLine = line;
            continue;
        }
        if (c != u'\r' && c != u'\n')
            continue;
        const bool crlf = c == u'\r' && i + 1 < n && text[i + 1] == u'\n';
        if (quoted) {
            if (out.isEmpty())
                out.reserve(text.size() + text.size() / 16);
            out += QStringView(text).sliced(runStart, i - runStart);
            out += crlf ? CSVSyntax::kTokenCRLF : (c == u'\r' ? CSVSyntax::kTokenCR : CSVSyntax::kTokenLF);
            runStart = i + (crlf ? 2 : 1);
        }
        if (crlf)
            ++i;
        ++line;
    }
    if (quoted) {
        throw UnsupportedFormatException(
            QStringLiteral("The double quote opened on line %1 is never closed.").arg(quoteOpenedOnLine));
    }
    if (runStart == 0)
        return text;
    out += QStringView(text).sliced(runStart, n - runStart);
    return out;
}

// A text that holds a CR LF anywhere is cut only at CR LF; otherwise at LF; otherwise at CR.
QStringList cutIntoLines(const QString& text) {
    if (text.contains(QLatin1String("\r\n")))
        return text.split(QLatin1String("\r\n"));
    if (text.contains(u'\n'))
        return text.split(u'\n');
    return text.split(u'\r');
}

} // namespace

void sbMassageText::setInputFile(const QString& path) {
    if (path.isEmpty())
        throw NilObjectException(QStringLiteral("Nil file"));
    if (!QFileInfo::exists(path))
        return;
    Reset();
    mIntFile = path;
    mRawText = readWholeFile(path);
    Process();
}

void sbMassageText::Reset() {
    mIntFile.clear();
    mCorrectedText.clear();
    mCorrectedLines.clear();
}

void sbMassageText::Process() {
    if (CSVSyntax::isBlank(mRawText))
        return;
    const QString text = std::move(mRawText);
    mRawText = QString();
    QString corrected = protectQuotedLineEnds(text);
    QStringList lines = cutIntoLines(corrected);
    lines.removeIf([](const QString& line) { return CSVSyntax::isBlank(line); });
    mCorrectedText = std::move(corrected);
    mCorrectedLines = std::move(lines);
}
