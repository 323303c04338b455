#pragma once

#include <QString>

// Reading a whole delimited text file, shared by the pre-pass and the reader.
namespace CSVFileText {

// A delimited file this large is no recipients' list, and reading it whole into memory
// (twice: the bytes and their text) could exhaust it.
inline constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;

// The file's content decoded as UTF-8, a leading byte-order mark dropped. Only a regular
// file of at most `maxBytes` is read: a folder, a device, a FIFO or a socket is refused
// before it is opened (opening a FIFO would wait for a writer, a device may never end),
// and so is a file above the limit. Throws CSVIOException (carrying the system's error
// code) for a file that is refused or cannot be read, UnsupportedFormatException for bytes
// that are not UTF-8.
QString read(const QString& path, qint64 maxBytes = kMaxFileBytes);

} // namespace CSVFileText
