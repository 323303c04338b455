#include "datafile/SetupJson.h"

#include "core/RuntimeException.h"
#include "core/modGlobals_dialogs.h"
#include "core/modGlobals_text.h"
#include "datafile/clsT_Setup.h"
#include "platform/DataPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSaveFile>
#include <QStringDecoder>

namespace gDataFile::SetupJson {

namespace {

constexpr qsizetype kBase64LineLength = 76;
const QByteArray kBase64LineEnd = QByteArrayLiteral("\r\n");

const QString kFileError = QStringLiteral("File Error");
const QString kImportError = QStringLiteral("Import Error");
const QString kNothingImported = QStringLiteral("  Nothing was imported.");

void ShowError(const QString& message, const QString& explanation) {
    modGlobals::MessageBox(message, explanation);
}

// Reads at most the cap and one byte more, so a huge or endless file is never taken in whole.
std::optional<QByteArray> ReadCapped(QFile& file, bool& tooLarge) {
    tooLarge = false;
    QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    if (bytes.size() > kMaxFileBytes) {
        tooLarge = true;
        return std::nullopt;
    }
    return bytes;
}

} // namespace

QString EncodePassword(const QString& password) {
    const QByteArray base64 = modGlobals::ReverseFields_MTC(password, QString()).toUtf8().toBase64();
    QByteArray lines;
    for (qsizetype at = 0; at < base64.size(); at += kBase64LineLength) {
        if (at > 0)
            lines += kBase64LineEnd;
        lines += base64.mid(at, kBase64LineLength);
    }
    return QString::fromLatin1(lines);
}

std::optional<QString> DecodePassword(const QString& member) {
    QByteArray base64;
    base64.reserve(member.size());
    for (const QChar c : member) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char(' ') ||
            c == QLatin1Char('\t'))
            continue;
        if (c.unicode() > 0x7f)
            return std::nullopt;
        base64 += char(c.unicode());
    }
    const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString reversed = utf8.decode(*decoded);
    if (utf8.hasError())
        return std::nullopt;
    return modGlobals::ReverseFields_MTC(reversed, QString());
}

QByteArray ExportText(const clsT_Setup& setup, bool includePassword) {
    QJsonObject json;
    setup.Export(json);
    if (!includePassword)
        json.insert(QStringLiteral("sEMailPassword"), QString());
    return QJsonDocument(json).toJson(QJsonDocument::Compact);
}

bool ExportToFile(const QString& path, bool includePassword) {
    const QByteArray text = ExportText(*clsT_Setup::Get(), includePassword);
    QSaveFile file(path);
    // The file may carry the password (only encoded): owner-only before anything is written.
    const bool written = file.open(QIODevice::WriteOnly) &&
                         file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
                         file.write(text) == text.size() && file.commit();
    if (!written) {
        ShowError(kFileError, QStringLiteral("Could not write file."));
        return false;
    }
    return true;
}

bool ImportFromFile(const QString& path) {
    QFile file(path);
    // A folder, a pipe or a device is no settings file, and reading a pipe could wait forever.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        ShowError(kFileError, QStringLiteral("Could not read file."));
        return false;
    }
    bool tooLarge = false;
    std::optional<QByteArray> bytes = ReadCapped(file, tooLarge);
    file.close();
    if (!bytes && !tooLarge) {
        ShowError(kFileError, QStringLiteral("Could not read file."));
        return false;
    }
    // Whatever is wrong with a file that was read, the user's remedy is the same: pick the
    // file the program exported. One message says so.
    const QString notASettingsFile = QStringLiteral("The configuration file could not be read.");
    QJsonParseError parseError{};
    QJsonDocument document = tooLarge ? QJsonDocument() : QJsonDocument::fromJson(*bytes, &parseError);
    // A file near the cap is mostly one long password, copied at each step below: each form
    // goes as soon as the next is made, so the memory stays a small multiple of the file's.
    bytes.reset();
    if (tooLarge || parseError.error != QJsonParseError::NoError || !document.isObject()) {
        ShowError(kFileError, notASettingsFile);
        return false;
    }
    std::unique_ptr<clsT_Setup> setup = clsT_Setup::Get();
    const QString storedPassword = setup->sEMailPassword;
    try {
        // Every member is checked before the first field changes.
        setup->Import(document.object());
    } catch (const RuntimeException&) {
        ShowError(kFileError, notASettingsFile);
        return false;
    }
    document = QJsonDocument();
    // A file exported without the password keeps the one stored here.
    if (setup->sEMailPassword.isEmpty())
        setup->sEMailPassword = storedPassword;
    try {
        setup->Save();
    } catch (const RuntimeException& error) {
        ShowError(kImportError,
                  QStringLiteral("The settings could not be stored: ") + error.Message() + kNothingImported);
        return false;
    }
    return true;
}

} // namespace gDataFile::SetupJson
