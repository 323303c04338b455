/*
 * Keeps the openers in a function-local static, constructed on the first call.
 */
#include "MonitorWindows.h"

namespace MonitorWindows {

Openers& openers() {
    static Openers installed;
    return installed;
}

} // namespace MonitorWindows
