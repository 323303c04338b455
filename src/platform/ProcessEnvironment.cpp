#include "platform/ProcessEnvironment.h"

#include <QByteArray>
#include <QFileInfo>
#include <QtGlobal>

namespace {
const char* const kSystemZoneFile = "/etc/localtime";
} // namespace

namespace ProcessEnvironment {

void init() {
    // With TZ unset, glibc checks the zone file again (a stat, and a re-read when it changed)
    // on every local-time conversion, and every date read from the data file is one. Naming
    // the same file keeps the same zone, daylight-saving rules included, but lets glibc load
    // it once; Qt reads this very value as "the system's zone", so zone names do not change
    // either. The price: a change of the system's zone is seen at the next start only.
    if (qEnvironmentVariableIsSet("TZ") || !QFileInfo::exists(QString::fromLatin1(kSystemZoneFile)))
        return;
    qputenv("TZ", QByteArray(":") + kSystemZoneFile);
}

} // namespace ProcessEnvironment
