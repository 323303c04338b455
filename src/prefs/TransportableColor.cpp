/*
 * Converts a colour between its packed 32-bit value and three decimal numbers, passing each part
 * read through Component and then FromRGB.
 */
#include "prefs/TransportableColor.h"

#include "core/RuntimeException.h"
#include "prefs/TransportManager.h"
#include "prefs/TransportText.h"

#include <QDomElement>
#include <QStringList>

namespace {
// Clamped while still 64 bits wide, so a huge number cannot wrap when narrowed: "300" gives 255,
// "-5" and "x" give 0.
int Component(const QString& text) {
    return static_cast<int>(qBound(qint64(0), TransportText::ReadInteger(text), qint64(255)));
}
} // namespace

quint32 TransportableColor::FromRGB(int red, int green, int blue, int alpha) {
    auto byte = [](int v) {
        return static_cast<quint32>(qBound(0, v, 255));
    };
    // Red 255, green 128, blue 0 with the default alpha pack to 0x00FF8000.
    return (byte(alpha) << 24) | (byte(red) << 16) | (byte(green) << 8) | byte(blue);
}

TransportableColor::TransportableColor(const QDomNode& node) : Value(0) {
    QString text;
    if (!TransportManager::FirstChildText(node, &text))
        return;
    const QStringList parts = text.split(u',');
    // Parts after the third are ignored.
    if (parts.size() < 3)
        throw OutOfBoundsException(QStringLiteral("colour \"%1\" has fewer than three parts").arg(text));
    Value = FromRGB(Component(parts.at(0)), Component(parts.at(1)), Component(parts.at(2)));
}

QDomElement TransportableColor::AsXMLElement() const {
    return TransportManager::NewTextElement(QStringLiteral("color"),
                                            QStringLiteral("%1,%2,%3").arg(Red()).arg(Green()).arg(Blue()));
}
