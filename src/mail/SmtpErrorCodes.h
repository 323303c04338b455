#pragma once

#include <QString>

// The socket error codes that the e-mail engine records and logs, and their texts. Transport
// failures of every kind are reported as one of these, so the queue rows and the application
// log read the same whatever the transport underneath.
namespace SmtpErrorCodes {
inline constexpr int kLostConnection = 102;
inline constexpr int kNameResolutionError = 103;
inline constexpr int kAddressInUseError = 105;
inline constexpr int kInvalidStateError = 106;
inline constexpr int kInvalidPortError = 107;
inline constexpr int kOutOfMemoryError = 108;
// A login was to be sent, and the plain connection could not be upgraded to TLS.
inline constexpr int kNoStartTlsForLogin = 109;

// The fixed (not localized) text of a socket error code: the mail library's own text for a
// failure number of that library, "Unknown Error" for any other code without a text of its own.
QString DescribeErrorCode(int code);

// The socket error code that stands for a failed transfer of the mail library: lost
// connections, names not found (and servers that cannot be known), bad ports, memory and a
// missing STARTTLS get the codes above; any other failure keeps its own number, which no code
// above can be.
int SocketErrorFromTransfer(int transferResult);
} // namespace SmtpErrorCodes
