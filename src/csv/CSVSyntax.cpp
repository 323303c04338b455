/*
 * Splits, trims and classifies single lines of delimited text, working on one line at a time and
 * keeping no state between calls. Quotes are tracked by an open or closed flag that each quote
 * character flips, so callers must pass text that begins outside quotes. Callers trim a line
 * before they split it, using the same delimiter for both, because the trimming spares the
 * characters that the split will cut at. chooseDelimiter only counts characters and ignores
 * quotes.
 */
#include "csv/CSVSyntax.h"

#include <array>

namespace CSVSyntax {

QStringList split(QStringView line, QStringView delimiter, QChar quote) {
    const qsizetype n = line.size();
    const qsizetype delimiterLength = delimiter.size();
    QStringList fields;
    // The count includes delimiters inside quotes, so it may reserve too much but never too
    // little.
    if (delimiterLength == 1)
        fields.reserve(line.count(delimiter[0]) + 1);
    // Most fields hold no quote and are copied in one piece. Once a quote turns up in a
    // field, the field is collected piece by piece, leaving out the quoting characters.
    QString field;
    bool collecting = false;
    bool quoted = false;
    qsizetype runStart = 0; // start of the characters not yet copied
    auto endField = [&](qsizetype end) {
        if (collecting) {
            field += line.sliced(runStart, end - runStart);
            fields.append(std::move(field));
            field = QString();
            collecting = false;
        } else {
            fields.append(line.sliced(runStart, end - runStart).toString());
        }
    };
    qsizetype i = 0;
    while (i < n) {
        const QChar c = line[i];
        if (c == quote) {
            // For a,"b""c",d the second field is gathered as b, one quote, then c. The doubled
            // quote is recognised only while a quoted stretch is open; outside one, two quotes
            // open and close an empty stretch.
            field += line.sliced(runStart, i - runStart);
            collecting = true;
            if (quoted && i + 1 < n && line[i + 1] == quote) {
                field += quote;
                i += 2;
            } else {
                quoted = !quoted;
                ++i;
            }
            runStart = i;
            continue;
        }
        // The length test must come before the slice, which may not reach past the end of the
        // line. With an empty delimiter nothing is cut and the whole line is one field.
        if (!quoted && delimiterLength > 0 && c == delimiter[0] && n - i >= delimiterLength &&
            line.sliced(i, delimiterLength) == delimiter) {
            endField(i);
            i += delimiterLength;
            runStart = i;
            continue;
        }
        ++i;
    }
    // The last field has no delimiter behind it, so "a," gives two fields, the second one empty.
    endField(n);
    return fields;
}

namespace {
bool isTrimmable(QChar c, QStringView delimiter) {
    return c.isSpace() && c != u'\t' && !delimiter.contains(c);
}
} // namespace

QString trimLine(const QString& line, QStringView delimiter) {
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && isTrimmable(line[begin], delimiter))
        ++begin;
    while (end > begin && isTrimmable(line[end - 1], delimiter))
        --end;
    if (begin == 0 && end == line.size())
        return line;
    return line.sliced(begin, end - begin);
}

bool isBlank(QStringView line) {
    for (QChar c : line) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

QChar chooseDelimiter(QStringView line) {
    struct Candidate {
        QLatin1String name;
        QChar character;
    };
    static const std::array<Candidate, 4> kCandidates{{{QLatin1String("Comma"), u','},
                                                       {QLatin1String("Tab"), u'\t'},
                                                       {QLatin1String("Semi"), u';'},
                                                       {QLatin1String("Pipe"), u'|'}}};
    // For "a;b,c" comma and semicolon both give two fields, and "Semi" sorts after "Comma", so the
    // semicolon wins. A line with none of the four ties at one field each and gives the tab.
    const Candidate* best = nullptr;
    qsizetype bestFields = 0;
    for (const Candidate& candidate : kCandidates) {
        const qsizetype fields = line.count(candidate.character) + 1;
        if (!best || fields > bestFields || (fields == bestFields && candidate.name > best->name)) {
            best = &candidate;
            bestFields = fields;
        }
    }
    return best->character;
}

QString neverClosedMessage(int line) {
    return QStringLiteral("The double quote opened on line %1 is never closed.").arg(line);
}

QString quotedLineEndsAsTokens(QStringView line, QChar quote) {
    QString out;
    out.reserve(line.size());
    bool quoted = false;
    const qsizetype n = line.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = line[i];
        // A doubled quote flips the flag twice and so leaves it as it was. The quotes themselves
        // are copied, because split still needs them.
        if (c == quote)
            quoted = !quoted;
        if (!quoted || (c != u'\r' && c != u'\n')) {
            out += c;
        } else if (c == u'\r' && i + 1 < n && line[i + 1] == u'\n') {
            out += kTokenCRLF;
            // Skipping the LF makes the pair one token instead of two.
            ++i;
        } else {
            out += c == u'\r' ? kTokenCR : kTokenLF;
        }
    }
    return out;
}

} // namespace CSVSyntax
