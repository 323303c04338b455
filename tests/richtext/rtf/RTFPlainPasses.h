/*
 * Rewrites RTF text in three independent ways: cutting it into top-level groups and the text
 * between them, turning binary runs into hexadecimal digits, and replacing Symbol fields by their
 * result and a character. The functions share no state and leave their input as it is, so they can
 * be called in any order. Each pass walks the text from left to right and builds its output beside
 * it, with small helpers that look back over what was read or written. Their exact output is the
 * reference, odd cases included, so a change here changes what the reader is held to.
 */
#pragma once

// Three passes of the reader as first written: plain, and slow on some shapes (they copy or
// search again what they have seen, so some inputs take time in the square of their
// length). The tests compare the reader's passes with them on many small texts: the faster
// passes must give the same output for every input.
#include "richtext/rtf/RTFTokenScanner.h"
#include "richtext/rtf/RTFUtilities.h"

#include <QByteArray>
#include <QList>

#include <vector>

namespace RTFPlainPasses {

inline bool isWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A character is escaped by an odd number of backslashes right before it. In \\{ the two make one
// literal backslash and the brace counts; in \\\{ the third escapes the brace.
inline bool isEscaped(const QByteArray& text, qsizetype pos) {
    qsizetype count = 0;
    for (qsizetype i = pos - 1; i >= 0 && text[i] == '\\'; --i)
        ++count;
    return count % 2 == 1;
}

// findGroups as the reader's Part gives it, the pending text copied whole for every run.
inline QList<QByteArray> findGroups(const QByteArray& text) {
    QList<QByteArray> result;
    QByteArray pending;
    // Signed, because unmatched closing braces take it below zero. In "a}{b{c}d" it goes to -1,
    // back to 0 at the first "{", and only the second "{" opens a group: "ab", "{c}", "d".
    qint64 depth = 0;
    qsizetype groupStart = 0;
    qsizetype restStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '{' && !isEscaped(text, i)) {
            if (depth == 0) {
                if (!pending.isEmpty())
                    result.append(pending);
                pending.clear();
                groupStart = i;
                // Should the group never close, the rest is taken from its opening brace.
                restStart = i;
            }
            ++depth;
        } else if (c == '}' && !isEscaped(text, i)) {
            if (depth == 1) {
                const QByteArray group = text.mid(groupStart, i - groupStart + 1);
                // Starred groups are left out of the result, yet the rest still starts after them.
                if (!group.startsWith("{\\*\\"))
                    result.append(group);
                restStart = i + 1;
            }
            --depth;
        } else if (depth == 0) {
            pending = pending + c;
        }
    }
    // Added even when empty, so a text ending in a group gives a last empty piece. Taken from the
    // text and not from `pending`, it keeps its braces: "x}{x" without any group comes back whole.
    result.append(text.mid(restStart));
    return result;
}

// Whether `out` ends with a control word whose number would run into following digits,
// looked for from its end.
inline bool endsWithOpenControlWord(const QByteArray& out) {
    // Reads backwards: digits, one minus sign, letters, backslash. "\ab-12" is open; "\ab1-" is
    // not, since before the minus stands a digit where a letter is needed.
    qsizetype i = out.size();
    while (i > 0 && RTFTokenScanner::isDigit(out[i - 1]))
        --i;
    if (i > 0 && out[i - 1] == '-')
        --i;
    const qsizetype lettersEnd = i;
    while (i > 0 && RTFTokenScanner::isLetter(out[i - 1]))
        --i;
    if (i == lettersEnd || i == 0 || out[i - 1] != '\\')
        return false;
    // An even number means that the backslash itself is escaped: "\\ab" is a literal backslash and
    // plain text, not a control word.
    qsizetype backslashes = 0;
    for (qsizetype k = i - 1; k >= 0 && out[k] == '\\'; --k)
        ++backslashes;
    return backslashes % 2 == 1;
}

// `count` receives the digits after \bin as a view into `text`, which must outlive it. Form feeds
// before the word are looked past; the start of the text or a backslash there means no command,
// and so does a count that is missing or zero.
inline bool isBinCommand(const QByteArray& text, qsizetype pos, QByteArrayView& count) {
    count = {};
    qsizetype before = pos - 1;
    while (before >= 0 && text[before] == '\f')
        --before;
    if (before < 0 || text[before] == '\\')
        return false;
    qsizetype end = pos + 4;
    while (end < text.size() && RTFTokenScanner::isDigit(text[end]))
        ++end;
    count = QByteArrayView(text).sliced(pos + 4, end - pos - 4);
    return RTFUtilities::leadingNumber(count) > 0;
}

inline QByteArray convertBinaryCommands(const QByteArray& text) {
    qsizetype pos = RTFTokenScanner::find(text, "\\bin");
    if (pos < 0)
        return text;
    QByteArray out;
    qsizetype copyStart = 0;
    while (pos >= 0) {
        QByteArrayView count;
        if (isBinCommand(text, pos, count)) {
            out += QByteArrayView(text).sliced(copyStart, pos - copyStart);
            // The 1 is the separator after the number. For "\pict\bin1 1" the word is at 5, so the
            // data starts at 5 + 4 + 1 + 1 = 11. Both limits keep a text that ends early, or a
            // count larger than what is left, inside the text.
            const qsizetype dataStart = qMin(pos + 4 + count.size() + 1, text.size());
            const qsizetype n = qMin<qsizetype>(RTFUtilities::leadingNumber(count), text.size() - dataStart);
            // Asked of the output, not the input: after "\pict 31" the digits already stand behind
            // a blank, so a second run joins them without another.
            if (endsWithOpenControlWord(out))
                out += ' ';
            out += RTFUtilities::binaryToHex(QByteArrayView(text).sliced(dataStart, n));
            // The search goes on behind the data, so a "\bin" among the data bytes is not taken
            // for a command.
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

// The code of a Symbol-font SYMBOL instruction, -1 for any other field, each candidate
// searching the rest of `whole` for the result word.
inline qint64 symbolCode(QByteArrayView whole) {
    using RTFTokenScanner::isDigit;
    // `whole` must come without white space, as makeSubsitutions passes it: the instruction is
    // matched as SYMBOL65\\f"Symbol"\\s10, in any case of letters. A candidate that fails any test
    // gives way to the next one.
    for (qsizetype s = RTFTokenScanner::find(whole, "symbol"); s >= 0;
         s = RTFTokenScanner::find(whole, "symbol", s + 1)) {
        qsizetype i = s + 6;
        const qsizetype digits = i;
        while (i < whole.size() && isDigit(whole[i]))
            ++i;
        if (i == digits || !RTFTokenScanner::matchesAt(whole, i, "\\\\f\"symbol\"\\\\s"))
            continue;
        // 14 is the length of the \\f"symbol"\\s just matched; at least one digit of the size must
        // follow.
        qsizetype size = i + 14;
        const qsizetype sizeDigits = size;
        while (size < whole.size() && isDigit(whole[size]))
            ++size;
        if (size == sizeDigits)
            continue;
        // The result word must come after the size, with a closing brace behind it. This keeps the
        // same words inside the result from counting as the instruction.
        const qsizetype result = RTFTokenScanner::find(whole, "fldrslt", size);
        if (result < 0 || whole.indexOf('}', result + 7) < 0)
            continue;
        return RTFUtilities::leadingNumber(whole.sliced(digits, i - digits));
    }
    return -1;
}

inline QByteArray makeSubsitutions(const QByteArray& text) {
    struct ResultGroup {
        qsizetype closeBrace;
        qsizetype resultStart;
    };
    // Collected once, in text order: each result group that follows a closing brace, with only
    // white space between them.
    std::vector<ResultGroup> results;
    for (qsizetype r = RTFTokenScanner::find(text, "{\\fldrslt"); r >= 0;
         r = RTFTokenScanner::find(text, "{\\fldrslt", r + 1)) {
        qsizetype b = r - 1;
        while (b >= 0 && isWhiteSpace(text[b]))
            --b;
        if (b >= 0 && text[b] == '}')
            results.push_back({b, r});
    }
    QByteArray out;
    qsizetype copied = 0;
    size_t next = 0;
    qsizetype from = 0;
    for (qsizetype start = RTFTokenScanner::find(text, "{\\*\\fldinst", from); start >= 0;
         start = RTFTokenScanner::find(text, "{\\*\\fldinst", from)) {
        // 11 is the length of {\*\fldinst. `next` only moves forward, which is right because each
        // later instruction starts further on.
        while (next < results.size() && results[next].closeBrace < start + 11)
            ++next;
        if (next == results.size())
            break;
        // 9 is the length of {\fldrslt, so the content keeps the blank after the word.
        const qsizetype contentStart = results[next].resultStart + 9;
        const qsizetype end = text.indexOf('}', contentStart);
        if (end < 0)
            break;
        QByteArray compact;
        for (qsizetype i = start; i <= end; ++i) {
            if (!isWhiteSpace(text[i]))
                compact += text[i];
        }
        const qint64 code = symbolCode(compact);
        if (code >= 0) {
            // \' takes two hexadecimal digits: 183 gives B7, and 10 gives A, filled up to 0A.
            QByteArray hex = QByteArray::number(code, 16).toUpper();
            if (hex.size() == 1)
                hex.prepend('0');
            out += QByteArrayView(text).sliced(copied, start - copied);
            // One group takes the place of both: {\*\fldinst SYMBOL 183 ...}{\fldrslt x} becomes {
            // x \'B7}.
            out += '{' + text.mid(contentStart, end - contentStart) + " \\'" + hex + '}';
            copied = end + 1;
        }
        // Moves on even when nothing was replaced, so an instruction inside the span just examined
        // is not tried on its own.
        from = end + 1;
    }
    // `copied` is at least 1 after any replacement, so zero means that there was none.
    if (copied == 0)
        return text;
    out += QByteArrayView(text).sliced(copied);
    return out;
}

} // namespace RTFPlainPasses
