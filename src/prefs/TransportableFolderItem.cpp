/*
 * Stores a file path as Base64 text broken into lines and decodes it back. Both directions go
 * through UTF-8, so path characters outside ASCII survive.
 */
#include "prefs/TransportableFolderItem.h"

#include "prefs/TransportManager.h"

#include <QDebug>
#include <QDomElement>
#include <QFileInfo>

namespace {
constexpr qsizetype kBase64LineLength = 76;

QString EncodeBase64Lines(const QByteArray& data) {
    const QByteArray encoded = data.toBase64();
    QString out;
    // A path of 100 bytes encodes to 136 characters: lines of 76 and 60 with one break between
    // them, 137 in all, within the 138 reserved here.
    out.reserve(encoded.size() + encoded.size() / kBase64LineLength + 1);
    for (qsizetype i = 0; i < encoded.size(); i += kBase64LineLength) {
        if (i > 0)
            out += u'\n';
        out += QLatin1String(encoded.mid(i, kBase64LineLength));
    }
    return out;
}
} // namespace

TransportableFolderItem::TransportableFolderItem(const QDomNode& node) {
    QString text;
    if (!TransportManager::FirstChildText(node, &text))
        return;
    // The default decoder skips line breaks and anything else outside the alphabet.
    Value = QString::fromUtf8(QByteArray::fromBase64(text.toLatin1()));
}

QDomElement TransportableFolderItem::AsXMLElement() const {
    if (Value.isEmpty()) {
        qWarning().noquote() << "Preferences: a file value without a file is not written";
        return {};
    }
    // A relative path is resolved against the working directory at the moment of writing.
    const QString absolute = QFileInfo(Value).absoluteFilePath();
    return TransportManager::NewTextElement(QStringLiteral("file"), EncodeBase64Lines(absolute.toUtf8()));
}
