// Qt's own print dialog over a live data file in write-ahead-log form: whatever is typed into
// its "print to file" field, nothing but SQLite opens the data folder's files, so every lock
// SQLite holds stays; and no other name of the data file is taken for the output.
#include "platform/print/OutsideDataFolderPrintDialog.h"
#include "support/FileLocks.h"
#include "support/RecordingDialogService.h"
#include "support/TempDataHome.h"
#include "support/TimeRoom.h"

#include "platform/DataPaths.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCompleter>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QLockFile>
#include <QMessageBox>
#include <QPrinter>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <unistd.h>

namespace {

// Waits for the condition, handling events meanwhile; false when it never came.
template <typename Condition> bool waitFor(Condition condition) {
    const QDeadlineTimer deadline(TimeRoom::ms(30000));
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

// Closes every box Qt shows of its own (its question before writing over a file), counting.
class QtBoxCloser final : public QObject {
public:
    QtBoxCloser() { qApp->installEventFilter(this); }
    ~QtBoxCloser() override { qApp->removeEventFilter(this); }
    int closed = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (auto* box = qobject_cast<QMessageBox*>(watched); box && event->type() == QEvent::Show) {
            ++closed;
            QTimer::singleShot(0, box, [box] { box->reject(); });
        }
        return false;
    }
};

class OutsideDataFolderPrintDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(DataPaths::dataFolder()));
        // The station's connection: the file in write-ahead-log form after a write, which
        // holds a lock on the file and one on its index for as long as it is open.
        ASSERT_EQ(sqlite3_open(QFile::encodeName(dataFile()).constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "PRAGMA journal_mode=WAL; CREATE TABLE t_log(x); INSERT INTO t_log VALUES(1);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        // The instance lock, held as the program holds it where there is no runtime folder.
        ASSERT_TRUE(instance.tryLock(0));
        before = locks();
        ASSERT_GE(before.size(), 3u);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(elsewhere.filePath(QStringLiteral("printed.pdf")));
    }
    void TearDown() override {
        sqlite3_close(db);
        instance.unlock();
    }

    static QString dataFile() { return DataPaths::dataFolder() + QStringLiteral("/Fulgara Data.sqlite"); }
    static QString instanceLockFile() {
        return DataPaths::dataFolder() + QStringLiteral("/Fulgara Simulator.lock");
    }
    static std::vector<std::string> locks() {
        return FileLocks::held(::getpid(), FileLocks::withCompanions(dataFile()) << instanceLockFile());
    }

    // Qt's dialog shown with "print to file" chosen, its field focused and empty.
    QLineEdit* shownField(OutsideDataFolderPrintDialog& dialog) {
        dialog.show();
        dialog.activateWindow();
        if (!QTest::qWaitForWindowActive(&dialog, TimeRoom::ms(5000)))
            return nullptr;
        auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
        if (!field || !field->isEnabled())
            return nullptr;
        field->setFocus();
        field->clear();
        return field;
    }

    // Presses the dialog's Print button.
    static void pressPrint(QDialog& dialog) {
        auto* buttons = dialog.findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        for (QAbstractButton* button : buttons->buttons()) {
            if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
                button->click();
        }
    }

    TempDataHome home;
    QTemporaryDir elsewhere;
    sqlite3* db = nullptr;
    QLockFile instance{instanceLockFile()};
    std::vector<std::string> before;
    QPrinter printer{QPrinter::HighResolution};
};

// Typed as a person types, each folder's listing shown by the field's completer before the
// next key: the data folder's files are listed, and not one of them is opened.
TEST_F(OutsideDataFolderPrintDialogTest, TypingTheDataFolderListsItWithoutDroppingALock) {
    OutsideDataFolderPrintDialog dialog(&printer);
    QLineEdit* field = shownField(dialog);
    ASSERT_NE(field, nullptr);
    ASSERT_NE(field->completer(), nullptr);
    auto* files = qobject_cast<QFileSystemModel*>(field->completer()->model());
    ASSERT_NE(files, nullptr);
    QSet<QString> loaded;
    QObject::connect(files, &QFileSystemModel::directoryLoaded,
                     [&loaded](const QString& folder) { loaded.insert(QDir::cleanPath(folder)); });

    const QString typed = DataPaths::dataFolder() + QLatin1Char('/');
    for (const QChar key : typed) {
        QTest::keyClicks(field, QString(key));
        if (key != QLatin1Char('/'))
            continue;
        // A folder typed in full: its listing comes before the next key (the root's may have
        // come while the dialog opened).
        const QString folder = QDir::cleanPath(field->text());
        const auto listed = [&] {
            return loaded.contains(folder) || files->rowCount(files->index(folder)) > 0;
        };
        ASSERT_TRUE(waitFor(listed)) << folder.toStdString();
    }
    ASSERT_EQ(field->text(), typed);
    const QModelIndex dataFolder = files->index(DataPaths::dataFolder());
    ASSERT_TRUE(waitFor([&] { return files->rowCount(dataFolder) >= 3; }));
    // Every entry as the list shows it, its icon and its type.
    for (int row = 0; row < files->rowCount(dataFolder); ++row) {
        const QModelIndex entry = files->index(row, 0, dataFolder);
        files->data(entry, Qt::DecorationRole);
        files->type(entry);
    }
    EXPECT_TRUE(field->completer()->popup()->isVisible());

    dialog.reject();
    EXPECT_EQ(locks(), before);
    // The station's connection goes on writing to its log.
    EXPECT_EQ(sqlite3_exec(db, "INSERT INTO t_log VALUES(2);", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(locks(), before);
}

// A second name of the data file in another folder is the data file all the same: refused
// before Qt opens it to test it or asks whether to write over it, and the dialog stays open.
TEST_F(OutsideDataFolderPrintDialogTest, AHardLinkToTheDataFileElsewhereIsRefused) {
    RecordingDialogService dialogs;
    QtBoxCloser qtBoxes;
    const QString linked = elsewhere.filePath(QStringLiteral("report.pdf"));
    ASSERT_EQ(::link(QFile::encodeName(dataFile()).constData(), QFile::encodeName(linked).constData()), 0);
    OutsideDataFolderPrintDialog dialog(&printer);
    QLineEdit* field = shownField(dialog);
    ASSERT_NE(field, nullptr);
    field->setText(linked);

    pressPrint(dialog);
    EXPECT_EQ(qtBoxes.closed, 0) << "Qt asked whether to write over the file";
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_EQ(dialogs.asked[0].message, QStringLiteral("The data folder cannot be used here."));
    dialog.reject();
    EXPECT_EQ(locks(), before);

    // A printer set up without the dialog is checked the same way before its job starts.
    printer.setOutputFileName(linked);
    EXPECT_TRUE(OutsideDataFolderPrintDialog::writesIntoDataFolder(printer));
    printer.setOutputFileName(elsewhere.filePath(QStringLiteral("other.pdf")));
    EXPECT_FALSE(OutsideDataFolderPrintDialog::writesIntoDataFolder(printer));
}

} // namespace
