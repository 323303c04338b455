#include "platform/paint/PaintThreads.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // As the program's application object does: no drawing of a test then waits for a thread
    // that a limit of address space keeps from starting.
    PaintThreads::keepStarted();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
