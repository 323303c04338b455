#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

// Makes `zone` the local time zone while it lives, and restores the one before.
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
