// The real file dialogs of the Export and Import menus, over a live data file: they open
// away from the data folder, and when the user walks into it they list its files without
// reading them, so the locks SQLite holds for the station all stay.
#include "NotificationWindowFixture.h"

#include "datafile/gDataFile.h"
#include "platform/FileIdentity.h"
#include "platform/gui/ModalDriver.h"
#include "platform/gui/QtDialogService.h"
#include "support/FileLocks.h"
#include "support/TimeRoom.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

struct FileDialogCase {
    const char* name;
    void (winNotifications1::*menu)(int);
    int row;
};

void PrintTo(const FileDialogCase& dialogCase, std::ostream* out) {
    *out << dialogCase.name;
}

class FileDialogLocksTest : public NotificationWindowFixture,
                            public ::testing::WithParamInterface<FileDialogCase> {
protected:
    void SetUp() override {
        NotificationWindowFixture::SetUp();
        DialogService::install(&real);
    }
    void TearDown() override {
        DialogService::install(&dialogs);
        NotificationWindowFixture::TearDown();
    }

    std::vector<std::string> ownLocks() const {
        return FileLocks::held(::getpid(), FileLocks::withCompanions(dataFilePath()));
    }

    // Shows the folder in the dialog as a user's walk into it would, and lets the dialog do
    // all it does with what it lists: every entry's icon and type. False when the folder's
    // listing never came.
    static bool listFolder(QFileDialog& dialog, const QString& folder) {
        auto* model = dialog.findChild<QFileSystemModel*>();
        if (!model)
            return false;
        // A folder shown already has been listed.
        bool loaded = QDir(dialog.directory()) == QDir(folder);
        const QMetaObject::Connection connection =
            QObject::connect(model, &QFileSystemModel::directoryLoaded,
                             [&](const QString& path) { loaded = loaded || QDir(path) == QDir(folder); });
        dialog.setDirectory(folder);
        QElapsedTimer timer;
        timer.start();
        while (!loaded && timer.elapsed() < TimeRoom::ms(20000))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QObject::disconnect(connection);
        QCoreApplication::processEvents();
        const QModelIndex parent = model->index(folder);
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex entry = model->index(row, 0, parent);
            model->data(entry, Qt::DecorationRole);
            model->type(entry);
        }
        return loaded;
    }

    QtDialogService real{{}};
    ModalDriver driver;
};

TEST_P(FileDialogLocksTest, StartsAwayFromTheDataFolderAndListsItWithoutDroppingALock) {
    gDataFile::dbLog_Insert(QStringLiteral("written before the dialog"), QString());
    const std::vector<std::string> before = ownLocks();
    ASSERT_GE(before.size(), 2u);
    winNotifications1& w = open();

    QString started;
    bool listed = false;
    driver.next([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        started = dialog->directory().absolutePath();
        listed = listFolder(*dialog, home.dataFolder());
        dialog->reject();
    });
    (w.*GetParam().menu)(GetParam().row);

    ASSERT_EQ(driver.handled(), 1);
    const QString dataFolder = QDir(home.dataFolder()).absolutePath();
    EXPECT_FALSE(started == dataFolder || started.startsWith(dataFolder + QLatin1Char('/')))
        << started.toStdString();
    EXPECT_TRUE(QFileInfo(started).isDir()) << started.toStdString();
    EXPECT_TRUE(listed);
    EXPECT_EQ(ownLocks(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Menus, FileDialogLocksTest,
    ::testing::Values(FileDialogCase{"ExportSetup", &winNotifications1::btnExport_Action, 0},
                      FileDialogCase{"ExportUserProfiles", &winNotifications1::btnExport_Action, 1},
                      FileDialogCase{"ImportSetup", &winNotifications1::btnImport_Action, 0},
                      FileDialogCase{"ImportUserProfiles", &winNotifications1::btnImport_Action, 1}),
    [](const auto& dialogCase) { return std::string(dialogCase.param.name); });

// The two commands of the window's Export menu.
struct ExportCommand {
    const char* name;
    int row;
};
const ExportCommand kExports[] = {{"the e-mail settings", 0}, {"the recipients", 1}};

// Exports to the file the user chose: the data folder's refusal comes first, before anything
// is written.
void expectExportRefused(winNotifications1& w, RecordingDialogService& dialogs, int row,
                         const QString& file) {
    dialogs.asked.clear();
    dialogs.queueFileName(file);
    dialogs.queueAnswer(DialogService::kCancel); // the settings' password question, if asked
    w.btnExport_Action(row);
    ASSERT_FALSE(dialogs.asked.isEmpty());
    EXPECT_EQ(dialogs.asked[0].message, QStringLiteral("The data folder cannot be used here."));
}

// A link elsewhere to a file the data folder does not hold yet would have each export create
// it there: both are refused and nothing lands in the data folder.
TEST_F(NotificationWindowFixture, ExportsRefuseALinkIntoTheDataFolder) {
    QTemporaryDir elsewhere;
    const QString landing = QDir(home.dataFolder()).filePath(QStringLiteral("exported.txt"));
    const QString linked = elsewhere.filePath(QStringLiteral("exported.txt"));
    ASSERT_TRUE(QFile::link(landing, linked));
    winNotifications1& w = open();
    for (const ExportCommand& e : kExports) {
        SCOPED_TRACE(e.name);
        expectExportRefused(w, dialogs, e.row, linked);
        EXPECT_FALSE(QFileInfo::exists(landing));
        QFile::remove(landing); // the next export starts from the same state
    }
}

// A second name of the data file in another folder is the data file all the same: each
// export is refused with the data folder's own words, and the data file keeps its bytes
// and its locks.
TEST_F(NotificationWindowFixture, ExportsRefuseAHardLinkToTheDataFile) {
    gDataFile::dbLog_Insert(QStringLiteral("written before the export"), QString());
    const std::vector<std::string> before =
        FileLocks::held(::getpid(), FileLocks::withCompanions(dataFilePath()));
    ASSERT_GE(before.size(), 2u);
    QTemporaryDir elsewhere;
    const QString linked = elsewhere.filePath(QStringLiteral("exported.txt"));
    ASSERT_EQ(::link(QFile::encodeName(dataFilePath()).constData(), QFile::encodeName(linked).constData()),
              0);
    const qint64 size = QFileInfo(dataFilePath()).size();
    winNotifications1& w = open();
    for (const ExportCommand& e : kExports) {
        SCOPED_TRACE(e.name);
        expectExportRefused(w, dialogs, e.row, linked);
        EXPECT_EQ(QFileInfo(linked).size(), size);
        EXPECT_EQ(FileIdentity::of(linked), FileIdentity::of(dataFilePath()));
        EXPECT_EQ(FileLocks::held(::getpid(), FileLocks::withCompanions(dataFilePath())), before);
    }
    gDataFile::dbLog_Insert(QStringLiteral("written after the export"), QString());
    EXPECT_EQ(rowCount(QStringLiteral("t_log")), 2);
}

} // namespace
