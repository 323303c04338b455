/*
 * Redirects the data home through the process environment, so objects with overlapping lifetimes
 * must end in reverse order.
 */
#include "support/TempDataHome.h"

#include "platform/DataPaths.h"

TempDataHome::TempDataHome() {
    // qgetenv alone cannot tell an unset variable from an empty one.
    mHadPrevious = qEnvironmentVariableIsSet("FULGARA_DATA_HOME");
    mPrevious = qgetenv("FULGARA_DATA_HOME");
    qputenv("FULGARA_DATA_HOME", mDir.path().toLocal8Bit());
}

TempDataHome::~TempDataHome() {
    if (mHadPrevious)
        qputenv("FULGARA_DATA_HOME", mPrevious);
    else
        qunsetenv("FULGARA_DATA_HOME");
}

QString TempDataHome::dataFolder() const {
    return DataPaths::dataFolder();
}
