#pragma once

#include <QString>
#include <QtGlobal>

// The port field of the connection dialogs: how its text reads as a number and which numbers
// are taken. Both dialogs go through here, so a text is accepted by one exactly when it is by
// the other.
namespace PortText {
// Qt's sockets take 16-bit ports: 65536 would become port 0.
inline constexpr qint64 kLowestPort = 1025;
inline constexpr qint64 kHighestPort = 65535;

// The number the text starts with: blanks before it are skipped, then an optional sign,
// ASCII digits and an optional fraction; the rest is ignored. Truncated toward zero; a text
// without a number reads 0. A number too large for 64 bits reads as the largest value (or
// the smallest for a negative one), so it stays out of range instead of wrapping into it.
qint64 ReadPort(const QString& text);

// Whether the whole text is one whole number: blanks around it, an optional sign and ASCII
// digits. "8x0", "1025.5" or an empty field is none, though ReadPort reads a port from it.
bool IsNumber(const QString& text);

enum class Verdict { Accepted, Reserved, AboveRange };
Verdict Check(qint64 port);

// The refusal texts. They name the range that Check accepts, so that a user told the range
// never has a port in it refused.
QString InvalidPort();
QString ReservedExplanation();
QString RangeExplanation();
QString NoNumberExplanation();

// Reads and checks the text; on a refusal tells the user with a message box and returns false.
// On success `port` holds the port.
bool AcceptPort(const QString& text, quint16& port);
} // namespace PortText
