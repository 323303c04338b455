/*
 * Checks how the mail setup travels as JSON: the password encoding, the object that Export fills
 * and Import reads, and the whole files that ExportToFile and ImportFromFile exchange with the
 * stored row. Most checks fill a source and a target with different tags, move the JSON across and
 * compare the exports. Import is expected to be all or nothing, so a refused object must leave its
 * target as it was. The file tests load and save through Get and Save, and read the recorded
 * dialogs to see what the user was told.
 */
#include "DataFileFixture.h"

#include "datafile/SetupJson.h"
#include "datafile/clsT_Setup.h"

#include "core/RuntimeException.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>

using gDataFile::clsT_Setup;
namespace SetupJson = gDataFile::SetupJson;

namespace {

// The members an import cannot do without. Export writes 31 members; the 21 not listed here may be
// absent, and the target then keeps its own text for them.
const QStringList kServerMembers = {
    QStringLiteral("bEMailAuthenticationRequired"),
    QStringLiteral("bEMailEnabled"),
    QStringLiteral("bEMailSecureConnection"),
    QStringLiteral("bEMailTestMode"),
    QStringLiteral("sEMailFromAddress"),
    QStringLiteral("sEMailPassword"),
    QStringLiteral("sEMailSecureConnectionType"),
    QStringLiteral("sEMailServer"),
    QStringLiteral("sEMailUserName"),
    QStringLiteral("iEMailPort"),
};

// A setup with a distinct text in every field.
void Fill(clsT_Setup& s, const QString& tag) {
    // The flags, the port and the connection type are the same for every tag, so a test that wants
    // a difference there has to set it after Fill.
    s.bEMailAuthenticationRequired = true;
    s.bEMailEnabled = true;
    s.bEMailSecureConnection = true;
    s.bEMailTestMode = false;
    s.sEMailFromAddress = tag + QStringLiteral("@from.example");
    s.sEMailPassword = tag + QStringLiteral(" pässwörd");
    s.sEMailSecureConnectionType = QStringLiteral("TLS v1.2");
    s.sEMailServer = tag + QStringLiteral(".smtp.example");
    s.sEMailUserName = tag + QStringLiteral("-user");
    s.iEMailPort = 465;
    // Must come before the tagged templates below, which it would otherwise overwrite. Templates
    // that are not tagged keep their defaults, so they are equal in two setups filled with
    // different tags.
    s.ResetMessagesToDefault();
    s.sAlarmEnterSubject = tag + QStringLiteral(" alarm \"quoted\"");
    // The line breaks and the tab here, and the quotes in the alarm subject, can stand in JSON
    // text only as escapes, so every round trip also tests the escaping.
    s.sCautionExitMessage_Short = tag + QStringLiteral(" line\r\nline\ttab");
    s.sFailureEnterSubject = tag + QStringLiteral(" failure");
    s.sFailureExitMessage_Short = tag + QStringLiteral(" recovered");
}

// Serves as a snapshot for comparing setups. It does not cover the row id or the Failure
// templates, which Export leaves out; tests that care about those compare the fields themselves.
QJsonObject Exported(const clsT_Setup& setup) {
    QJsonObject json;
    setup.Export(json);
    return json;
}

TEST(SetupJsonTest, ThePasswordTravelsReversedInBase64WithLinesOf76) {
    // The text is reversed first and encoded afterwards: "abc" becomes "cba", whose Base64 is
    // Y2Jh.
    EXPECT_EQ(SetupJson::EncodePassword(QStringLiteral("abc")), QStringLiteral("Y2Jh"));
    EXPECT_EQ(SetupJson::EncodePassword(QString()), QString());
    EXPECT_EQ(SetupJson::EncodePassword(QStringLiteral("x")), QStringLiteral("eA=="));
    const QString long58(58, QLatin1Char('p'));
    // 59 bytes give 20 groups of four, 80 characters, so the first break falls after character 76.
    const QString encoded = SetupJson::EncodePassword(long58 + QStringLiteral("q"));
    EXPECT_EQ(encoded.indexOf(QStringLiteral("\r\n")), 76);
    // 57 bytes fill exactly one line of 76 characters; a size of 76 shows that no break follows a
    // line that ends the text.
    EXPECT_EQ(SetupJson::EncodePassword(QString(57, QLatin1Char('p'))).size(), 76);
    const QString passwords[] = {QStringLiteral("abc"),
                                 QString(),
                                 QStringLiteral("x"),
                                 long58,
                                 QStringLiteral("ünïcödé 😀 pass"),
                                 QString(200, QLatin1Char('Z'))};
    for (const QString& password : passwords)
        EXPECT_EQ(SetupJson::DecodePassword(SetupJson::EncodePassword(password)), password);
    // Other writers break lines differently, or not at all.
    EXPECT_EQ(SetupJson::DecodePassword(QStringLiteral("Y2\nJh")), QStringLiteral("abc"));
    EXPECT_EQ(SetupJson::DecodePassword(QStringLiteral("not base64!")), std::nullopt);
    EXPECT_EQ(SetupJson::DecodePassword(QStringLiteral("/w==")), std::nullopt) << "not UTF-8";
}

TEST(SetupJsonTest, TheObjectHoldsExactlyTheExchangeMembers) {
    clsT_Setup setup;
    Fill(setup, QStringLiteral("a"));
    setup.iEMailSetup_ID = 9;
    setup.sEMailPassword = QStringLiteral("abc");
    const QJsonObject json = Exported(setup);
    // The ten server members and 21 others. A member added to or dropped from Export changes this
    // count, and with it the format that other installations read.
    EXPECT_EQ(json.size(), 31);
    for (const QString& name : kServerMembers)
        EXPECT_TRUE(json.contains(name)) << qPrintable(name);
    EXPECT_EQ(json.value(QStringLiteral("sEMailPassword")).toString(), QStringLiteral("Y2Jh"));
    EXPECT_TRUE(json.value(QStringLiteral("iEMailPort")).isDouble());
    EXPECT_EQ(json.value(QStringLiteral("iEMailPort")).toInteger(), 465);
    EXPECT_TRUE(json.value(QStringLiteral("bEMailEnabled")).isBool());
    for (auto it = json.begin(); it != json.end(); ++it) {
        EXPECT_FALSE(it.key().contains(QStringLiteral("Failure"))) << qPrintable(it.key());
        EXPECT_FALSE(it.key().contains(QStringLiteral("ID"))) << qPrintable(it.key());
    }
    const QByteArray text = SetupJson::ExportText(setup);
    EXPECT_TRUE(text.startsWith('{'));
    EXPECT_TRUE(text.endsWith('}')) << "no line end after the object";
    // The caution text from Fill holds a real line feed, so this would find one written without an
    // escape.
    EXPECT_FALSE(text.contains("\n")) << "compact: line ends only as escapes";

    // Leaving the password out keeps the member with an empty text, so the count stays 31 and an
    // import does not fail on a missing name.
    const QJsonObject withoutPassword = QJsonDocument::fromJson(SetupJson::ExportText(setup, false)).object();
    EXPECT_EQ(withoutPassword.size(), 31);
    EXPECT_EQ(withoutPassword.value(QStringLiteral("sEMailPassword")).toString(), QString());
    EXPECT_EQ(withoutPassword.value(QStringLiteral("sEMailServer")),
              json.value(QStringLiteral("sEMailServer")));
}

TEST(SetupJsonTest, ExportThenImportCarriesEveryMemberButTheIdAndTheFailureTemplates) {
    clsT_Setup source;
    Fill(source, QStringLiteral("src"));
    // 58 bytes plus three for the euro sign make 61, encoded as 84 characters, so the password
    // crosses a line break on its way.
    source.sEMailPassword = QString(58, QLatin1Char('k')) + QStringLiteral("€");
    clsT_Setup target;
    Fill(target, QStringLiteral("dst"));
    // Fill sets this flag to true in both setups; without the change the comparison could not show
    // that a flag is carried over.
    target.bEMailEnabled = false;
    target.iEMailSetup_ID = 3;
    target.Import(Exported(source));
    EXPECT_EQ(Exported(target), Exported(source));
    // Compares the decoded text itself, where the exports above hold it only in encoded form.
    EXPECT_EQ(target.sEMailPassword, source.sEMailPassword);
    EXPECT_EQ(target.iEMailSetup_ID, 3);
    EXPECT_EQ(target.sFailureEnterSubject, QStringLiteral("dst failure"));
    EXPECT_EQ(target.sFailureExitMessage_Short, QStringLiteral("dst recovered"));
}

TEST(SetupJsonTest, MissingTemplatesKeepTheirTextAndMissingServerMembersChangeNothing) {
    clsT_Setup source;
    Fill(source, QStringLiteral("src"));
    QJsonObject serverOnly;
    for (const QString& name : kServerMembers)
        serverOnly.insert(name, Exported(source).value(name));
    // Names are matched by case. This one counts as unknown and is passed over without an error,
    // and the alarm subject of the target stays.
    serverOnly.insert(QStringLiteral("salarmentersubject"), QStringLiteral("wrong case is another name"));
    clsT_Setup target;
    Fill(target, QStringLiteral("dst"));
    target.Import(serverOnly);
    EXPECT_EQ(target.sEMailServer, QStringLiteral("src.smtp.example"));
    EXPECT_EQ(target.sAlarmEnterSubject, QStringLiteral("dst alarm \"quoted\""));

    // Leaves out one name at a time. Whichever is missing, the other nine are present and valid,
    // so an import that stored fields while still reading would show up as a changed export.
    for (const QString& missing : kServerMembers) {
        QJsonObject partial = Exported(source);
        partial.remove(missing);
        clsT_Setup untouched;
        Fill(untouched, QStringLiteral("dst"));
        const QJsonObject before = Exported(untouched);
        try {
            untouched.Import(partial);
            ADD_FAILURE() << "no exception for " << qPrintable(missing);
        } catch (const KeyNotFoundException& error) {
            EXPECT_TRUE(error.Message().contains(missing)) << qPrintable(error.Message());
        }
        EXPECT_EQ(Exported(untouched), before) << "nothing stored before the missing " << qPrintable(missing);
    }
}

// One member and the value that takes its place in an otherwise valid export, so a refusal can
// come only from that value.
struct BadValueCase {
    const char* member;
    QJsonValue value;
};

TEST(SetupJsonTest, EveryValueIsCheckedBeforeAnyFieldChanges) {
    // Three kinds of fault: a wrong JSON type, with no conversion from "true", 1 or "25"; a port
    // that is not a whole number or lies outside the range, with -1 and 65536 just past its ends;
    // and a line break in a one-line field, which could start a further mail header or SMTP
    // command. The password is refused for text that is not Base64 as well as for a wrong type.
    const BadValueCase cases[] = {
        {"bEMailEnabled", QJsonValue(QStringLiteral("true"))},
        {"bEMailTestMode", QJsonValue(1)},
        {"bEMailSecureConnection", QJsonValue(QJsonValue::Null)},
        {"iEMailPort", QJsonValue(-1)},
        {"iEMailPort", QJsonValue(65536)},
        {"iEMailPort", QJsonValue(25.5)},
        {"iEMailPort", QJsonValue(QStringLiteral("25"))},
        {"sEMailServer", QJsonValue(12)},
        {"sEMailServer", QJsonValue(QStringLiteral("smtp.x\r\nRCPT TO:<all@x>"))},
        {"sEMailFromAddress", QJsonValue(QStringLiteral("a@x\nBcc: b@y"))},
        {"sEMailUserName", QJsonValue(QStringLiteral("me\r"))},
        {"sEMailPassword", QJsonValue(QStringLiteral("%%%"))},
        {"sEMailPassword", QJsonValue(QJsonArray{1})},
        {"sAlarmEnterSubject", QJsonValue(QStringLiteral("Alarm\r\nBcc: x@y"))},
        {"sAlarmStateSubject", QJsonValue(QStringLiteral("\nState"))},
        {"sWarningEnterMessage", QJsonValue(true)},
        {"sCautionExitMessage_Short", QJsonValue(QJsonObject())},
    };
    clsT_Setup source;
    Fill(source, QStringLiteral("src"));
    for (const BadValueCase& c : cases) {
        QJsonObject json = Exported(source);
        // Replaces the valid value, since insert overwrites a name that is already there.
        json.insert(QLatin1String(c.member), c.value);
        clsT_Setup target;
        Fill(target, QStringLiteral("dst"));
        const QJsonObject before = Exported(target);
        try {
            target.Import(json);
            ADD_FAILURE() << "accepted " << c.member;
        } catch (const RuntimeException& error) {
            // The message has to name the member, so that the user can find the faulty entry among
            // the 31.
            EXPECT_TRUE(error.Message().contains(QLatin1String(c.member))) << qPrintable(error.Message());
        }
        EXPECT_EQ(Exported(target), before) << c.member;
    }
    // Multi-line bodies are fine; only one-line fields refuse line breaks.
    QJsonObject json = Exported(source);
    json.insert(QStringLiteral("sAlarmEnterMessage"), QStringLiteral("a\r\nb"));
    // The largest port that is accepted; 65536 is among the refused values above.
    json.insert(QStringLiteral("iEMailPort"), 65535);
    clsT_Setup target;
    target.Import(json);
    EXPECT_EQ(target.sAlarmEnterMessage, QStringLiteral("a\r\nb"));
    EXPECT_EQ(target.iEMailPort, 65535);
}

// Adds file helpers to the shared fixture, whose temporary home holds the files and whose dialogs
// record what would have been shown to the user.
class SetupJsonFileTest : public DataFileFixture {
protected:
    QString PathOf(const QString& name) { return home.path() + QLatin1Char('/') + name; }
    void Write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        // In a helper, a failed ASSERT ends only the helper: the test is marked as failed but goes
        // on after the call.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The QFile closes when Write returns, which flushes the bytes before the code under test
        // opens the path.
        file.write(bytes);
    }
    QByteArray Read(const QString& path) {
        QFile file(path);
        // A file that cannot be opened reads as empty, just like one without content; callers that
        // need the difference have to check for the file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(SetupJsonFileTest, AnExportedFileImportsBackIntoTheRow) {
    auto setup = clsT_Setup::Get();
    Fill(*setup, QStringLiteral("one"));
    setup->Save();
    const QString path = PathOf(QStringLiteral("Kestrow Simulator Email Settings.txt"));
    Write(path, "old content that is longer than the new one will ever be "
                "............................................"
                "..........................................................................................");
    ASSERT_TRUE(SetupJson::ExportToFile(path));
    const QByteArray text = Read(path);
    // Equality of all bytes also shows that nothing of the earlier content is left behind the new
    // text.
    EXPECT_EQ(text, SetupJson::ExportText(*clsT_Setup::Get()));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The file carries the password in a form that anyone can decode, so only the owner may read
    // it, even though the path already existed as an ordinary file.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // The row now holds other values, so finding "one" after the import proves that it came from
    // the file.
    auto changed = clsT_Setup::Get();
    Fill(*changed, QStringLiteral("two"));
    changed->Save();
    ASSERT_TRUE(SetupJson::ImportFromFile(path));
    auto back = clsT_Setup::Get();
    EXPECT_EQ(back->sEMailServer, QStringLiteral("one.smtp.example"));
    EXPECT_EQ(back->sEMailPassword, QStringLiteral("one pässwörd"));
    EXPECT_EQ(back->sAlarmEnterSubject, QStringLiteral("one alarm \"quoted\""));
    EXPECT_EQ(back->sFailureEnterSubject, QStringLiteral("two failure")) << "each installation keeps its own";
    EXPECT_TRUE(dialogs.asked.isEmpty());
}

TEST_F(SetupJsonFileTest, AFileOfAnotherInstallationIsRead) {
    // All ten server members and just two templates, in another order than an alphabetical one and
    // with a password from the encoding shown earlier.
    const QByteArray text =
        "{\"sEMailServer\":\"mail.other\",\"iEMailPort\":25,\"bEMailTestMode\":true,\"bEMailEnabled\":false,"
        "\"bEMailSecureConnection\":false,\"bEMailAuthenticationRequired\":true,\"sEMailUserName\":\"op\","
        "\"sEMailPassword\":\"Y2Jh\",\"sEMailSecureConnectionType\":\"SSL "
        "v2.3\",\"sEMailFromAddress\":\"st@other\","
        "\"sWarningEnterSubject\":\"Warn\",\"sWarningEnterMessage\":\"W\\r\\n%T\"}";
    const QString path = PathOf(QStringLiteral("other.txt"));
    // Saved by an editor that marks its UTF-8.
    Write(path, "\xEF\xBB\xBF" + text);
    ASSERT_TRUE(SetupJson::ImportFromFile(path));
    auto setup = clsT_Setup::Get();
    EXPECT_EQ(setup->sEMailServer, QStringLiteral("mail.other"));
    EXPECT_EQ(setup->iEMailPort, 25);
    EXPECT_TRUE(setup->bEMailTestMode);
    EXPECT_EQ(setup->sEMailPassword, QStringLiteral("abc"));
    EXPECT_EQ(setup->sWarningEnterMessage, QStringLiteral("W\r\n%T"));
    // The file has no alarm subject and this test saved no row beforehand, so the default text
    // shows through.
    EXPECT_EQ(setup->sAlarmEnterSubject, QStringLiteral("Kestrow Alarm"));
}

// The label what appears only in failure output. The message must match in full, the explanation
// only has to contain the given part.
struct BadFileCase {
    const char* what;
    QByteArray bytes;
    const char* message;
    const char* explanationPart;
};

TEST_F(SetupJsonFileTest, ABadFileShowsWhyAndStoresNothing) {
    clsT_Setup valid;
    Fill(valid, QStringLiteral("v"));
    QJsonObject noPort = Exported(valid);
    noPort.remove(QStringLiteral("iEMailPort"));
    QJsonObject badPort = Exported(valid);
    badPort.insert(QStringLiteral("iEMailPort"), 70000);
    // The first four do not parse to a JSON object; the last two do, but one lacks a required
    // member and the other has a port above 65535. The user sees the same dialog for all of them.
    const BadFileCase cases[] = {
        {"not JSON", "Email,Server\r\na,b\r\n", "File Error", "The configuration file could not be read."},
        {"truncated", SetupJson::ExportText(valid).left(40), "File Error",
         "The configuration file could not be read."},
        {"empty", "", "File Error", "The configuration file could not be read."},
        {"array", "[1,2]", "File Error", "The configuration file could not be read."},
        {"no port", QJsonDocument(noPort).toJson(), "File Error",
         "The configuration file could not be read."},
        {"bad port", QJsonDocument(badPort).toJson(), "File Error",
         "The configuration file could not be read."},
    };
    auto before = clsT_Setup::Get();
    const QByteArray stored = SetupJson::ExportText(*before);
    for (const BadFileCase& c : cases) {
        // The record grows with every dialog, so it is emptied to let the count below speak for
        // this case alone.
        dialogs.asked.clear();
        const QString path = PathOf(QStringLiteral("bad.txt"));
        Write(path, c.bytes);
        EXPECT_FALSE(SetupJson::ImportFromFile(path)) << c.what;
        // Stops the test here if no dialog was recorded, since the next lines index the first
        // entry.
        ASSERT_EQ(dialogs.asked.size(), 1) << c.what;
        EXPECT_EQ(dialogs.asked[0].message, QLatin1String(c.message)) << c.what;
        EXPECT_TRUE(dialogs.asked[0].explanation.contains(QLatin1String(c.explanationPart)))
            << c.what << ": " << qPrintable(dialogs.asked[0].explanation);
        // Loads the row again, so a value that was saved in spite of the refusal would be seen.
        EXPECT_EQ(SetupJson::ExportText(*clsT_Setup::Get()), stored) << c.what;
    }
}

TEST_F(SetupJsonFileTest, AMissingHugeOrSpecialFileIsNotRead) {
    EXPECT_FALSE(SetupJson::ImportFromFile(PathOf(QStringLiteral("absent.txt"))));
    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_EQ(dialogs.asked[0].message, QStringLiteral("File Error"));
    EXPECT_EQ(dialogs.asked[0].explanation, QStringLiteral("Could not read file."));

    // Opening a pipe for reading normally waits until someone opens it for writing. The import has
    // to recognise that this is no regular file, or the test would hang here.
    const QString pipe = PathOf(QStringLiteral("pipe.txt"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_FALSE(SetupJson::ImportFromFile(pipe)) << "returns at once, without a writer";
    EXPECT_FALSE(SetupJson::ImportFromFile(home.path()));
    // The record was not cleared in between: one dialog each for the absent file, the pipe and the
    // folder.
    ASSERT_EQ(dialogs.asked.size(), 3);
    EXPECT_EQ(dialogs.asked[2].explanation, QStringLiteral("Could not read file."));
    dialogs.asked.clear();

    const QString huge = PathOf(QStringLiteral("huge.txt"));
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{");
        // Extends the file to one byte above the limit without writing that many bytes from the
        // test.
        ASSERT_TRUE(file.resize(SetupJson::kMaxFileBytes + 1));
    }
    EXPECT_FALSE(SetupJson::ImportFromFile(huge));
    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_EQ(dialogs.asked[0].message, QStringLiteral("File Error"));
    // Not the text used for an absent or special file: too large a file is reported like one with
    // unusable content.
    EXPECT_EQ(dialogs.asked[0].explanation, QStringLiteral("The configuration file could not be read."));
}

TEST_F(SetupJsonFileTest, AFileWithoutThePasswordKeepsTheStoredOne) {
    auto stored = clsT_Setup::Get();
    Fill(*stored, QStringLiteral("one"));
    stored->Save();
    const QString path = PathOf(QStringLiteral("no-password.txt"));
    // With false the file holds an empty password, which the import takes as "keep the stored one"
    // while it replaces the server data.
    ASSERT_TRUE(SetupJson::ExportToFile(path, false));

    auto changed = clsT_Setup::Get();
    Fill(*changed, QStringLiteral("two"));
    changed->Save();
    ASSERT_TRUE(SetupJson::ImportFromFile(path));
    auto back = clsT_Setup::Get();
    EXPECT_EQ(back->sEMailServer, QStringLiteral("one.smtp.example"));
    // The password comes from the row as it was just before the import, not from the row that was
    // exported.
    EXPECT_EQ(back->sEMailPassword, QStringLiteral("two pässwörd"));
}

TEST_F(SetupJsonFileTest, AnExportThatCannotBeWrittenSaysSoAndLeavesNoFile) {
    // The folder does not exist and the export is not expected to create it.
    const QString path = PathOf(QStringLiteral("no such folder/settings.txt"));
    EXPECT_FALSE(SetupJson::ExportToFile(path));
    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_EQ(dialogs.asked[0].message, QStringLiteral("File Error"));
    EXPECT_FALSE(QFile::exists(path));
}

// A passphrase of a million characters, letters outside the basic plane among them, comes
// back whole through the file, and its text in the file is the plain encoding of its reversal.
TEST_F(SetupJsonFileTest, AVeryLongPasswordImportsWhole) {
    const QString pattern = QStringLiteral("Pass wörd-\U0001F512 ");
    QString password;
    // The pattern has 13 UTF-16 units, two of them for the lock sign, so 76,924 copies give
    // 1,000,012 units. Each copy takes 16 bytes in UTF-8; with Base64 and escaped line breaks the
    // password alone fills about 1.73 million bytes of the file, so kMaxFileBytes must stay above
    // that.
    while (password.size() < 1'000'000)
        password += pattern;
    auto stored = clsT_Setup::Get();
    Fill(*stored, QStringLiteral("one"));
    stored->sEMailPassword = password;
    stored->Save();
    const QString path = PathOf(QStringLiteral("long-password.txt"));
    ASSERT_TRUE(SetupJson::ExportToFile(path));
    const QJsonObject file = QJsonDocument::fromJson(Read(path)).object();
    QString reversed;
    // Walks back from the end by whole characters, with at just behind the next one to copy. A low
    // surrogate there means a pair, which is copied as two units in their own order: "ab" followed
    // by the lock sign has size 4 and gives the sign, then b, then a. Turning single units round
    // would split the pair, and UTF-8 cannot express the halves.
    for (qsizetype at = password.size(); at > 0;) {
        const qsizetype width = password.at(at - 1).isLowSurrogate() ? 2 : 1;
        at -= width;
        reversed += password.mid(at, width);
    }
    // By default fromBase64 passes over characters outside its alphabet, so the line breaks in the
    // member need not be removed first.
    EXPECT_EQ(QByteArray::fromBase64(file.value(QStringLiteral("sEMailPassword")).toString().toLatin1()),
              reversed.toUtf8());

    auto changed = clsT_Setup::Get();
    Fill(*changed, QStringLiteral("two"));
    changed->Save();
    ASSERT_TRUE(SetupJson::ImportFromFile(path));
    // Compared with the original text after a full trip through file and row, since a cut at
    // either place would leave it shorter.
    EXPECT_EQ(clsT_Setup::Get()->sEMailPassword, password);
    EXPECT_EQ(clsT_Setup::Get()->sEMailServer, QStringLiteral("one.smtp.example"));
    EXPECT_TRUE(dialogs.asked.isEmpty());
}

} // namespace
