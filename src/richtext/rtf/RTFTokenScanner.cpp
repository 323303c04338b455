/*
 * Splits RTF text into braces, control words, escapes and control symbols, and searches it without
 * regard to case. Scanning keeps no state: the caller passes the previous token's end as the next
 * start, and the bytes between two tokens are plain text or sequences not recognised here.
 */
#include "richtext/rtf/RTFTokenScanner.h"

#include <cstring>

namespace RTFTokenScanner {

// Only the text is lowered, so `word` must be given in lower case.
bool matchesAt(QByteArrayView text, qsizetype at, QByteArrayView word) {
    if (at < 0 || at + word.size() > text.size())
        return false;
    for (qsizetype i = 0; i < word.size(); ++i) {
        if (lower(text[at + i]) != word[i])
            return false;
    }
    return true;
}

qsizetype find(QByteArrayView text, QByteArrayView word, qsizetype from) {
    if (word.isEmpty() || from < 0)
        return -1;
    const char first = word[0];
    const bool letter = isLetter(first);
    // Checking both cases of the first character avoids a full comparison at most positions; a
    // word starting with a backslash has just one form.
    const char upperFirst = letter ? char(first - ('a' - 'A')) : first;
    for (qsizetype i = from; i + word.size() <= text.size(); ++i) {
        if ((text[i] == first || text[i] == upperFirst) && matchesAt(text, i, word))
            return i;
    }
    return -1;
}

namespace {

// The end of a control word whose letters start at `letters`, or -1 when none start there.
qsizetype controlWordEnd(QByteArrayView text, qsizetype letters) {
    const qsizetype n = text.size();
    if (letters >= n || !isLetter(text[letters]))
        return -1;
    qsizetype k = letters;
    while (k < n && isLetter(text[k]))
        ++k;
    // A minus belongs to the word only when a digit follows; in "\b-x" the word ends before it.
    if (k + 1 < n && text[k] == '-' && isDigit(text[k + 1]))
        ++k;
    while (k < n && isDigit(text[k]))
        ++k;
    // One blank is the delimiter and is swallowed, further blanks are text: "\fs24 Hi" ends at 6,
    // on the H.
    if (k < n && text[k] == ' ')
        ++k;
    return k;
}

bool at(QByteArrayView text, qsizetype i, char c) {
    return i < text.size() && text[i] == c;
}

} // namespace

// The token is meaningful only after true; a false return may already have changed its start.
bool next(QByteArrayView text, qsizetype from, bool withFieldStart, Token& token) {
    const qsizetype n = text.size();
    const char* data = text.data();
    for (qsizetype i = from; i < n; ++i) {
        // Jump to the next byte that can start a token.
        const char c = data[i];
        if (c != '{' && c != '}' && c != '\\')
            continue;
        token.start = i;
        if (c == '{') {
            if (withFieldStart && at(text, i + 1, '\\') && matchesAt(text, i + 2, "field")) {
                // Seven bytes, the length of "{\field".
                token.end = i + 7;
                token.kind = Kind::FieldStart;
            } else {
                token.end = i + 1;
                token.kind = Kind::OpenBrace;
            }
            return true;
        }
        if (c == '}') {
            token.end = i + 1;
            token.kind = Kind::CloseBrace;
            return true;
        }
        qsizetype end = -1;
        // "\*\word" is one token starting at the first backslash. Without a letter after the
        // second one, the scan moves on and meets that backslash by itself.
        if (at(text, i + 1, '*') && at(text, i + 2, '\\'))
            end = controlWordEnd(text, i + 3);
        if (end < 0)
            end = controlWordEnd(text, i + 1);
        if (end >= 0) {
            token.end = end;
            token.kind = Kind::ControlWord;
            return true;
        }
        if (i + 1 >= n)
            return false;
        token.end = i + 2;
        switch (data[i + 1]) {
        // Taking both bytes keeps the second backslash from starting a word: "\\b" is a backslash
        // and the letter b.
        case '\\':
            token.kind = Kind::EscapedBackslash;
            return true;
        case '{':
            token.kind = Kind::EscapedOpenBrace;
            return true;
        case '}':
            token.kind = Kind::EscapedCloseBrace;
            return true;
        case '\'':
            if (i + 3 < n && isHexDigit(data[i + 2]) && isHexDigit(data[i + 3])) {
                token.end = i + 4;
                token.kind = Kind::HexEscape;
                return true;
            }
            // Without two hex digits there is no token; this leaves only the switch, and the loop
            // resumes at the apostrophe.
            break;
        case '~':
            token.kind = Kind::Tilde;
            return true;
        case '_':
            token.kind = Kind::Underscore;
            return true;
        case '-':
            token.kind = Kind::Dash;
            return true;
        default:
            break;
        }
    }
    return false;
}

} // namespace RTFTokenScanner
