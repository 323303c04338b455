#pragma once

#include <QString>

#include <optional>

namespace gDataFile {

// Keeps a secret (the SMTP password) unreadable in the data file: sealed with a random
// per-user key that lives in a private file of the config folder, outside the data file, so
// a copy of the data file alone does not give the secret away. The sealed form is the marker
// followed by Base64 of nonce and ciphertext; a text without the marker is an old plain value.
class SecretProtector {
public:
    static constexpr char kMarker[] = "{fsenc1}";

    static bool IsProtected(const QString& columnText);
    // The sealed form; the empty secret stays the empty text. Makes the key on first use.
    // Raises RuntimeException when no key can be read or made; the message never holds the secret.
    static QString Protect(const QString& secret);
    // The secret of a sealed text; nullopt when the key is missing, another one, or the text
    // is damaged. The caller decides what to tell the user.
    static std::optional<QString> Unprotect(const QString& columnText);
    // How many sealed texts this process has tried to open: tests and benchmarks show with it
    // that work which needs no password decrypts none.
    static qint64 OpenCount();
    // Where the key lives.
    static QString KeyFilePath();
};

} // namespace gDataFile
