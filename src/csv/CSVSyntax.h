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

} // namespace CSVSyntax
