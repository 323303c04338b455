// Input normalisation and text preparation: every pass is one linear scan building its
// output once.
#include "richtext/rtf/RTFReader.h"
#include "richtext/rtf/RTFTokenScanner.h"

#include <cstring>

namespace {

bool isWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

QByteArrayView trimmedView(QByteArrayView text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isWhiteSpace(text[start]))
        ++start;
    while (end > start && isWhiteSpace(text[end - 1]))
        --end;
    return text.sliced(start, end - start);
}

// Whether the "\bin" at `pos` is a binary run; its digits go to `count`.
bool isBinCommand(const QByteArray& text, qsizetype pos, QByteArrayView& count) {
    count = {};
    qsizetype before = pos - 1;
    while (before >= 0 && text[before] == '\f')
        --before;
    // At the start, or after a backslash (the letters of an escaped backslash's text).
    if (before < 0 || text[before] == '\\')
        return false;
    qsizetype end = pos + 4;
    while (end < text.size() && RTFTokenScanner::isDigit(text[end]))
        ++end;
    count = QByteArrayView(text).sliced(pos + 4, end - pos - 4);
    return RTFUtilities::leadingNumber(count) > 0;
}

// Whether a growing text ends with a control word whose number would run into following
// digits: a backslash that no other escapes (an odd run of them), letters, an optional
// "-", then digits. The text is read once, left to right, as it grows: looking back from
// its end at every "\bin" would walk over all the hexadecimal digits written before, and
// "\bin1 1" repeated would take time in the square of its length.
class OpenControlWordTracker {
public:
    // Reads the bytes of `out` not read yet; true when it ends with such a word.
    bool endsWithOpenControlWord(const QByteArray& out) {
        for (; mRead < out.size(); ++mRead)
            take(out[mRead]);
        return mState == State::Letters || mState == State::Dash || mState == State::Digits;
    }

private:
    // What the text read so far ends with.
    enum class State {
        Other,
        OddBackslashes, // a run of backslashes of odd length
        Letters,        // that, then letters
        Dash,           // that, then "-"
        Digits          // that, then digits (with or without the "-")
    };

    void take(char c) {
        if (c == '\\') {
            ++mBackslashes;
            mState = mBackslashes % 2 == 1 ? State::OddBackslashes : State::Other;
            return;
        }
        mBackslashes = 0;
        if (RTFTokenScanner::isLetter(c))
            mState =
                mState == State::OddBackslashes || mState == State::Letters ? State::Letters : State::Other;
        else if (c == '-')
            mState = mState == State::Letters ? State::Dash : State::Other;
        else if (RTFTokenScanner::isDigit(c))
            mState = mState == State::Letters || mState == State::Dash || mState == State::Digits
                         ? State::Digits
                         : State::Other;
        else
            mState = State::Other;
    }

    qsizetype mRead = 0;
    State mState = State::Other;
    // The length of the run of backslashes the text ends with (0: it ends with none).
    qint64 mBackslashes = 0;
};

// The positions of "{\fldrslt" (any case) that a closing brace and white space precede,
// with the brace's position.
struct ResultGroup {
    qsizetype closeBrace;
    qsizetype resultStart;
};

std::vector<ResultGroup> resultGroups(const QByteArray& text) {
    std::vector<ResultGroup> found;
    for (qsizetype r = RTFTokenScanner::find(text, "{\\fldrslt"); r >= 0;
         r = RTFTokenScanner::find(text, "{\\fldrslt", r + 1)) {
        qsizetype b = r - 1;
        while (b >= 0 && isWhiteSpace(text[b]))
            --b;
        if (b >= 0 && text[b] == '}')
            found.push_back({b, r});
    }
    return found;
}

// The code of a Symbol-font SYMBOL instruction, -1 for any other field. `whole` has no
// white space left.
qint64 symbolCode(QByteArrayView whole) {
    using RTFTokenScanner::isDigit;
    // A candidate needs a "fldrslt" at or after the end of its size with a "}" after that
    // word. That holds for a place exactly when it is not after the last "fldrslt" that a
    // "}" follows: found once, instead of searching to the end for every "symbol" (which
    // took time in the square of the length for the words repeated in one result).
    const qsizetype lastBrace = whole.lastIndexOf('}');
    qsizetype lastResult = -1;
    for (qsizetype r = RTFTokenScanner::find(whole, "fldrslt"); r >= 0 && r + 7 <= lastBrace;
         r = RTFTokenScanner::find(whole, "fldrslt", r + 1))
        lastResult = r;
    if (lastResult < 0)
        return -1;
    for (qsizetype s = RTFTokenScanner::find(whole, "symbol"); s >= 0;
         s = RTFTokenScanner::find(whole, "symbol", s + 1)) {
        qsizetype i = s + 6;
        const qsizetype digits = i;
        while (i < whole.size() && isDigit(whole[i]))
            ++i;
        if (i == digits || !RTFTokenScanner::matchesAt(whole, i, "\\\\f\"symbol\"\\\\s"))
            continue;
        qsizetype size = i + 14;
        const qsizetype sizeDigits = size;
        while (size < whole.size() && isDigit(whole[size]))
            ++size;
        if (size == sizeDigits || size > lastResult)
            continue;
        return RTFUtilities::leadingNumber(whole.sliced(digits, i - digits));
    }
    return -1;
}

} // namespace

QByteArray RTFReader::removeReturns(const QByteArray& text) {
    const char* in = text.constData();
    const qsizetype n = text.size();
    qsizetype lineEnds = 0;
    bool nul = false;
    for (qsizetype i = 0; i < n; ++i) {
        lineEnds += in[i] == '\r' || in[i] == '\n';
        nul = nul || in[i] == '\0';
    }
    if (lineEnds == 0 && !nul)
        return text;
    // One pass over the bytes as the earlier steps would leave them: NUL bytes gone and every
    // line ending (CR LF, CR, LF) one CR; `next` gives the next such byte, or -1 at the end.
    qsizetype i = 0;
    const auto next = [&]() -> int {
        while (i < n && in[i] == '\0')
            ++i;
        if (i >= n)
            return -1;
        const char c = in[i++];
        if (c == '\r') {
            qsizetype j = i;
            while (j < n && in[j] == '\0')
                ++j;
            if (j < n && in[j] == '\n')
                i = j + 1;
            return '\r';
        }
        return c == '\n' ? '\r' : uchar(c);
    };
    QByteArray out(n + 5 * lineEnds, Qt::Uninitialized);
    char* target = out.data();
    const auto put = [&target](const char* word, qsizetype size) {
        std::memcpy(target, word, size_t(size));
        target += size;
    };
    // Escaped backslashes stay, a backslash before a line end is a paragraph mark, every
    // other line end a "\null" word.
    int c = next();
    while (c >= 0) {
        const int following = c == '\\' ? next() : -2;
        if (c == '\\' && following == '\\') {
            put("\\\\", 2);
            c = next();
        } else if (c == '\\' && following == '\r') {
            put("\\par ", 5);
            c = next();
        } else if (c == '\r') {
            put("\\null ", 6);
            c = next();
        } else {
            *target++ = char(c);
            c = following == -2 ? next() : following;
        }
    }
    out.truncate(target - out.constData());
    return out;
}

QByteArray RTFReader::stripCommentGroups(const QByteArray& text) {
    qsizetype found = text.indexOf("{\\*\\");
    if (found < 0)
        return text;
    // The output starts only with the first group removed: a text that keeps every group
    // (field instructions) is returned as it is.
    QByteArray out;
    bool removed = false;
    qsizetype kept = 0;
    while (found >= 0) {
        const qsizetype word = found + 4;
        qsizetype wordEnd = word;
        while (wordEnd < text.size() && RTFTokenScanner::isLetter(text[wordEnd]))
            ++wordEnd;
        qsizetype close = -1;
        qint64 depth = 0;
        for (qsizetype i = word; i < text.size(); ++i) {
            if (text[i] == '{') {
                ++depth;
            } else if (text[i] == '}') {
                if (depth == 0) {
                    close = i;
                    break;
                }
                --depth;
            }
        }
        if (close < 0)
            break; // never closed: it stays, with everything after it
        const bool fieldInstruction =
            wordEnd - word == 7 && RTFTokenScanner::matchesAt(text, word, "fldinst");
        if (!fieldInstruction) {
            if (!removed)
                out.reserve(text.size());
            removed = true;
            out += QByteArrayView(text).sliced(kept, found - kept);
            kept = close + 1;
        }
        found = text.indexOf("{\\*\\", close + 1);
    }
    if (!removed)
        return text;
    out += QByteArrayView(text).sliced(kept);
    return out;
}

QByteArrayView RTFReader::stripGroupView(QByteArrayView text) {
    for (;;) {
        text = trimmedView(text);
        if (text.size() >= 2 && text.front() == '{' && text.back() == '}')
            text = trimmedView(text.sliced(1, text.size() - 2));
        if (!RTFTokenScanner::matchesAt(text, 0, "\\upr"))
            return text;
        text = text.sliced(4);
    }
}

QByteArray RTFReader::stripGroup(const QByteArray& text) {
    return stripGroupView(text).toByteArray();
}

bool RTFReader::startsWith(QByteArrayView text, QByteArrayView prefix) {
    qsizetype i = 0;
    while (i < text.size() && isWhiteSpace(text[i]))
        ++i;
    if (text.size() - i < prefix.size())
        return false;
    for (qsizetype k = 0; k < prefix.size(); ++k) {
        if (RTFTokenScanner::lower(text[i + k]) != RTFTokenScanner::lower(prefix[k]))
            return false;
    }
    return true;
}

qint64 RTFReader::scriptValue(qint64 direction, const QByteArray& parameter) {
    if (parameter.trimmed().isEmpty())
        return direction;
    return RTFUtilities::leadingNumber(parameter) == 0 ? 0 : direction;
}

bool RTFReader::booleanValue(const QByteArray& parameter) {
    if (parameter.trimmed().isEmpty())
        return true;
    return RTFUtilities::leadingNumber(parameter) != 0;
}

QByteArray RTFReader::convertBinaryCommands(const QByteArray& text) {
    qsizetype pos = RTFTokenScanner::find(text, "\\bin");
    if (pos < 0)
        return text;
    QByteArray out;
    out.reserve(text.size() * 2);
    OpenControlWordTracker openWord;
    qsizetype copyStart = 0;
    while (pos >= 0) {
        QByteArrayView count;
        if (isBinCommand(text, pos, count)) {
            out += QByteArrayView(text).sliced(copyStart, pos - copyStart);
            const qsizetype dataStart = qMin(pos + 4 + count.size() + 1, text.size());
            const qsizetype n = qMin<qsizetype>(RTFUtilities::leadingNumber(count), text.size() - dataStart);
            // The word before the data must end before its first digit, and the data must
            // not start with a blank: a blank only where a control word is still open.
            if (openWord.endsWithOpenControlWord(out))
                out += ' ';
            out += RTFUtilities::binaryToHex(QByteArrayView(text).sliced(dataStart, n));
            pos = dataStart + n;
            copyStart = pos;
        } else {
            pos += 4;
        }
        pos = RTFTokenScanner::find(text, "\\bin", pos);
    }
    if (copyStart < text.size())
        out += QByteArrayView(text).sliced(copyStart);
    return out;
}

QByteArray RTFReader::makeSubsitutions(const QByteArray& text) {
    const std::vector<ResultGroup> results = resultGroups(text);
    if (results.empty())
        return text;
    QByteArray out;
    qsizetype copied = 0;
    size_t next = 0;
    qsizetype from = 0;
    for (qsizetype start = RTFTokenScanner::find(text, "{\\*\\fldinst", from); start >= 0;
         start = RTFTokenScanner::find(text, "{\\*\\fldinst", from)) {
        // The instruction ends at the first brace that a result group follows.
        while (next < results.size() && results[next].closeBrace < start + 11)
            ++next;
        if (next == results.size())
            break;
        const ResultGroup& result = results[next];
        const qsizetype contentStart = result.resultStart + 9;
        const qsizetype end = text.indexOf('}', contentStart);
        if (end < 0)
            break;
        QByteArray compact;
        compact.reserve(end + 1 - start);
        for (qsizetype i = start; i <= end; ++i) {
            if (!isWhiteSpace(text[i]))
                compact += text[i];
        }
        const qint64 code = symbolCode(compact);
        if (code >= 0) {
            QByteArray hex = QByteArray::number(code, 16).toUpper();
            if (hex.size() == 1)
                hex.prepend('0');
            out += QByteArrayView(text).sliced(copied, start - copied);
            out += '{' + text.mid(contentStart, end - contentStart) + " \\'" + hex + '}';
            copied = end + 1;
        }
        from = end + 1;
    }
    if (copied == 0)
        return text;
    out += QByteArrayView(text).sliced(copied);
    return out;
}
