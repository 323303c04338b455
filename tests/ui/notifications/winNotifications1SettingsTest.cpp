/*
 * Runs the settings export and import of the notifications window through its two menu handlers,
 * against a real data file and a temporary folder. File choices and button answers are queued
 * before a handler is called, and the requests and messages it raises are recorded for the checks
 * afterwards. Each test first stores a known setup row, then opens the window, since the window
 * shows what was stored at that point. Results are compared in three places: the bytes of the
 * file, the row in t_setup and the fields of the open window.
 */
#include "NotificationWindowFixture.h"

#include "app/controls/AlternatingList.h"
#include "app/controls/CNumbersOnly.h"
#include "app/controls/FileTypes1.h"
#include "app/controls/PopupMenuPXR.h"
#include "datafile/SetupJson.h"
#include "datafile/clsT_Setup.h"
#include "platform/FileDialogFolder.h"
#include "ui/tabstrip/CustomTabPanelTabs.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// Named apart from the test framework's trap for a misspelt SetUp.
using SetupRecord = gDataFile::clsT_Setup;

class SettingsFileTest : public NotificationWindowFixture {
protected:
    void SetUp() override {
        NotificationWindowFixture::SetUp();
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs with paths
        // into a folder that was not created.
        ASSERT_TRUE(mFolder.isValid());
    }
    QString path(const QString& name) const { return mFolder.filePath(name); }

    // Stores a complete server setup with e-mail on and the password "abc".
    void storeSetup() {
        auto setup = SetupRecord::Get();
        setup->bEMailEnabled = true;
        setup->sEMailFromAddress = "station@x.com";
        setup->sEMailServer = "mail.x.com";
        setup->iEMailPort = 587;
        setup->bEMailAuthenticationRequired = true;
        setup->sEMailUserName = "station";
        setup->sEMailPassword = "abc";
        setup->bEMailSecureConnection = true;
        setup->sEMailSecureConnectionType = "TLS v1.2";
        // The two subjects differ in their role: the Warning text travels in the exported file,
        // the Failure text does not. Tests use the pair to tell a restored value from one that was
        // left alone.
        setup->sWarningEnterSubject = "Warning at %L";
        setup->sFailureEnterSubject = "Failure kept here";
        setup->Save();
    }
    // Every column of the setup row.
    QString dumpSetup() const {
        // Reads through its own read-only connection, so the text shows what reached the data file
        // and not what the window or a record holds in memory.
        auto reader = SQLiteDatabase::Open(dataFilePath(), SQLiteDatabase::Mode::ReadOnly);
        RecordSet rs =
            PXR_Database::SQLSelectRaiseOnError(*reader, QStringLiteral("SELECT * FROM t_setup"), {});
        QString out;
        while (!rs.AfterLastRow()) {
            // Value counts columns from 1, so the loop runs up to and including FieldCount.
            // Because the password column is sealed anew at each save, two equal dumps also mean
            // that no save took place between them, even one with the same values.
            for (int c = 1; c <= rs.FieldCount(); ++c)
                out += rs.Value(c).toString() + QLatin1Char('|');
            rs.MoveNext();
        }
        return out;
    }
    // Exports through the menu: the file chosen, the password question answered.
    void exportTo(const QString& file, int passwordAnswer) {
        // Both replies must be queued before the handler runs, because it asks while it is
        // running. For the password question, kCancel is "Include" and kAction is "Leave Out".
        dialogs.queueFileName(file);
        dialogs.queueAnswer(passwordAnswer);
        window->btnExport_Action(0);
    }
    void importFrom(const QString& file) {
        // No answer is queued, because a successful import asks nothing. An error message would
        // still be recorded and show up in boxes().
        dialogs.queueFileName(file);
        window->btnImport_Action(0);
    }
    void write(const QString& file, const QByteArray& bytes) {
        QFile f(file);
        // A fatal failure here leaves this helper but not the calling test, which goes on and
        // fails at its later checks. The file is closed when f goes out of scope, so the bytes are
        // on disk before an import reads them.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray read(const QString& file) {
        QFile f(file);
        // A file that cannot be opened reads as empty. object() then gives an empty object, so a
        // missing export fails the member count of 31.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QJsonObject object(const QByteArray& bytes) { return QJsonDocument::fromJson(bytes).object(); }
    // The stored settings, the password in its file form (its column is sealed anew at each save).
    static QJsonObject storedSettings() {
        // Goes through Export so that two states can be compared member by member, which the newly
        // sealed password column would prevent with dumpSetup.
        QJsonObject json;
        SetupRecord::Get()->Export(json);
        return json;
    }

    // Deletes the folder and its files when the fixture is destroyed.
    QTemporaryDir mFolder;
};

TEST_F(SettingsFileTest,
       ExportWritesTheStoredSettingsAsOneCompactOwnerOnlyObjectWithThePasswordOnlyWhenAsked) {
    storeSetup();
    winNotifications1& w = open();
    w.txtServer->setText("edited.x.com"); // the export saves the window first

    exportTo(path("included.txt"), DialogService::kCancel); // "Include"
    // This reference and the one to the question point into the recorded lists. They are read
    // before the later exports add entries, which may move the elements.
    const DialogService::FileRequest& request = dialogs.fileRequests.last();
    EXPECT_EQ(request.title, "Save File");
    EXPECT_EQ(request.prompt, "Save Location for the EMail settings File");
    EXPECT_EQ(request.suggestedName, "Kestrow Simulator Email Settings.txt");
    EXPECT_EQ(request.initialFolder, FileDialogFolder::start());
    EXPECT_FALSE(FileDialogFolder::inDataFolder(request.initialFolder));
    EXPECT_EQ(request.filter, FileTypes1::Text().filter());
    const DialogService::Message& question = dialogs.asked.last();
    EXPECT_EQ(question.icon, DialogService::Icon::Question);
    EXPECT_EQ(question.message, "Include the e-mail password?");
    EXPECT_EQ(question.explanation, "The file would hold the password in a form that anyone can decode.");
    EXPECT_EQ(question.actionCaption, "Leave Out");
    EXPECT_EQ(question.cancelCaption, "Include");

    const QByteArray included = read(path("included.txt"));
    EXPECT_TRUE(included.startsWith('{'));
    EXPECT_TRUE(included.endsWith('}')) << "no line end after the object";
    EXPECT_FALSE(included.contains('\n'));
    const QJsonObject json = object(included);
    // The count stays at 31 whether or not the password is included, because leaving it out
    // empties the member and does not remove it.
    EXPECT_EQ(json.size(), 31);
    // The stored password is "abc", so a plain copy of it in the file would fail here.
    EXPECT_EQ(json.value("sEMailPassword").toString(), "Y2Jh");
    EXPECT_EQ(json.value("sEMailServer").toString(), "edited.x.com");
    EXPECT_EQ(json.value("iEMailPort").toInt(), 587);
    EXPECT_EQ(json.value("sWarningEnterSubject").toString(), "Warning at %L");
    for (const QString& key : json.keys())
        EXPECT_FALSE(key.contains("Failure")) << key.toStdString();
    struct stat info {};
    // Must succeed before the mode is looked at, since info starts out zeroed.
    ASSERT_EQ(::stat(QFile::encodeName(path("included.txt")).constData(), &info), 0);
    // The mask drops the file type bits. 0600 is read and write for the owner and nothing for
    // group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The edited server is in the data file too, which shows that the export stored the window and
    // did not just write its fields to the file.
    EXPECT_EQ(cell("SELECT EMailServer FROM t_setup").toString(), "edited.x.com");

    // Closing the question without a button counts like "Leave Out", so the password goes into the
    // file on an explicit "Include" and not by default.
    for (int answer : {DialogService::kAction, DialogService::kNoButton}) {
        const QString file = path(QStringLiteral("left-out-%1.txt").arg(answer));
        exportTo(file, answer);
        const QJsonObject leftOut = object(read(file));
        EXPECT_EQ(leftOut.size(), 31) << answer;
        // Needed before the next check, because value() on a missing member also turns into an
        // empty text.
        ASSERT_TRUE(leftOut.contains("sEMailPassword"));
        EXPECT_EQ(leftOut.value("sEMailPassword").toString(), "") << answer;
    }
}

TEST_F(SettingsFileTest, ExportChecksFirstAndACancelledOrUnwritableFileWritesNothing) {
    storeSetup();
    winNotifications1& w = open();
    const QString before = dumpSetup();
    // 65536 is one above the highest port, so the check fails and the changed server typed next to
    // it must not be saved either.
    w.txtEMailPort->setText("65536");
    w.txtServer->setText("unchecked.x.com");
    window->btnExport_Action(0);
    EXPECT_EQ(w.lblError->text(), "EMail Port is not valid");
    EXPECT_EQ(w.currentPage(), winNotifications1::kPageEMails);
    EXPECT_TRUE(dialogs.fileRequests.isEmpty()) << "no file dialog after a failed check";
    EXPECT_TRUE(dialogs.asked.isEmpty()) << "no e-mail-off question either";
    EXPECT_EQ(dumpSetup(), before);

    // With a valid port the same call gets as far as the file dialog. No file name is queued,
    // which acts as a cancel. The window has been saved by then, and cancelling does not undo
    // that.
    w.txtEMailPort->setText("25");
    window->btnExport_Action(0); // the file dialog cancelled
    EXPECT_EQ(dialogs.fileRequests.size(), 1);
    EXPECT_TRUE(dialogs.asked.isEmpty()) << "no password question without a file";
    EXPECT_EQ(cell("SELECT EMailServer FROM t_setup").toString(), "unchecked.x.com") << "the save stays";

    // The folder does not exist, so opening the file for writing fails even though a name was
    // chosen and the question answered.
    exportTo(path("no-such-folder/settings.txt"), DialogService::kCancel);
    EXPECT_EQ(boxes().last(), "File Error / Could not write file.");
    EXPECT_FALSE(QFile::exists(path("no-such-folder/settings.txt")));
}

TEST_F(SettingsFileTest, ImportRestoresEveryValueAndReloadsTheWindow) {
    storeSetup();
    store("a@x.com");
    store("b@x.com");
    winNotifications1& w = open();
    exportTo(path("settings.txt"), DialogService::kCancel);
    // Taken after the export, because the export saves the window first and the comparison needs
    // the state that went into the file.
    const QJsonObject exported = storedSettings();

    // Changed in the data file and in the window, none of it saved.
    {
        auto setup = SetupRecord::Get();
        setup->sEMailServer = "other.x.com";
        setup->sEMailPassword = "changed";
        setup->iEMailPort = 2525;
        setup->bEMailSecureConnection = false;
        setup->sWarningEnterSubject = "Changed";
        setup->Save();
    }
    w.txtFromAddress->setText("unsaved@x.com");
    // Page 2 shows the Warning texts. The import must fill that same page again and not jump back
    // to another one.
    w.cTabs->setValue(2);
    w.txtSubject->setText("Typed, never stored");
    select(0);
    // Removes the first recipient from the window's list but not yet from the data file, so a
    // reload can bring it back.
    w.btnEmailDelete_Action();
    ASSERT_EQ(listed(), QStringList{"b@x.com"});

    importFrom(path("settings.txt"));
    const DialogService::FileRequest& request = dialogs.fileRequests.last();
    EXPECT_EQ(request.title, "Select File");
    EXPECT_EQ(request.prompt, "Find the EMail settings File");
    EXPECT_EQ(request.actionCaption, "Select");
    EXPECT_EQ(request.cancelCaption, "Cancel");
    EXPECT_EQ(request.filter, FileTypes1::All());
    EXPECT_EQ(request.initialFolder, FileDialogFolder::start());
    EXPECT_FALSE(FileDialogFolder::inDataFolder(request.initialFolder));
    EXPECT_EQ(boxes().size(), 1) << "only the export's password question: "
                                 << boxes().join("; ").toStdString();

    EXPECT_EQ(storedSettings(), exported) << "every value back, the password included";
    EXPECT_EQ(SetupRecord::Get()->sEMailPassword, "abc");
    // This text is not in the file, so it survives because the import left it alone.
    EXPECT_EQ(SetupRecord::Get()->sFailureEnterSubject, "Failure kept here");
    EXPECT_EQ(w.txtServer->text(), "mail.x.com");
    EXPECT_EQ(w.txtFromAddress->text(), "station@x.com");
    EXPECT_EQ(w.cTabs->value(), 2);
    EXPECT_EQ(w.txtSubject->text(), "Warning at %L") << "the imported text of the shown kind";
    // The window's own record must be replaced along with the visible field, or the two would
    // disagree at the next save.
    EXPECT_EQ(w.oSetup->sWarningEnterSubject, "Warning at %L");
    EXPECT_EQ(listed(), (QStringList{"a@x.com", "b@x.com"})) << "unsaved list edits are dropped";

    // The recipient removed before the import is listed again and must stay stored.
    const int updatesBefore = host.updateCalls;
    // Saving is the real proof that the removal was forgotten: a deletion still pending from
    // before the import would be carried out here.
    w.ccOKCancel1_OKClicked();
    EXPECT_EQ(host.updateCalls, updatesBefore + 1) << w.lblError->text().toStdString();
    EXPECT_EQ(storedAddresses(), (QStringList{"a@x.com", "b@x.com"}));
}

TEST_F(SettingsFileTest, AnEmptyPasswordKeepsTheStoredOneAndMissingTemplatesKeepTheirTexts) {
    storeSetup();
    open();
    exportTo(path("without-password.txt"), DialogService::kAction);
    // kAction left the password out, so this object still has the password member, with an empty
    // text.
    QJsonObject serverOnly = object(read(path("without-password.txt")));
    // keys() returns a list of its own, so removing members inside the loop does not disturb it.
    // Of the 31 members 21 go and the 10 server settings stay.
    for (const QString& key : serverOnly.keys())
        if (!key.startsWith("bEMail") && !key.startsWith("sEMail") && key != "iEMailPort")
            serverOnly.remove(key);
    ASSERT_EQ(serverOnly.size(), 10);
    serverOnly.insert("sEMailServer", "imported.x.com");
    // toJson indents by default, so this file has line breaks between its members, unlike the
    // compact one an export writes. The import takes both.
    write(path("server-only.txt"), QJsonDocument(serverOnly).toJson());
    {
        auto setup = SetupRecord::Get();
        // Changed after the export, so finding "Kept" later shows that a template absent from the
        // file is neither cleared nor reset.
        setup->sWarningEnterSubject = "Kept";
        setup->Save();
    }

    importFrom(path("server-only.txt"));
    auto stored = SetupRecord::Get();
    EXPECT_EQ(stored->sEMailServer, "imported.x.com");
    EXPECT_EQ(stored->sEMailPassword, "abc") << "an empty password member keeps the stored one";
    EXPECT_EQ(stored->sWarningEnterSubject, "Kept");
    EXPECT_EQ(stored->sFailureEnterSubject, "Failure kept here");
    EXPECT_EQ(window->txtEmailPassword->text(), "abc");
}

// One refused file: the name becomes part of the test's name, the bytes are written out as they
// are.
struct BadFile {
    const char* name;
    QByteArray bytes;
};

class SettingsBadFileTest : public SettingsFileTest, public ::testing::WithParamInterface<BadFile> {
public:
    // A valid file's object, changed by `edit`.
    static QByteArray validWith(const std::function<void(QJsonObject&)>& edit) {
        // A record of its own, not the stored one. The function is static because googletest
        // builds the parameters before any fixture object exists.
        SetupRecord setup;
        setup.ResetMessagesToDefault();
        // Differs from the stored server, so an import that wrongly accepted the file would change
        // the dump.
        setup.sEMailServer = "evil.x.com";
        setup.iEMailPort = 25;
        QJsonObject json;
        setup.Export(json);
        // Runs after Export, so a case spoils one member and leaves the rest of the object as a
        // real export would have it.
        edit(json);
        return QJsonDocument(json).toJson(QJsonDocument::Compact);
    }
};

TEST_P(SettingsBadFileTest, IsRefusedWithOneMessageAndChangesNothing) {
    storeSetup();
    winNotifications1& w = open();
    // Typed but not saved. A reload would put the stored server back, so this text shows whether
    // one happened.
    w.txtServer->setText("typed.x.com");
    const QString before = dumpSetup();
    write(path("bad.txt"), GetParam().bytes);

    importFrom(path("bad.txt"));

    EXPECT_EQ(boxes(), QStringList{"File Error / The configuration file could not be read."});
    EXPECT_EQ(dumpSetup(), before);
    EXPECT_EQ(w.txtServer->text(), "typed.x.com") << "the window was not reloaded";
}

// The first cases are no JSON object at all; the later ones are a good object with one wrong
// member. Types are strict: a port of "25" as text or a flag of 1 is refused. The binary case
// passes its length, 3 bytes plus the 7 of the object text, because a leading zero byte would
// otherwise end the string.
INSTANTIATE_TEST_SUITE_P(
    Files, SettingsBadFileTest,
    ::testing::Values(
        BadFile{"empty", ""}, BadFile{"blank", " \r\n "}, BadFile{"array", "[1,2]"},
        BadFile{"csv", "Email,UseShortVersion\r\na@x.com,True\r\n"}, BadFile{"rtf", "{\\rtf1\\ansi Hello}"},
        BadFile{"binary", QByteArray("\x00\x01\xff{\"a\":1}", 10)},
        BadFile{"missing",
                SettingsBadFileTest::validWith([](QJsonObject& j) { j.remove("bEMailTestMode"); })},
        BadFile{"port as text",
                SettingsBadFileTest::validWith([](QJsonObject& j) { j.insert("iEMailPort", "25"); })},
        BadFile{"port too high",
                SettingsBadFileTest::validWith([](QJsonObject& j) { j.insert("iEMailPort", 65536); })},
        BadFile{"port fraction",
                SettingsBadFileTest::validWith([](QJsonObject& j) { j.insert("iEMailPort", 25.5); })},
        BadFile{"flag as number",
                SettingsBadFileTest::validWith([](QJsonObject& j) { j.insert("bEMailEnabled", 1); })},
        BadFile{"bad base64",
                SettingsBadFileTest::validWith([](QJsonObject& j) { j.insert("sEMailPassword", "@@@"); })},
        BadFile{"template not text",
                SettingsBadFileTest::validWith([](QJsonObject& j) { j.insert("sAlarmEnterMessage", 7); })},
        BadFile{"line break in a subject", SettingsBadFileTest::validWith([](QJsonObject& j) {
                    // A line break ends a mail header, so what follows it in a subject could be
                    // taken for a header of its own.
                    j.insert("sWarningEnterSubject", "Warning\r\nBcc: all@x.com");
                })},
        BadFile{"line break in the server", SettingsBadFileTest::validWith([](QJsonObject& j) {
                    // SMTP commands are lines as well. This case has a bare line feed, so looking
                    // for the pair of carriage return and line feed is not enough.
                    j.insert("sEMailServer", "mail.x.com\nRCPT TO:<x@y.com>");
                })},
        BadFile{"line break in the connection type", SettingsBadFileTest::validWith([](QJsonObject& j) {
                    // The break stands at the very end, with nothing after it, and is still
                    // refused.
                    j.insert("sEMailSecureConnectionType", "TLS v1.2\r\n");
                })}),
    [](const ::testing::TestParamInfo<BadFile>& param) {
        // Googletest allows letters, digits and underscores in these names, so "port as text"
        // becomes "port_as_text". Two cases must not end up with the same name.
        QString name = QString::fromLatin1(param.param.name);
        name.replace(QLatin1Char(' '), QLatin1Char('_'));
        return name.toStdString();
    });

TEST_F(SettingsFileTest, AFileOverTheSizeCapOrOneThatCannotBeReadIsRefused) {
    storeSetup();
    open();
    const QString before = dumpSetup();
    QByteArray huge = SettingsBadFileTest::validWith([](QJsonObject&) {});
    // Takes off the closing brace so that one more member can be added. The result is still
    // well-formed JSON, and its padding alone is as long as the cap, so the whole file is over it.
    huge.chop(1);
    huge += ",\"pad\":\"" + QByteArray(gDataFile::SetupJson::kMaxFileBytes, 'x') + "\"}";
    write(path("huge.txt"), huge);
    importFrom(path("huge.txt"));
    EXPECT_EQ(boxes(), QStringList{"File Error / The configuration file could not be read."});

    // Empties the record so that boxes() below holds just the messages of the next two imports.
    dialogs.asked.clear();
    // A folder cannot be opened as a file. That gives the "Could not read file" message, as a
    // missing file does, while content that is refused has a message of its own.
    importFrom(mFolder.path()); // a folder
    importFrom(path("gone.txt"));
    EXPECT_EQ(boxes(),
              (QStringList{"File Error / Could not read file.", "File Error / Could not read file."}));
    EXPECT_EQ(dumpSetup(), before);
}

TEST_F(SettingsFileTest, ACancelledImportChangesNothing) {
    storeSetup();
    winNotifications1& w = open();
    w.txtServer->setText("typed.x.com");
    const QString before = dumpSetup();
    // With no file name queued the dialog counts as cancelled: one request is recorded, no message
    // follows and the typed server stays in the window.
    window->btnImport_Action(0);
    EXPECT_EQ(dialogs.fileRequests.size(), 1);
    EXPECT_TRUE(dialogs.asked.isEmpty());
    EXPECT_EQ(dumpSetup(), before);
    EXPECT_EQ(w.txtServer->text(), "typed.x.com");
}

} // namespace
