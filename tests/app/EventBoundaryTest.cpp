#include "app/shell/FulgaraApplication.h"

#include "app/core/RuntimeException.h"
#include "app/shell/App.h"
#include "platform/DesktopServices.h"
#include "shell/StartupDoubles.h"
#include "support/RecordingDialogService.h"
#include "support/TempDataHome.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace {
// An exception thrown by an event handler (here a timer's) stops at the application
// object's event delivery: it is reported and the event loop goes on.
TEST(EventBoundaryTest, ExceptionFromAnEventHandlerIsReportedAndTheLoopGoesOn) {
    TempDataHome home;
    RecordingDialogService dialogs;
    DesktopServices::installOpener([](const QUrl&) { return true; });
    StartupServices services;
    App app(services);
    bool ranAfterwards = false;

    QTimer::singleShot(0, [] { throw NilObjectException(); });
    QTimer::singleShot(0, [] { throw OutOfBoundsException(); });
    QTimer::singleShot(20, [&ranAfterwards] {
        ranAfterwards = true;
        QCoreApplication::exit(7);
    });
    testing::internal::CaptureStderr();
    const int result = QCoreApplication::exec();
    const std::string err = testing::internal::GetCapturedStderr();
    DesktopServices::installOpener({});

    EXPECT_EQ(result, 7);
    EXPECT_TRUE(ranAfterwards);
    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_EQ(dialogs.asked[0].explanation, "NilObjectException occurred in UnhandledException");
    EXPECT_NE(err.find("OutOfBoundsException"), std::string::npos) << err;
}
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    FulgaraApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
