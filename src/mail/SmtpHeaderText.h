#pragma once

#include <QByteArray>
#include <QString>

// Turning stored and typed texts into header material. Nothing from the data file or the
// settings may carry a line break into a header or an SMTP command.
namespace SmtpHeaderText {
// True when the text is an address that may go into a header and an envelope: it passes the
// program's address check and holds no control character, blank, "<", ">" or ",".
bool IsAcceptableAddress(const QString& address);

// The text on one line: a CR LF pair, a lone CR or LF and any other control character each
// become one blank.
QString SingleLine(const QString& text);

// The header value for a text: the text itself when it is short printable ASCII, else
// UTF-8 encoded words, folded so that no line grows too long. Always one logical line.
QByteArray EncodeHeaderValue(const QString& text);
} // namespace SmtpHeaderText
