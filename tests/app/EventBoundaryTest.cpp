#include "app/shell/FulgaraApplication.h"

#include "core/RuntimeException.h"
#include "app/shell/App.h"
#include "app/shell/PXR_clsBugReporter.h"
#include "platform/DesktopServices.h"
#include "shell/StartupDoubles.h"
#include "support/RecordingDialogService.h"
#include "support/TempDataHome.h"

#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

// Outside any anonymous namespace, so that its name is in the program's symbol table and can
// show in the logged stack.
[[gnu::noinline]] void throwNilFromTimerHandler() {
    throw NilObjectException(QStringLiteral("Nil winMain"));
}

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

    QTimer::singleShot(0, [] { throwNilFromTimerHandler(); });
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
    EXPECT_EQ(dialogs.asked[0].explanation, "NilObjectException occurred in UnhandledException\nNil winMain");
    EXPECT_NE(err.find("OutOfBoundsException"), std::string::npos) << err;

    // Logged once, with the stack of the throw, not of the place that caught it.
    QFile log(PXR_clsBugReporter::LogFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_EQ(text.count(QStringLiteral("Location: UnhandledException")), 1);
    const QString entry = text.section(QStringLiteral("Stack:\r\n"), 1);
    EXPECT_TRUE(entry.contains(QStringLiteral("throwNilFromTimerHandler"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("OutOfBoundsException")));
}
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    FulgaraApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
