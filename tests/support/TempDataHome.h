#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A fresh FULGARA_DATA_HOME for one test: the data folder, the error log and the
// config folder all land inside it. The previous value is restored afterwards.
class TempDataHome {
public:
    TempDataHome();
    ~TempDataHome();

    QString path() const { return mDir.path(); }
    // "<home>/ombrel7/fulgara simulator" (not created).
    QString dataFolder() const;

private:
    QTemporaryDir mDir;
    QByteArray mPrevious;
    bool mHadPrevious = false;
};
