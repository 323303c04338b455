#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

// Makes `zone` the local time zone while it lives, and restores the one before, so that
// daylight-saving cases run the same whatever zone the machine is set to.
class LocalZone {
public:
    explicit LocalZone(const char* zone) : mHad(qEnvironmentVariableIsSet("TZ")), mBefore(qgetenv("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~LocalZone() {
        if (mHad)
            qputenv("TZ", mBefore);
        else
            qunsetenv("TZ");
        tzset();
    }
    LocalZone(const LocalZone&) = delete;
    LocalZone& operator=(const LocalZone&) = delete;

private:
    bool mHad;
    QByteArray mBefore;
};
