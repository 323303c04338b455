#include "monitor/MonitorConnections.h"

#include "datafile/gDataFile.h"
#include "prefs/Preferences.h"

#include <QSet>

namespace {
constexpr qint64 kHighestPort = 65535;

// The refused values already logged, so that a value read at every mode change is logged
// once rather than at each change.
QSet<QString>& loggedRefusals() {
    static QSet<QString> refusals;
    return refusals;
}
} // namespace

quint16 MonitorConnections::PortFromPreferences(const QString& key, quint16 fallback) {
    const qint64 stored = Preferences::IntegerValue(key, fallback);
    // 0 is what an unset port reads as; only a value that names no port at all is refused.
    if (stored >= 0 && stored <= kHighestPort)
        return static_cast<quint16>(stored);
    const QString refusal = key + QLatin1Char('=') + QString::number(stored);
    if (!loggedRefusals().contains(refusal)) {
        loggedRefusals().insert(refusal);
        gDataFile::dbLog_Insert(QStringLiteral("The port %1 stored for %2 is outside 1 to 65535; port %3 is used")
                                    .arg(stored)
                                    .arg(key)
                                    .arg(fallback),
                                QString());
    }
    return fallback;
}
