#include "csv/sbMassageText.h"

#include "core/RuntimeException.h"
#include "csv/CSVFileText.h"
#include "csv/CSVSyntax.h"

#include <QFileInfo>

namespace {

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
        throw UnsupportedFormatException(CSVSyntax::neverClosedMessage(quoteOpenedOnLine));
    }
    if (runStart == 0)
        return text;
    out += QStringView(text).sliced(runStart, n - runStart);
    return out;
}

// A text that holds an LF is cut at every LF, a CR just before it going with it, so that
// CR LF and LF lines may follow each other; otherwise at CR. A lone CR in a text of LF lines
// stays in its line.
QStringList cutIntoLines(const QString& text) {
    if (!text.contains(u'\n'))
        return text.split(u'\r');
    QStringList lines = text.split(u'\n');
    for (QString& line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    return lines;
}

} // namespace

void sbMassageText::setInputFile(const QString& path) {
    if (path.isEmpty())
        throw NilObjectException(QStringLiteral("Nil file"));
    if (!QFileInfo::exists(path))
        return;
    Reset();
    mIntFile = path;
    mRawText = CSVFileText::read(path);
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
