#pragma once

#include "support/RecordingDialogService.h"
#include "support/TempDataHome.h"

#include "ui/dialogs/SerialPortList.h"

#include <QStringList>

#include <gtest/gtest.h>

// Serial ports as the test lists them; whether each opens is tested for real.
class FixedPortList final : public SerialPortList {
public:
    QStringList ports() const override { return paths; }
    QStringList paths;
};

// Fresh preferences in a private data home, every box recorded, the test's own port list and
// a counted beep.
class ConnectionDialogsFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A preference read back, or -1 when it is absent.
    static qint64 storedInteger(const QString& key);
    static QString storedString(const QString& key);

    TempDataHome home;
    RecordingDialogService dialogs;
    FixedPortList portList;
    int beeps = 0;
};
