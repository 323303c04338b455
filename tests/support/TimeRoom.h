#pragma once

// The room that a test's time limits give. A limit of processor or wall-clock time only stops a
// hang: it stands ten times or more above the time its work takes on an idle machine, since
// both grow with the machine's load. What must not happen is shown by a count instead.
//
// A check run scales every room at once to show that no limit stands near its work:
// FULGARA_TEST_TIME_ROOM=0.25 gives each a quarter, as a machine four times slower would.

#include <QtGlobal>

#include <algorithm>
#include <climits>
#include <cmath>

namespace TimeRoom {

// The scale of every room: FULGARA_TEST_TIME_ROOM when it is a positive number, else 1.
inline double factor() {
    static const double scale = [] {
        bool ok = false;
        const double value = qEnvironmentVariable("FULGARA_TEST_TIME_ROOM").toDouble(&ok);
        return ok && value > 0 ? value : 1.0;
    }();
    return scale;
}

// A room of `milliseconds`, scaled; a negative one (wait without end) stays as it is.
inline int ms(qint64 milliseconds) {
    if (milliseconds < 0)
        return int(milliseconds);
    return int(std::min<double>(std::ceil(double(milliseconds) * factor()), double(INT_MAX)));
}

// A room of whole seconds, scaled, at least one.
inline qint64 seconds(qint64 seconds) {
    return std::max<qint64>(1, qint64(std::ceil(double(seconds) * factor())));
}

} // namespace TimeRoom
