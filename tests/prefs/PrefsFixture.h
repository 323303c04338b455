/*
 * Gives preference tests a store that is reset around each test, a temporary data home, recorded
 * dialogs and byte-level access to the files.
 */
#pragma once

#include "prefs/Preferences.h"
#include "support/RecordingDialogService.h"
#include "support/TempDataHome.h"

#include <QFile>

#include <gtest/gtest.h>

// A fresh store over an empty data home, with every box recorded.
class PrefsFixture : public testing::Test {
protected:
    // Members are built before SetUp and destroyed after TearDown, so both resets run while the
    // data home and the dialog recorder exist.
    void SetUp() override { Preferences::Reset(); }
    void TearDown() override { Preferences::Reset(); }

    // A file that cannot be opened reads as empty; Exists tells the two apart.
    static QByteArray ReadBytes(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void WriteBytes(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    static bool Exists(const QString& path) { return QFile::exists(path); }

    TempDataHome home;
    RecordingDialogService dialogs;
};
