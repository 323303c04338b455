/*
 * Exercises the setup record against a data file: how Get reads the one row, what Save writes for
 * a new or a stored row, how the templates are handed out, and how the password is kept sealed in
 * its column. Most tests save a record and read it back through another Get, or look at the raw
 * column with SQL. Running counters of opened secrets and whole-row reads are compared as
 * differences, to show work that did not happen. Two tests hold GetServerSettings to the same
 * answers as a Get that leaves the password sealed.
 */
#include "DataFileFixture.h"

#include "datafile/SecretProtector.h"
#include "datafile/clsT_Setup.h"
#include "records/PXR_Database.h"
#include "support/ForeignSwitchValues.h"

#include <QFile>

using gDataFile::clsT_Setup;

namespace {

// The helpers go past the record class with plain SQL, so a test sees what is stored rather than
// what Get makes of it. Column numbers in a RecordSet start at 1.
class SetupTest : public DataFileFixture {
protected:
    QString PasswordColumn() {
        RecordSet rs = db().SQLSelect(QStringLiteral("SELECT EMailPassword FROM t_setup"));
        return rs.StringValue(1);
    }
    qint64 SetupRows() {
        return db().SQLSelect(QStringLiteral("SELECT COUNT(*) FROM t_setup")).IntegerValue(1);
    }
    QStringList LogMessages() {
        QStringList messages;
        // A new RecordSet already stands on its first row, so the end is tested before each read
        // and an empty log gives an empty list. Ordering by log_id puts the highest id last, which
        // log.last() relies on.
        for (RecordSet rs = db().SQLSelect(QStringLiteral("SELECT logmessage FROM t_log ORDER BY log_id"));
             !rs.AfterLastRow(); rs.MoveNext())
            messages << rs.StringValue(1);
        return messages;
    }
};

TEST_F(SetupTest, GetGivesAFreshRecordOfTheOneRowEachTime) {
    ASSERT_EQ(SetupRows(), 1) << "the open makes the row";
    auto first = clsT_Setup::Get();
    auto second = clsT_Setup::Get();
    EXPECT_NE(first.get(), second.get());
    EXPECT_GT(first->iEMailSetup_ID, 0);
    first->sEMailServer = QStringLiteral("smtp.example.org");
    first->iEMailPort = 587;
    first->Save();
    EXPECT_EQ(second->sEMailServer, QString()) << "a record is a snapshot";
    auto third = clsT_Setup::Get();
    EXPECT_EQ(third->sEMailServer, QStringLiteral("smtp.example.org"));
    EXPECT_EQ(third->iEMailPort, 587);
    EXPECT_EQ(SetupRows(), 1);
}

TEST_F(SetupTest, AFreshDataFileHoldsOneStoredRowWithEMailOffAndTheDefaultTemplates) {
    // Read through a connection of its own: the row is committed, not only pending.
    EXPECT_EQ(rowCount(QStringLiteral("t_setup")), 1);
    EXPECT_EQ(cell(QStringLiteral("SELECT EMailEnabled FROM t_setup")).toLongLong(), 0);
    EXPECT_EQ(cell(QStringLiteral("SELECT EMailPort FROM t_setup")).toLongLong(), 0);
    EXPECT_EQ(cell(QStringLiteral("SELECT EMailPassword FROM t_setup")).toString(), QString());
    // A record in memory, reset to the defaults, supplies the expected texts, so their wording
    // need not be repeated here. The alarm-state text, one short and one long text stand for the
    // rest.
    clsT_Setup defaults;
    defaults.ResetMessagesToDefault();
    EXPECT_EQ(cell(QStringLiteral("SELECT AlarmStateMessage FROM t_setup")).toString(),
              defaults.sAlarmStateMessage);
    EXPECT_EQ(cell(QStringLiteral("SELECT FailureExitMessage_Short FROM t_setup")).toString(),
              defaults.sFailureExitMessage_Short);
    EXPECT_EQ(cell(QStringLiteral("SELECT CautionEnterMessage FROM t_setup")).toString(),
              defaults.sCautionEnterMessage);
}

TEST_F(SetupTest, WithASecondRowGetReadsTheFirst) {
    // The id is taken before the insert; afterwards both it and the empty server name have to come
    // from the old row, not from the added one.
    const qint64 first = clsT_Setup::Get()->iEMailSetup_ID;
    db().SQLExecute(QStringLiteral("INSERT INTO t_setup (EMailServer) VALUES (?)"),
                    {QStringLiteral("second")});
    auto setup = clsT_Setup::Get();
    EXPECT_EQ(setup->iEMailSetup_ID, first);
    EXPECT_EQ(setup->sEMailServer, QString());
}

TEST_F(SetupTest, GetOnAnEmptyTableGivesAnEmptyRecordWhoseSaveInsertsTheDefaults) {
    db().SQLExecute(QStringLiteral("DELETE FROM t_setup"));
    auto setup = clsT_Setup::Get();
    // An id of 0 marks a record without a row, and its templates are empty because reading fills
    // in no defaults. They arrive with the insert that Save does.
    EXPECT_EQ(setup->iEMailSetup_ID, 0);
    EXPECT_TRUE(setup->IsNew());
    EXPECT_FALSE(setup->bEMailEnabled);
    EXPECT_EQ(setup->iEMailPort, 0);
    EXPECT_EQ(setup->sAlarmEnterSubject, QString());
    EXPECT_EQ(SetupRows(), 0) << "Get never inserts";
    setup->Save();
    EXPECT_EQ(clsT_Setup::Get()->sAlarmEnterSubject, QStringLiteral("Kestrow Alarm"));
}

TEST_F(SetupTest, ANewRowStartsWithTheDefaultTemplatesButKeepsItsServerSettings) {
    db().SQLExecute(QStringLiteral("DELETE FROM t_setup"));
    // Save on a record without a row is an insert, and the insert puts the defaults over both
    // templates set by hand, while the server name and the switch are kept. A caller who wants
    // other templates has to save once, then edit and save again.
    clsT_Setup fresh;
    fresh.sEMailServer = QStringLiteral("mail.x");
    fresh.bEMailEnabled = true;
    fresh.sAlarmEnterSubject = QStringLiteral("by hand");
    fresh.sWarningExitMessage_Short = QStringLiteral("by hand");
    fresh.Save();
    auto stored = clsT_Setup::Get();
    EXPECT_EQ(stored->sEMailServer, QStringLiteral("mail.x"));
    EXPECT_TRUE(stored->bEMailEnabled);
    EXPECT_EQ(stored->sAlarmEnterSubject, QStringLiteral("Kestrow Alarm"));
    EXPECT_NE(stored->sWarningExitMessage_Short, QStringLiteral("by hand"));

    // Editing a stored row keeps the edit: no creation handler runs for an update.
    stored->sAlarmEnterSubject = QStringLiteral("edited");
    stored->Save();
    EXPECT_EQ(clsT_Setup::Get()->sAlarmEnterSubject, QStringLiteral("edited"));
}

// Ties a kind number to the three members that GetMessage has to copy out for it.
struct KindCase {
    qint64 kind;
    QString clsT_Setup::*subject;
    QString clsT_Setup::*message;
    QString clsT_Setup::*shortMessage;
};

TEST_F(SetupTest, GetMessageHandsOutTheTemplatesOfEachKindAndNothingForOthers) {
    clsT_Setup setup;
    // Distinct texts in every template, so a crossed wire shows.
    const QString clsT_Setup::*all[] = {
        &clsT_Setup::sAlarmEnterSubject,         &clsT_Setup::sAlarmEnterMessage,
        &clsT_Setup::sAlarmEnterMessage_Short,   &clsT_Setup::sWarningEnterSubject,
        &clsT_Setup::sWarningEnterMessage,       &clsT_Setup::sWarningEnterMessage_Short,
        &clsT_Setup::sCautionEnterSubject,       &clsT_Setup::sCautionEnterMessage,
        &clsT_Setup::sCautionEnterMessage_Short, &clsT_Setup::sFailureEnterSubject,
        &clsT_Setup::sFailureEnterMessage,       &clsT_Setup::sFailureEnterMessage_Short,
        &clsT_Setup::sAlarmExitSubject,          &clsT_Setup::sAlarmExitMessage,
        &clsT_Setup::sAlarmExitMessage_Short,    &clsT_Setup::sWarningExitSubject,
        &clsT_Setup::sWarningExitMessage,        &clsT_Setup::sWarningExitMessage_Short,
        &clsT_Setup::sCautionExitSubject,        &clsT_Setup::sCautionExitMessage,
        &clsT_Setup::sCautionExitMessage_Short,  &clsT_Setup::sFailureExitSubject,
        &clsT_Setup::sFailureExitMessage,        &clsT_Setup::sFailureExitMessage_Short,
        &clsT_Setup::sAlarmStateSubject,         &clsT_Setup::sAlarmStateMessage,
        &clsT_Setup::sAlarmStateMessage_Short,
    };
    // Gives t0 to t26 in the order of the list, three to a group: subject, long text, short text.
    // Kind 3 therefore has to give t9, t10 and t11, and kind 8 gives t21, t22 and t23.
    int n = 0;
    // The list holds pointers to const QString members, so writing through them needs the cast. It
    // is allowed because setup itself is not const.
    for (auto field : all)
        const_cast<QString&>(setup.*field) = QStringLiteral("t%1").arg(n++);

    // An exit kind is the enter kind plus 4 for the first three, but the failure exit is 8, not 7.
    // Number 7 is tested below as a kind without templates.
    const KindCase cases[] = {
        {0, &clsT_Setup::sAlarmEnterSubject, &clsT_Setup::sAlarmEnterMessage,
         &clsT_Setup::sAlarmEnterMessage_Short},
        {1, &clsT_Setup::sWarningEnterSubject, &clsT_Setup::sWarningEnterMessage,
         &clsT_Setup::sWarningEnterMessage_Short},
        {2, &clsT_Setup::sCautionEnterSubject, &clsT_Setup::sCautionEnterMessage,
         &clsT_Setup::sCautionEnterMessage_Short},
        {3, &clsT_Setup::sFailureEnterSubject, &clsT_Setup::sFailureEnterMessage,
         &clsT_Setup::sFailureEnterMessage_Short},
        {4, &clsT_Setup::sAlarmExitSubject, &clsT_Setup::sAlarmExitMessage,
         &clsT_Setup::sAlarmExitMessage_Short},
        {5, &clsT_Setup::sWarningExitSubject, &clsT_Setup::sWarningExitMessage,
         &clsT_Setup::sWarningExitMessage_Short},
        {6, &clsT_Setup::sCautionExitSubject, &clsT_Setup::sCautionExitMessage,
         &clsT_Setup::sCautionExitMessage_Short},
        {8, &clsT_Setup::sFailureExitSubject, &clsT_Setup::sFailureExitMessage,
         &clsT_Setup::sFailureExitMessage_Short},
    };
    for (const KindCase& c : cases) {
        QString s, m, sh;
        setup.GetMessage(c.kind, s, m, sh);
        EXPECT_EQ(s, setup.*c.subject) << c.kind;
        EXPECT_EQ(m, setup.*c.message) << c.kind;
        EXPECT_EQ(sh, setup.*c.shortMessage) << c.kind;
    }
    // For a number without templates the three arguments keep what the caller put in. They are
    // filled beforehand because untouched and emptied would look the same on blank strings.
    for (qint64 kind : {qint64(7), qint64(9), qint64(42), qint64(-1)}) {
        QString s = QStringLiteral("keep s"), m = QStringLiteral("keep m"), sh = QStringLiteral("keep sh");
        setup.GetMessage(kind, s, m, sh);
        EXPECT_EQ(s, QStringLiteral("keep s")) << kind;
        EXPECT_EQ(m, QStringLiteral("keep m")) << kind;
        EXPECT_EQ(sh, QStringLiteral("keep sh")) << kind;
    }
    QString s, m, sh;
    setup.GetAlarmStateMessage(s, m, sh);
    EXPECT_EQ(s, setup.sAlarmStateSubject);
    EXPECT_EQ(m, setup.sAlarmStateMessage);
    EXPECT_EQ(sh, setup.sAlarmStateMessage_Short);
}

TEST_F(SetupTest, ThePasswordIsSealedInItsColumnAndReadsBackPlain) {
    auto setup = clsT_Setup::Get();
    setup->sEMailPassword = QStringLiteral("s3cr'et");
    setup->Save();
    // Reads the column itself, since Get would hand back the opened text. Neither the password nor
    // its first four characters may stand in it.
    const QString column = PasswordColumn();
    EXPECT_NE(column, QStringLiteral("s3cr'et"));
    EXPECT_FALSE(column.contains(QStringLiteral("s3cr")));
    EXPECT_TRUE(gDataFile::SecretProtector::IsProtected(column));
    EXPECT_EQ(clsT_Setup::Get()->sEMailPassword, QStringLiteral("s3cr'et"));

    // Saving again without a change leaves the column as it is.
    auto again = clsT_Setup::Get();
    again->Save();
    EXPECT_EQ(PasswordColumn(), column);
    EXPECT_FALSE(again->IsModified());

    // Clearing a password that was read opened really removes it, unlike the tests further down,
    // where the field is empty because nothing was opened.
    again->sEMailPassword.clear();
    again->Save();
    EXPECT_EQ(PasswordColumn(), QString());
    EXPECT_EQ(clsT_Setup::Get()->sEMailPassword, QString());
}

TEST_F(SetupTest, APlainPasswordOfAnOlderFileStillReadsAndIsSealedAtTheNextSave) {
    db().SQLExecute(QStringLiteral("UPDATE t_setup SET EMailPassword = ?"), {QStringLiteral("legacy")});
    auto setup = clsT_Setup::Get();
    EXPECT_EQ(setup->sEMailPassword, QStringLiteral("legacy"));
    // No field was edited, yet this save has to write, because the stored text is still plain.
    setup->Save();
    EXPECT_TRUE(gDataFile::SecretProtector::IsProtected(PasswordColumn()));
    EXPECT_EQ(clsT_Setup::Get()->sEMailPassword, QStringLiteral("legacy"));
}

TEST_F(SetupTest, ALostKeyGivesAnEmptyPasswordAndOneLogLineWithoutTheSecret) {
    auto setup = clsT_Setup::Get();
    setup->sEMailPassword = QStringLiteral("Tr0ub4dor");
    setup->Save();
    const QString sealed = PasswordColumn();
    // Without the key file the stored text cannot be opened. Get still has to return a record,
    // with an empty password, rather than throw.
    ASSERT_TRUE(QFile::remove(gDataFile::SecretProtector::KeyFilePath()));
    const int logBefore = int(LogMessages().size());

    auto lost = clsT_Setup::Get();
    EXPECT_EQ(lost->sEMailPassword, QString());
    // Two more reads meet the same closed text, and the log must still grow by one line in total.
    clsT_Setup::Get();
    clsT_Setup::Get();
    const QStringList log = LogMessages();
    ASSERT_EQ(log.size(), logBefore + 1);
    EXPECT_TRUE(log.last().contains(QStringLiteral("password")));
    EXPECT_FALSE(log.last().contains(QStringLiteral("Tr0ub4dor")));

    // Saving other changes keeps the sealed text; a newly typed password replaces it.
    lost->sEMailServer = QStringLiteral("other.server");
    // The empty password in this record means that it could not be read, so Save has to leave the
    // column alone; writing it would lose a secret that the old key could still open.
    lost->Save();
    EXPECT_EQ(PasswordColumn(), sealed);
    // Sealing and opening have to work again here although the key file was removed.
    lost->sEMailPassword = QStringLiteral("new one");
    lost->Save();
    EXPECT_EQ(clsT_Setup::Get()->sEMailPassword, QStringLiteral("new one"));
}

// Read without its password, the setup opens no sealed text, and saving it keeps the stored
// password unless a new one was typed.
TEST_F(SetupTest, ASetupReadWithoutItsPasswordOpensNoneAndKeepsTheStoredOne) {
    auto sealed = clsT_Setup::Get(clsT_Setup::Secret::LeaveSealed);
    EXPECT_FALSE(sealed->HasPassword());

    auto setup = clsT_Setup::Get();
    setup->sEMailPassword = QStringLiteral("s3cret");
    setup->Save();
    const QString column = PasswordColumn();
    const qint64 afterSave = gDataFile::SecretProtector::OpenCount();

    sealed = clsT_Setup::Get(clsT_Setup::Secret::LeaveSealed);
    // The field is empty while a password is stored, so a caller has to ask HasPassword and not
    // look at the text.
    EXPECT_TRUE(sealed->HasPassword());
    EXPECT_EQ(sealed->sEMailPassword, QString());
    sealed->sEMailServer = QStringLiteral("other.server");
    sealed->Save();
    EXPECT_EQ(gDataFile::SecretProtector::OpenCount(), afterSave);
    EXPECT_EQ(PasswordColumn(), column);
    EXPECT_EQ(clsT_Setup::Get()->sEMailPassword, QStringLiteral("s3cret"));
    EXPECT_EQ(gDataFile::SecretProtector::OpenCount(), afterSave + 1) << "only the plain read opens it";

    sealed = clsT_Setup::Get(clsT_Setup::Secret::LeaveSealed);
    // Text typed over a field left sealed counts as a new password, although this record did not
    // hold the old one.
    sealed->sEMailPassword = QStringLiteral("typed anew");
    sealed->Save();
    EXPECT_EQ(clsT_Setup::Get()->sEMailPassword, QStringLiteral("typed anew"));

    // An older file's plain value needs no opening, and reads as it is.
    db().SQLExecute(QStringLiteral("UPDATE t_setup SET EMailPassword = ?"), {QStringLiteral("legacy")});
    EXPECT_EQ(clsT_Setup::Get(clsT_Setup::Secret::LeaveSealed)->sEMailPassword, QStringLiteral("legacy"));
}

// The server settings read alone tell what the whole row read with its password left sealed
// tells, whatever the password column holds, without reading the whole row.
TEST_F(SetupTest, TheServerSettingsReadAloneAgreeWithTheWholeRow) {
    auto setup = clsT_Setup::Get();
    setup->bEMailEnabled = true;
    setup->sEMailFromAddress = QStringLiteral("station@example.org");
    setup->sEMailServer = QStringLiteral("smtp.example.org");
    setup->iEMailPort = 587;
    setup->bEMailAuthenticationRequired = true;
    setup->bEMailSecureConnection = true;
    setup->sEMailUserName = QStringLiteral("user");
    setup->sEMailPassword = QStringLiteral("s3cret");
    setup->Save();
    const QString sealed = PasswordColumn();

    // Four states of the password column. An empty text and NULL are different values to SQLite,
    // and both must count as no password.
    const struct {
        const char* name;
        QVariant column;
        bool hasPassword;
    } cases[] = {
        {"sealed", sealed, true},
        {"older plain", QStringLiteral("legacy"), true},
        {"empty", QString(""), false},
        {"NULL", QVariant(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db().SQLExecute(QStringLiteral("UPDATE t_setup SET EMailPassword = ?"), {c.column});
        // The counter has to stay put for the settings read alone and rise by one for the whole
        // row, so the order of the two reads matters here.
        const qint64 fullReads = clsT_Setup::FullReadCount();
        const clsT_Setup::ServerSettings server = clsT_Setup::GetServerSettings();
        EXPECT_EQ(clsT_Setup::FullReadCount(), fullReads);
        const auto whole = clsT_Setup::Get(clsT_Setup::Secret::LeaveSealed);
        EXPECT_EQ(clsT_Setup::FullReadCount(), fullReads + 1);
        // The flag is held to the expected value as well; agreement alone would also pass if both
        // reads were wrong in the same way.
        EXPECT_EQ(server.hasPassword, c.hasPassword);
        EXPECT_EQ(server.hasPassword, whole->HasPassword());
        EXPECT_EQ(server.enabled, whole->bEMailEnabled);
        EXPECT_EQ(server.testMode, whole->bEMailTestMode);
        EXPECT_EQ(server.fromAddress, whole->sEMailFromAddress);
        EXPECT_EQ(server.server, whole->sEMailServer);
        EXPECT_EQ(server.port, whole->iEMailPort);
        EXPECT_EQ(server.authenticationRequired, whole->bEMailAuthenticationRequired);
        EXPECT_EQ(server.secureConnection, whole->bEMailSecureConnection);
        EXPECT_EQ(server.userName, whole->sEMailUserName);
    }

    // With no row, those of an empty record.
    db().SQLExecute(QStringLiteral("DELETE FROM t_setup"));
    // A missing row is no error here: it gives switches off, empty texts and port 0.
    const clsT_Setup::ServerSettings none = clsT_Setup::GetServerSettings();
    EXPECT_FALSE(none.enabled);
    EXPECT_TRUE(none.server.isEmpty());
    EXPECT_EQ(none.port, 0);
    EXPECT_FALSE(none.hasPassword);
}

// Another program wrote a value of its own into a switch of the setup, the port or the
// password: the server settings read alone read it as the whole row does, each switch as its
// record reads it, so that the checks before a send and the sender never disagree.
TEST_F(SetupTest, ForeignValuesReadAloneAsTheWholeRowReadsThem) {
    const auto& switches = kSetupSwitchColumns;
    const std::vector<ForeignSwitchValue> values = foreignSwitchValues();
    const auto agree = [](const clsT_Setup::ServerSettings& server, const clsT_Setup& whole) {
        EXPECT_EQ(server.enabled, whole.bEMailEnabled);
        EXPECT_EQ(server.testMode, whole.bEMailTestMode);
        EXPECT_EQ(server.port, whole.iEMailPort);
        EXPECT_EQ(server.authenticationRequired, whole.bEMailAuthenticationRequired);
        EXPECT_EQ(server.secureConnection, whole.bEMailSecureConnection);
        EXPECT_EQ(server.hasPassword, whole.HasPassword());
    };
    // column has to be a reference, because &column - switches below takes its position in the
    // array; the address of a copy would give no such position.
    for (const char* const& column : switches) {
        for (const auto& v : values) {
            SCOPED_TRACE(std::string(column) + " " + v.name);
            // The four switches go back to 0 first, so a value left from the previous round cannot
            // stand in for the one under test.
            db().SQLExecute(QStringLiteral("UPDATE t_setup SET EMailEnabled = 0, EMailTestMode = 0, "
                                           "EMailAuthenticationRequired = 0, EMailSecureConnection = 0"));
            // The column name is put into the text because SQL parameters can stand for values but
            // not for names; the value itself is bound.
            db().SQLExecute(QStringLiteral("UPDATE t_setup SET %1 = ?").arg(QLatin1String(column)), {v.value});
            const clsT_Setup::ServerSettings server = clsT_Setup::GetServerSettings();
            const auto whole = clsT_Setup::Get(clsT_Setup::Secret::LeaveSealed);
            agree(server, *whole);
            // Must follow the order of kSetupSwitchColumns, as the array position picks the entry:
            // for the column at position 2, authenticationRequired has to equal v.reading.
            const bool read[] = {server.enabled, server.testMode, server.authenticationRequired,
                                 server.secureConnection};
            EXPECT_EQ(read[&column - switches], v.reading);
        }
    }
    // For these values the test fixes no particular result, just that both reads give the same
    // one, such as the same port for 25.7. The rows build on each other: port 587.5 is still
    // stored when the password rows run.
    const struct {
        const char* name;
        const char* column;
        QVariant value;
    } others[] = {
        {"a port with a fraction", "EMailPort", 25.7},
        {"a port with one half", "EMailPort", 587.5},
        {"a password of an empty blob", "EMailPassword", QByteArray("")},
        {"a password of a number", "EMailPassword", 0},
    };
    for (const auto& o : others) {
        SCOPED_TRACE(o.name);
        db().SQLExecute(QStringLiteral("UPDATE t_setup SET %1 = ?").arg(QLatin1String(o.column)), {o.value});
        agree(clsT_Setup::GetServerSettings(), *clsT_Setup::Get(clsT_Setup::Secret::LeaveSealed));
    }
}

TEST_F(SetupTest, AFailedSaveNamesNoPasswordInItsMessage) {
    // The trigger makes SQLite abort the UPDATE that Save issues, which brings the failure about.
    // It does not hinder the Get that follows.
    db().SQLExecute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON t_setup BEGIN "
                                   "SELECT RAISE(ABORT, 'refused'); END"));
    auto setup = clsT_Setup::Get();
    setup->sEMailPassword = QStringLiteral("pw-in-clear");
    try {
        setup->Save();
        // FAIL records the failure and leaves the test, so a Save that went through cannot pass
        // unnoticed.
        FAIL() << "no exception";
    } catch (const RuntimeException& error) {
        EXPECT_FALSE(error.Message().contains(QStringLiteral("pw-in-clear")));
        EXPECT_FALSE(QString::fromUtf8(error.what()).contains(QStringLiteral("pw-in-clear")));
    }
}

} // namespace
