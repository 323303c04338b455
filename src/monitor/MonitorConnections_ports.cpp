#include "monitor/MonitorConnections.h"

#include "datafile/gDataFile.h"
#include "prefs/Preferences.h"
#include "prefs/TransportText.h"

#include <QSet>

#include <optional>

namespace {
constexpr qint64 kLowestPort = 1;
constexpr qint64 kHighestPort = 65535;

// The refused values already logged, so that a value read at every mode change is logged
// once rather than at each change.
QSet<QString>& loggedRefusals() {
    static QSet<QString> refusals;
    return refusals;
}

// The typed getters answer the default for a key of another type: a key that gives the
// same value under two different defaults holds a value of that type.
std::optional<qint64> storedInteger(const QString& key) {
    const qint64 one = Preferences::IntegerValue(key, 0);
    if (one != Preferences::IntegerValue(key, 1))
        return std::nullopt;
    return one;
}

std::optional<QString> storedText(const QString& key) {
    const QString one = Preferences::StringValue(key, QString());
    if (one != Preferences::StringValue(key, QStringLiteral("-")))
        return std::nullopt;
    return one;
}

// A hand-written text may be long or hold line breaks; the log row stays one short line.
QString shownText(const QString& text) {
    constexpr qsizetype kLongest = 40;
    QString shown = text.size() > kLongest ? text.left(kLongest) + QStringLiteral("...") : text;
    for (QChar& c : shown) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u' ';
    }
    return QLatin1Char('"') + shown + QLatin1Char('"');
}

const QString kOutsideRange = QStringLiteral("is outside 1 to 65535");
const QString kNotANumber = QStringLiteral("is not a number");

// `stored` is empty when the key holds nothing; `reason` says what is wrong with the rest.
void logRefusalOnce(const QString& key, const QString& stored, const QString& reason, quint16 fallback) {
    const QString refusal = key + QLatin1Char('=') + stored;
    if (loggedRefusals().contains(refusal))
        return;
    loggedRefusals().insert(refusal);
    const QString instead = fallback == 0 ? QStringLiteral("no connection is made")
                                          : QStringLiteral("port %1 is used").arg(fallback);
    const QString line =
        stored.isEmpty()
            ? QStringLiteral("No port is stored for %1; %2").arg(key, instead)
            : QStringLiteral("The port %1 stored for %2 %3; %4").arg(stored, key, reason, instead);
    gDataFile::dbLog_Insert(line, QString());
}
} // namespace

quint16 MonitorConnections::PortFromPreferences(const QString& key, quint16 fallback) {
    // 0 would let the system pick a port, and a wider number cut down to 16 bits would open
    // another one: only a real port is taken.
    if (const std::optional<qint64> stored = storedInteger(key)) {
        // A hand-written "12x" reads as 12: only a port written wholly as a number is one.
        const std::optional<qint64> whole = Preferences::WholeIntegerValue(key);
        if (whole && *whole >= kLowestPort && *whole <= kHighestPort)
            return static_cast<quint16>(*whole);
        // The refusal names what the file holds: a hand-written "abc" reads as 0.
        const QString number = QString::number(*stored);
        const QString written = Preferences::IntegerText(key);
        logRefusalOnce(key, written == number ? number : shownText(written),
                       whole ? kOutsideRange : kNotANumber, fallback);
        return fallback;
    }
    // The station stores its ports as integers; text there was written by hand.
    if (const std::optional<QString> text = storedText(key)) {
        logRefusalOnce(key, shownText(*text),
                       TransportText::IsWholeInteger(*text) ? QStringLiteral("is text, not a number")
                                                            : kNotANumber,
                       fallback);
        return fallback;
    }
    // Missing: the caller's default, when it has one.
    if (fallback == 0)
        logRefusalOnce(key, QString(), QString(), fallback);
    return fallback;
}
