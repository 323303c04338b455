// The station goes on while a report preview saves a long PDF: a simulator key typed during
// the save is stored with the moment it was typed, not with the moment the save ended.
#include "ContainerFixture.h"

#include "core/PXR_Thread.h"
#include "platform/DesktopServices.h"
#include "reports/engine/model/Document.h"
#include "reports/windows/MessageLogRows.h"
#include "reports/windows/tbReports.h"
#include "reports/windows/winReport.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QUrl>

namespace {

constexpr int kLogRows = 100000;
// What a save of that log took when it held the main thread.
constexpr double kSaveSeconds = 24;

class KeysDuringReportSaveTest : public ContainerFixture {
protected:
    void TearDown() override {
        delete preview.data();
        PXR_Thread::WaitForStoppingRuns();
        DesktopServices::installOpener({});
        ContainerFixture::TearDown();
    }

    QPointer<winReport> preview;
};

TEST_F(KeysDuringReportSaveTest, AKeyTypedWhileALongLogIsSavedIsStoredWithTheMomentItWasTyped) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    configure({.dataMode = 1});
    start();
    tick(1.0);
    const QDateTime typedAt = clock.now();

    preview = new winReport;
    preview->ShowMe(QStringLiteral("Communications Log"),
                    MessageLogRows(kLogRows, QDateTime(QDate(2024, 5, 1), QTime(0, 0))),
                    QStringLiteral("Raw Comm Log"), QString(), QStringLiteral("Arial"), true, QString());
    ASSERT_TRUE(waitFor([&] { return preview->document() != nullptr; }, 600000));
    ASSERT_GT(preview->document()->PageCount(), 2000u);

    // The desktop gets the file when the save is over; by then the clock has moved on as far
    // as the save took, and the station's one-second cycle has seen it.
    QStringList opened;
    bool savingWhenStored = false;
    DesktopServices::installOpener([&](const QUrl& url) {
        opened << url.toLocalFile();
        clock.advance(kSaveSeconds);
        container->Update(false);
        return true;
    });

    const QString file = folder.filePath(QStringLiteral("sensor log.pdf"));
    dialogs.queueFileName(file);
    // The key is typed as the save starts, so it waits in the main loop behind the press.
    QCoreApplication::postEvent(
        container.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_C, Qt::NoModifier, QStringLiteral("c")));
    preview->toolbar()->item(QStringLiteral("tbiPDF"))->trigger();
    ASSERT_TRUE(waitFor(
        [&] {
            if (!savingWhenStored && comms() == QStringList{QStringLiteral("UC")})
                savingWhenStored = preview->SavingPDF();
            return !opened.isEmpty();
        },
        600000));

    // A key that the save held up arrives only now.
    ASSERT_TRUE(waitFor([&] { return !comms().isEmpty(); }, 60000));
    EXPECT_TRUE(savingWhenStored);
    ASSERT_EQ(comms(), QStringList{QStringLiteral("UC")});
    EXPECT_EQ(cell(QStringLiteral("SELECT occurred FROM t_comm")).toString(),
              SqlDateText::DateTimeText(typedAt));
    EXPECT_EQ(opened, QStringList{file});
    EXPECT_EQ(container->GetSystemMode(), ccMainSerial::kCaution);
}

} // namespace
