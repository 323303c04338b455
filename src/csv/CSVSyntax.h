#pragma once

#include <QString>
#include <QStringList>

// The pieces of the delimited-text format that the reader and the writer must agree on.
namespace CSVSyntax {

inline constexpr QChar kQuote = u'"';

// A line end that stood inside a quoted value travels in the cell's text as one of these,
// so that every line of a file is one record and stored values stay single-line.
inline const QString kTokenCR = QStringLiteral("<cr>");
inline const QString kTokenLF = QStringLiteral("<lf>");
inline const QString kTokenCRLF = QStringLiteral("<crlf>");

// Cuts `line` at every `delimiter` that stands outside quotes. A quote opens or closes a
// quoted stretch wherever it stands; inside one, a doubled quote stands for one quote
// character. The quote characters that do the quoting are dropped; everything else stays,
// white space and line ends included. An empty line gives one empty field.
QStringList split(QStringView line, QStringView delimiter, QChar quote = kQuote);

// Trims white space around a line, but never a tab nor a character of `delimiter`: in a
// tab-delimited file a leading or trailing tab is an empty field, and stripping it would
// shift every cell of the row.
QString trimLine(const QString& line, QStringView delimiter);

// True when the line holds nothing but white space (tabs included).
bool isBlank(QStringView line);

// The delimiter that cuts `line` into the most fields, among comma, tab, semicolon and
// pipe; quotes are not considered. A tie goes to the name that sorts last ("Comma",
// "Pipe", "Semi", "Tab"): tab, then semicolon, then pipe, then comma.
QChar chooseDelimiter(QStringView line);

// The error text for a double quote, opened on physical line `line`, that no quote closes.
QString neverClosedMessage(int line);

// `line` with the line-end token in place of each CR LF, lone CR and lone LF that stands
// between quotes. `line` must begin outside quotes.
QString quotedLineEndsAsTokens(QStringView line, QChar quote = kQuote);

} // namespace CSVSyntax
