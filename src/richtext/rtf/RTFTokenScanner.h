#pragma once

#include <QByteArrayView>

// Finds the tokens of RTF text in one left-to-right pass: the leftmost token at or after a
// position, the first alternative winning at that position. The alternatives, in order: a
// control word (an optional "\*" prefix, a backslash, letters of either case, an optional
// signed number and one optional blank, all part of the token), "\\", "\{", "\}", the field
// start "{\field" (any case; left out for the header), "{", "}", a hexadecimal escape
// (backslash, apostrophe, two hexadecimal digits), "\~", "\_" and "\-". Bytes between tokens
// are plain text, backslash pairs no alternative covers included.
namespace RTFTokenScanner {

enum class Kind {
    ControlWord,
    EscapedBackslash,
    EscapedOpenBrace,
    EscapedCloseBrace,
    FieldStart,
    OpenBrace,
    CloseBrace,
    HexEscape,
    Tilde,
    Underscore,
    Dash
};

struct Token {
    qsizetype start = 0;
    qsizetype end = 0; // just past the token
    Kind kind = Kind::ControlWord;
};

bool next(QByteArrayView text, qsizetype from, bool withFieldStart, Token& token);

inline bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
inline bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
inline bool isHexDigit(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
inline char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
}
// Case-blind comparison of `word` (lower case) with the text at `at`.
bool matchesAt(QByteArrayView text, qsizetype at, QByteArrayView word);
// Case-blind search of `word` (lower case) from `from`; -1 when absent.
qsizetype find(QByteArrayView text, QByteArrayView word, qsizetype from = 0);

} // namespace RTFTokenScanner
