#pragma once

// The room that a test's time limits give. A limit of processor or wall-clock time only stops a
// hang: it stands ten times or more above the time its work takes on an idle machine, since
// both grow with the machine's load. What must not happen is shown by a count instead.
//
// A check run scales every room at once to show that no limit stands near its work:
// FULGARA_TEST_TIME_ROOM=0.25 gives each a quarter, as a machine four times slower would.

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace TimeRoom {

// The most a check run may scale by: a hang must still end within a working day.
inline constexpr double kMostFactor = 1000.0;

// The scale of every room: FULGARA_TEST_TIME_ROOM, or 1 when it is unset or empty. Anything
// else but a number above 0 and up to kMostFactor stops the run, since a check run whose
// scale was quietly dropped would prove nothing.
inline double factor() {
    static const double scale = [] {
        const QString text = qEnvironmentVariable("FULGARA_TEST_TIME_ROOM").trimmed();
        if (text.isEmpty())
            return 1.0;
        bool ok = false;
        const double value = text.toDouble(&ok);
        if (!ok || !std::isfinite(value) || value <= 0 || value > kMostFactor)
            qFatal("FULGARA_TEST_TIME_ROOM=\"%s\" is not a number above 0 and at most %g "
                   "(use a point for the decimals, as in 0.25)",
                   qPrintable(text), kMostFactor);
        return value;
    }();
    return scale;
}

// A room of `milliseconds`, scaled, at most INT_MAX; a negative one (wait without end) stays
// as it is.
inline int ms(qint64 milliseconds) {
    if (milliseconds < 0)
        return int(std::max<qint64>(milliseconds, INT_MIN));
    return int(std::min<double>(std::ceil(double(milliseconds) * factor()), double(INT_MAX)));
}

// A room of whole seconds, scaled, at least one and far inside qint64's range, so
// that a caller may still turn it into milliseconds.
inline qint64 seconds(qint64 seconds) {
    constexpr double kMostSeconds = double(std::numeric_limits<qint64>::max() / 10000);
    const double scaled = std::ceil(double(seconds) * factor());
    return qint64(std::clamp(scaled, 1.0, kMostSeconds));
}

} // namespace TimeRoom
