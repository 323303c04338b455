#include "csv/CSVRecordScanner.h"

#include "core/RuntimeException.h"
#include "csv/CSVSyntax.h"

#include <algorithm>
#include <cstring>

namespace CSVRecordScanner {

namespace {

// What a text is cut at: every LF outside quotes, with a CR just before it, when it holds
// one; else every CR. Files put together by several programs mix CR LF and LF, and each of
// those ends a record; a lone CR among them is a stray character of the line. The walk
// cannot know which before its end, so it takes the kind of the first line end it meets and
// starts again in the rare text where a later LF proves a CR cut wrong.
enum class LineEnds { NotYetSeen, CR, LF };

enum class LineOutcome { Row, Blank, StartAgain };

// Short cells repeat a great deal (flags, hours, codes): equal ones share one string, which
// spares a file of thousands of rows most of its allocations. A cell whose slot holds
// another text takes the slot over, so the texts that keep coming back stay.
class CellPool {
public:
    CellPool() : mSlots(kSlots) {}

    QString cell(const QChar* text, qsizetype length) {
        if (length > kLongest)
            return QString(text, length);
        QString& slot = mSlots[hash(text, length) & (kSlots - 1)];
        if (slot.size() != length || std::memcmp(slot.constData(), text, length * sizeof(QChar)) != 0)
            slot = QString(text, length);
        return slot;
    }

private:
    static constexpr qsizetype kSlots = 4096; // a power of two
    static constexpr qsizetype kLongest = 24;

    static size_t hash(const QChar* text, qsizetype length) {
        size_t h = static_cast<size_t>(length);
        for (qsizetype i = 0; i < length; ++i)
            h = h * 31 + text[i].unicode();
        return h ^ (h >> 11) ^ (h >> 23);
    }

    QList<QString> mSlots;
};

class Walk {
public:
    Walk(const QString& text, const QString& delimiter, bool hasHeading, LineEnds lineEnds)
        : mText(text.constData()), mSize(text.size()), mHasHeading(hasHeading), mLineEnds(lineEnds) {
        setDelimiter(delimiter);
    }

    // False when a line end proved the cut wrong: the walk must start again with
    // lineEndsToStartWith().
    bool run();
    LineEnds lineEndsToStartWith() const { return mLineEnds; }
    Records takeRecords() { return std::move(mRecords); }

private:
    void setDelimiter(const QString& delimiter);
    LineOutcome scanLine(qsizetype& pos, qsizetype& lineEnd, bool cutAtDelimiter);
    void scanQuoted(qsizetype& i, QString& built);
    void readHeading(QStringView line);
    void appendRow(qsizetype lineLength);
    [[noreturn]] void throwNeverClosed() const;

    const QChar* mText;
    qsizetype mSize;
    bool mHasHeading;
    LineEnds mLineEnds;
    char16_t mDelimiter = 0;
    // A white-space delimiter leaves a line blank; any other one makes it a row.
    bool mDelimiterIsSpace = false;
    qsizetype mLastOpeningQuote = 0;
    QStringList mFields;
    CellPool mPool;
    Records mRecords;
};

void Walk::setDelimiter(const QString& delimiter) {
    mRecords.delimiter = delimiter;
    if (delimiter.isEmpty())
        return;
    mDelimiter = delimiter[0].unicode();
    mDelimiterIsSpace = delimiter[0].isSpace();
}

bool Walk::run() {
    bool headingPending = mHasHeading;
    qsizetype pos = 0;
    while (pos < mSize) {
        const qsizetype start = pos;
        qsizetype lineEnd = 0;
        const bool haveDelimiter = !mRecords.delimiter.isEmpty();
        const LineOutcome outcome = scanLine(pos, lineEnd, haveDelimiter);
        if (outcome == LineOutcome::StartAgain)
            return false;
        if (outcome == LineOutcome::Row && headingPending) {
            headingPending = false;
            readHeading(QStringView(mText + start, lineEnd - start));
        } else if (outcome == LineOutcome::Row && !haveDelimiter) {
            // Quotes are not considered in the choice, so the raw line counts the same.
            setDelimiter(QString(CSVSyntax::chooseDelimiter(QStringView(mText + start, lineEnd - start))));
            pos = start;
        } else if (outcome == LineOutcome::Row) {
            appendRow(pos - start);
            continue;
        }
        mFields.clear();
    }
    return true;
}

// One record from `pos` on: its fields go to mFields, `pos` moves behind its line end and
// `lineEnd` to where that line end begins.
LineOutcome Walk::scanLine(qsizetype& pos, qsizetype& lineEnd, bool cutAtDelimiter) {
    const QChar* const s = mText;
    const qsizetype n = mSize;
    // Before a delimiter is known the quote stands in for it: quotes are dealt with first.
    const char16_t delimiter = cutAtDelimiter ? mDelimiter : u'"';
    qsizetype i = pos;
    qsizetype runStart = i; // the characters from here on are not yet in a field
    bool quotedParts = false;
    bool nonBlank = false;
    QString built; // a field with quotes, gathered part by part

    auto endField = [&](qsizetype end) {
        if (!quotedParts) {
            qsizetype begin = runStart;
            while (begin < end && s[begin].isSpace())
                ++begin;
            while (end > begin && s[end - 1].isSpace())
                --end;
            if (begin == end) {
                mFields.append(QString());
                return;
            }
            nonBlank = true;
            mFields.append(mPool.cell(s + begin, end - begin));
            return;
        }
        built.append(s + runStart, end - runStart);
        QString field = std::move(built).trimmed();
        built = QString();
        quotedParts = false;
        mFields.append(std::move(field));
    };

    for (;;) {
        while (i < n) {
            const char16_t c = s[i].unicode();
            if (c == delimiter || c == u'"' || c == u'\r' || c == u'\n')
                break;
            ++i;
        }
        if (i == n) {
            endField(n);
            lineEnd = n;
            pos = n;
            return nonBlank ? LineOutcome::Row : LineOutcome::Blank;
        }
        const char16_t c = s[i].unicode();
        if (c == u'"') {
            built.append(s + runStart, i - runStart);
            quotedParts = true;
            nonBlank = true;
            scanQuoted(i, built);
            runStart = i;
            continue;
        }
        if (c == delimiter) {
            endField(i);
            nonBlank = nonBlank || !mDelimiterIsSpace;
            runStart = ++i;
            continue;
        }
        const bool crlf = c == u'\r' && i + 1 < n && s[i + 1].unicode() == u'\n';
        const LineEnds kind = (c == u'\r' && !crlf) ? LineEnds::CR : LineEnds::LF;
        if (mLineEnds == LineEnds::NotYetSeen)
            mLineEnds = kind;
        if (kind == mLineEnds) {
            endField(i);
            lineEnd = i;
            pos = i + (crlf ? 2 : 1);
            return nonBlank ? LineOutcome::Row : LineOutcome::Blank;
        }
        if (kind > mLineEnds) {
            mLineEnds = kind;
            return LineOutcome::StartAgain;
        }
        // A line end of a kind that does not cut this text is white space inside the line.
        ++i;
    }
}

// From the opening quote at `i` to behind its closing one. A doubled quote stands for one
// quote character; each line end becomes its token.
void Walk::scanQuoted(qsizetype& i, QString& built) {
    const QChar* const s = mText;
    const qsizetype n = mSize;
    mLastOpeningQuote = i;
    qsizetype runStart = ++i;
    for (;;) {
        while (i < n) {
            const char16_t c = s[i].unicode();
            if (c == u'"' || c == u'\r' || c == u'\n')
                break;
            ++i;
        }
        if (i == n)
            throwNeverClosed();
        const char16_t c = s[i].unicode();
        if (c == u'"') {
            if (i + 1 < n && s[i + 1].unicode() == u'"') {
                built.append(s + runStart, i + 1 - runStart);
                // The pair closes one quoted stretch and opens the next one.
                mLastOpeningQuote = i + 1;
                i += 2;
                runStart = i;
                continue;
            }
            built.append(s + runStart, i - runStart);
            ++i;
            return;
        }
        built.append(s + runStart, i - runStart);
        if (c == u'\r' && i + 1 < n && s[i + 1].unicode() == u'\n') {
            built += CSVSyntax::kTokenCRLF;
            i += 2;
        } else {
            built += c == u'\r' ? CSVSyntax::kTokenCR : CSVSyntax::kTokenLF;
            ++i;
        }
        runStart = i;
    }
}

// The names are neither trimmed nor unquoted beyond what the splitter does.
void Walk::readHeading(QStringView line) {
    const QString heading = CSVSyntax::trimLine(CSVSyntax::quotedLineEndsAsTokens(line), mRecords.delimiter);
    if (heading.isEmpty())
        return;
    if (mRecords.delimiter.isEmpty())
        setDelimiter(QString(CSVSyntax::chooseDelimiter(heading)));
    mRecords.header = CSVSyntax::split(heading, mRecords.delimiter);
}

void Walk::appendRow(qsizetype lineLength) {
    if (mRecords.rows.isEmpty())
        mRecords.rows.reserve(mSize / std::max<qsizetype>(lineLength, 1) + 1);
    const qsizetype columns = mFields.size();
    mRecords.maxColumnCount = std::max<qint64>(mRecords.maxColumnCount, columns);
    sbCSVLine line;
    line.setDelimiter(mRecords.delimiter);
    line.setField(std::move(mFields));
    mRecords.rows.append(std::move(line));
    mFields = QStringList();
    mFields.reserve(columns);
}

void Walk::throwNeverClosed() const {
    int line = 1;
    for (qsizetype i = 0; i < mLastOpeningQuote; ++i) {
        const char16_t c = mText[i].unicode();
        if (c == u'\r' && mText[i + 1].unicode() == u'\n')
            ++i;
        if (c == u'\r' || c == u'\n')
            ++line;
    }
    throw UnsupportedFormatException(CSVSyntax::neverClosedMessage(line));
}

} // namespace

bool handles(const QString& delimiter) {
    if (delimiter.isEmpty())
        return true;
    const QChar c = delimiter[0];
    return delimiter.size() == 1 && c != CSVSyntax::kQuote && c != u'\r' && c != u'\n';
}

Records scan(const QString& text, const QString& delimiter, bool hasHeading) {
    LineEnds lineEnds = LineEnds::NotYetSeen;
    for (;;) {
        Walk walk(text, delimiter, hasHeading, lineEnds);
        if (walk.run())
            return walk.takeRecords();
        lineEnds = walk.lineEndsToStartWith();
    }
}

} // namespace CSVRecordScanner
