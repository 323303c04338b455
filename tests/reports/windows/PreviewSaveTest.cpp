// Save As PDF on the save's worker: the window says that it is saving and stays usable, the
// file reaches the desktop only whole, and a close stops the save without leaving a file.
// Also: an open preview never keeps the program running once the main window has closed.
#include "PreviewFixture.h"

#include "platform/pdf/PdfTools.h"
#include "reports/windows/tbReports.h"
#include "support/TimeRoom.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

#include <unistd.h>

using namespace PreviewTest;

namespace {

class PreviewSaveTest : public PreviewFixture {
protected:
    void SetUp() override {
        PreviewFixture::SetUp();
        ASSERT_TRUE(folder.isValid());
    }

    static QAction* saveItem(winReport& window) { return window.toolbar()->item(QStringLiteral("tbiPDF")); }

    QTemporaryDir folder;
};

TEST_F(PreviewSaveTest, WhileSavingTheWindowSaysSoAndTheFileIsOpenedOnlyWhole) {
    winReport* window = ShownLog(6000);
    ASSERT_NE(window->document(), nullptr);
    const int pages = int(window->document()->PageCount());
    ASSERT_GT(pages, 100);
    const QString file = folder.filePath(QStringLiteral("log.pdf"));
    dialogs.queueFileName(file);
    saveItem(*window)->trigger();

    // The press returns with the save under way.
    EXPECT_TRUE(window->SavingPDF());
    EXPECT_EQ(window->statusLabel()->text(), winReport::kSavingPDF());
    EXPECT_EQ(window->cursor().shape(), Qt::BusyCursor);
    EXPECT_FALSE(saveItem(*window)->isEnabled());
    EXPECT_TRUE(opened.isEmpty());
    // A second save is not offered while the first writes.
    window->Handle_PDF();
    EXPECT_EQ(dialogs.fileRequests.size(), 1);
    // The preview still pages meanwhile.
    window->toolbar()->item(QStringLiteral("tbiPageNext"))->trigger();
    EXPECT_EQ(window->pageLabel()->text(), QStringLiteral("2/%1").arg(pages));

    ASSERT_TRUE(waitFor([&] { return !window->SavingPDF(); }, 120000));
    EXPECT_EQ(opened, QStringList{file});
    EXPECT_EQ(PdfTools::pageSizes(file).size(), pages);
    EXPECT_TRUE(window->statusLabel()->text().isEmpty());
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(saveItem(*window)->isEnabled());
    EXPECT_TRUE(dialogs.asked.isEmpty());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("log.pdf")});
}

TEST_F(PreviewSaveTest, ClosingWhileSavingStopsTheSaveAndLeavesNoFile) {
    QPointer<winReport> window = ShownLog(6000);
    const QString file = folder.filePath(QStringLiteral("log.pdf"));
    dialogs.queueFileName(file);
    saveItem(*window)->trigger();
    ASSERT_TRUE(window->SavingPDF());
    window->close();
    ASSERT_TRUE(waitFor([&] { return window.isNull() && PXR_Thread::RunsUnderWay() == 0; }, 120000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(dialogs.asked.isEmpty());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// The program ends when its main window closes, through the application's own check for the
// last window; an open preview must not count as one.
TEST_F(PreviewSaveTest, AnOpenPreviewDoesNotKeepTheProgramRunning) {
    const bool quitOnLast = QGuiApplication::quitOnLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(true);
    QWidget mainWindow;
    mainWindow.show();
    const QPointer<winReport> window = ShownOverview();
    ASSERT_TRUE(window->isVisible());

    bool lastClosed = false;
    QObject::connect(qApp, &QGuiApplication::lastWindowClosed, &mainWindow, [&] { lastClosed = true; });
    QTimer::singleShot(0, &mainWindow, [&] { mainWindow.close(); });
    // Only a fault reaches this: the loop would otherwise run on for the preview.
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    safety.start(TimeRoom::ms(20000));
    const int result = QCoreApplication::exec();
    QGuiApplication::setQuitOnLastWindowClosed(quitOnLast);

    EXPECT_EQ(result, 0);
    EXPECT_TRUE(lastClosed);
}

// A link elsewhere to a file the data folder does not hold yet would have the save create it
// there: refused before any save starts.
TEST_F(PreviewSaveTest, ALinkIntoTheDataFolderIsRefusedAndNothingIsSaved) {
    const QString landing = QDir(home.dataFolder()).filePath(QStringLiteral("report.pdf"));
    const QString linked = folder.filePath(QStringLiteral("report.pdf"));
    ASSERT_TRUE(QFile::link(landing, linked));
    winReport* window = ShownLog(20);
    dialogs.queueFileName(linked);
    saveItem(*window)->trigger();
    EXPECT_FALSE(window->SavingPDF());
    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_EQ(dialogs.asked[0].message, QStringLiteral("The data folder cannot be used here."));
    EXPECT_FALSE(QFileInfo::exists(landing));
    EXPECT_TRUE(opened.isEmpty());
}

// A second name of the data file in another folder is the data file all the same: refused
// with the data folder's own words before any save starts, and the data file keeps its bytes.
TEST_F(PreviewSaveTest, AHardLinkToTheDataFileIsRefusedAndNothingIsSaved) {
    const QString dataFile = QDir(home.dataFolder()).filePath(QString::fromUtf8(gDataFile::kDataFileName));
    const QString linked = folder.filePath(QStringLiteral("report.pdf"));
    ASSERT_EQ(::link(QFile::encodeName(dataFile).constData(), QFile::encodeName(linked).constData()), 0);
    const qint64 size = QFileInfo(dataFile).size();
    winReport* window = ShownLog(20);
    dialogs.queueFileName(linked);
    saveItem(*window)->trigger();
    EXPECT_FALSE(window->SavingPDF());
    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_EQ(dialogs.asked[0].message, QStringLiteral("The data folder cannot be used here."));
    EXPECT_EQ(QFileInfo(linked).size(), size);
    EXPECT_EQ(QFileInfo(dataFile).size(), size);
    EXPECT_TRUE(opened.isEmpty());
}

} // namespace
