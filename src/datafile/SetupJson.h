#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace gDataFile {

class clsT_Setup;

// The e-mail setup as a JSON text file, as other installations write and read it.
namespace SetupJson {

// Files larger than this are refused before they are read.
inline constexpr qint64 kMaxFileBytes = 10 * 1024 * 1024;

// The password member: the characters reversed, then Base64 of their UTF-8 with a CR LF after
// every 76 characters. An encoding other installations rely on, not a protection.
QString EncodePassword(const QString& password);
// Line breaks and blanks in the Base64 text are ignored; nullopt for a text that is not
// Base64 or not UTF-8.
std::optional<QString> DecodePassword(const QString& member);

// The compact JSON text of the setup, with no line end after it. Without the password its
// member is empty, which an import reads as "no password".
QByteArray ExportText(const clsT_Setup& setup, bool includePassword = true);

// Writes the stored setup to the file (owner-only, replaced as a whole or not at all).
// On failure shows a message and returns false.
bool ExportToFile(const QString& path, bool includePassword = true);
// Reads the file, checks every value and stores them in the setup row; an empty password
// member keeps the stored password. On failure shows "File Error" with "Could not read
// file." (nothing read) or "The configuration file could not be read." (anything else in
// the file) and returns false; nothing is stored then.
bool ImportFromFile(const QString& path);

} // namespace SetupJson
} // namespace gDataFile
