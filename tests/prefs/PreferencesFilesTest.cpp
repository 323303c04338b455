/*
 * Checks how the preferences store survives the trip to disk and back. A test puts the main,
 * backup and temporary files into a known state, runs Load() or Save(), then looks at the values,
 * the last status, the dialogs asked for and the bytes left behind. The recurring rule is that a
 * good older copy outlives a damaged file, a refused open or a cut write. The store is shared
 * state, so tests call Reset() before a second Load() to prove that a value came from disk and not
 * from memory.
 */
#include "PrefsFixture.h"

#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences_internal.h"
#include "prefs/TransportManager.h"
#include "prefs/TransportableArray.h"
#include "prefs/TransportableColor.h"
#include "prefs/TransportableDictionary.h"
#include "prefs/TransportableFolderItem.h"
#include "prefs/TransportableInteger.h"

#include <QDir>
#include <QDomDocument>
#include <QDomElement>
#include <QFileInfo>

#include <csignal>
#include <ostream>

#include <sys/resource.h>
#include <sys/stat.h>

namespace {
const QByteArray kMessage = "Error Opening Preferences File";
const QByteArray kExplanation =
    "There was an error opening the preferences file.  All preferences and settings are "
    "reset to the factory default.";

// The permission bits of a file or folder.
mode_t Mode(const QString& path) {
    // The mask drops the file-type bits, so a private folder compares equal to plain 0700. A
    // failed stat gives mode_t(-1), which equals none of the expected modes, so a missing file
    // fails the check.
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : mode_t(-1);
}

// A complete preferences file holding one string under "who".
QByteArray FileSaying(const char* who) {
    // `who` goes in unescaped, so pass text without markup characters. The bytes are fixed for a
    // given `who`, which lets tests compare a whole file and see that it was kept or moved as it
    // stood.
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><TransportableItem><dictionary><item>"
                      "<key>who</key><string>") +
           who + "</string></item></dictionary></TransportableItem>";
}

// The three paths are asked of the code under test, not built here, so the tests follow it
// wherever it stores its files. The file step hook is cleared before and after each test because
// it lives outside the fixture object and would carry a refusal into the next test.
class PreferencesFilesTest : public PrefsFixture {
protected:
    void SetUp() override {
        PrefsFixture::SetUp();
        Preferences::detail::SetFileStepHook({});
        prefs = Preferences::GetPreferenceFile(); // makes the data folder
        backup = Preferences::GetBackupFile();
        temp = Preferences::GetTempPreferenceFile();
        // A fatal failure in SetUp() keeps the test body from running with an empty path.
        ASSERT_FALSE(prefs.isEmpty());
    }

    // Makes every open of `path` for reading fail, as the system refusing it would.
    static void RefuseToRead(const QString& path) {
        // The hook answers true to let a step go ahead and false to refuse it, so writes and other
        // files still work. The lambda holds its own copy of `path` because it is used after this
        // function has returned.
        Preferences::detail::SetFileStepHook([path](Preferences::detail::FileStep step, const QString& file) {
            return !(step == Preferences::detail::FileStep::Read && file == path);
        });
    }

    static QString Who() {
        // The fallback "default" appears in none of the files written here, so getting it back
        // means that "who" was not loaded.
        return Preferences::StringValue(QStringLiteral("who"), QStringLiteral("default"));
    }

    void ExpectLoadErrorShown(int times = 1) {
        // Fatal, because first() below must not be called on an empty list.
        ASSERT_EQ(dialogs.asked.size(), times);
        EXPECT_EQ(dialogs.asked.first().message.toUtf8(), kMessage);
        EXPECT_EQ(dialogs.asked.first().explanation.toUtf8(), kExplanation);
        EXPECT_EQ(dialogs.asked.first().parent, nullptr);
    }

    void TearDown() override {
        // Cleared first, so the base clean-up runs without refusals.
        Preferences::detail::SetFileStepHook({});
        PrefsFixture::TearDown();
    }

    QString prefs, backup, temp;
};

TEST_F(PreferencesFilesTest, FilesAreNamedAfterTheIdentifierInTheDataFolder) {
    const QString folder = home.dataFolder();
    // Pins the names on disk: after a change to one of them, settings already saved under the old
    // name would no longer be found.
    EXPECT_EQ(prefs, QDir(folder).filePath(QStringLiteral("com.ombrel.fulgarasimulator.xml")));
    EXPECT_EQ(backup, QDir(folder).filePath(QStringLiteral("com.ombrel.fulgarasimulator.bak")));
    EXPECT_EQ(temp, QDir(folder).filePath(QStringLiteral("com.ombrel.fulgarasimulator_temp")));
}

// Follows two saves in a row: the first has no earlier file to rotate, the second does. The file's
// text is checked with a separate parser, so a writer and a reader that share the same mistake
// cannot pass.
TEST_F(PreferencesFilesTest, WorkedExampleAndBackupRotation) {
    Preferences::setIntegerValue(PreferenceKeys::ConnectionMethod, 2);
    Preferences::setStringValue(PreferenceKeys::CustomSerialCaution, QStringLiteral("TC"));
    Preferences::setBooleanValue(PreferenceKeys::UseSmallerFont, false);
    Preferences::setBooleanValue(PreferenceKeys::WindowMaximized, true);
    Preferences::Save();
    EXPECT_EQ(Preferences::pLastError(), Preferences::kNoError);

    const QByteArray first = ReadBytes(prefs);
    QDomDocument doc; // Qt's own parser: the file is plain XML to any reader
    ASSERT_TRUE(doc.setContent(first));
    const QDomElement root = doc.documentElement();
    EXPECT_EQ(root.tagName(), QStringLiteral("TransportableItem"));
    ASSERT_EQ(root.childNodes().size(), 1);
    const QDomElement dict = root.firstChildElement();
    EXPECT_EQ(dict.tagName(), QStringLiteral("dictionary"));
    ASSERT_EQ(dict.childNodes().size(), 4);
    // Entries are gathered as "type=text", for example "integer=2", under their key, so the test
    // does not depend on their order in the file.
    QMap<QString, QString> items;
    for (QDomElement item = dict.firstChildElement(); !item.isNull(); item = item.nextSiblingElement()) {
        EXPECT_EQ(item.tagName(), QStringLiteral("item"));
        ASSERT_EQ(item.childNodes().size(), 2);
        EXPECT_EQ(item.firstChildElement().tagName(), QStringLiteral("key"));
        const QDomElement value = item.lastChildElement();
        items[item.firstChildElement().text()] = value.tagName() + u'=' + value.text();
    }
    EXPECT_EQ(items.value(QStringLiteral("ConnectionMethod")), QStringLiteral("integer=2"));
    EXPECT_EQ(items.value(QStringLiteral("CustomSerialCaution")), QStringLiteral("string=TC"));
    EXPECT_EQ(items.value(QStringLiteral("UseSmallerFont")), QStringLiteral("boolean=0"));
    EXPECT_EQ(items.value(QStringLiteral("WindowMaximized")), QStringLiteral("boolean=1"));

    EXPECT_FALSE(Exists(temp));
    // On the first save there is no older file to move aside, so the backup is a copy of the new
    // one.
    EXPECT_EQ(ReadBytes(backup), first);
    for (const QString& path : {prefs, backup})
        EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions())
            << path.toStdString();

    // The second save rotates: the file with ConnectionMethod 2 becomes the backup, byte for byte,
    // and the main file now says 3.
    Preferences::setIntegerValue(PreferenceKeys::ConnectionMethod, 3);
    Preferences::Save();
    const QByteArray second = ReadBytes(prefs);
    EXPECT_NE(second, first);
    EXPECT_EQ(ReadBytes(backup), first);
    EXPECT_FALSE(Exists(temp));

    // Empties the store, so the 3 below can only come from the file.
    Preferences::Reset();
    Preferences::Load();
    EXPECT_EQ(Preferences::IntegerValue(PreferenceKeys::ConnectionMethod, 0), 3);
    EXPECT_TRUE(Preferences::BooleanValue(PreferenceKeys::WindowMaximized, false));
    EXPECT_TRUE(dialogs.asked.isEmpty());
}

TEST_F(PreferencesFilesTest, ValuesRoundTripThroughTheFileExactly) {
    const QString blanks = QStringLiteral("   ");
    // 2.7 has no exact binary form and the check below is exact, so the file must carry enough
    // digits to give back the same double.
    Preferences::setDoubleValue(PreferenceKeys::LastSensorSelfPass, 2.7);
    // Thirteen significant digits; a writer that stops at six would lose the fraction and more.
    Preferences::setDoubleValue(QStringLiteral("seconds"), 3'782'345'678.375);
    // A double cannot hold this number: a trip through one would give 9007199254740992.
    Preferences::setIntegerValue(QStringLiteral("big"), 9007199254740993LL); // 2^53 + 1
    Preferences::setIntegerValue(QStringLiteral("negative"), -5);
    // Text made only of blanks is easily dropped as formatting by an XML reader; the getter's
    // default "lost" would show that.
    Preferences::setStringValue(QStringLiteral("blanks"), blanks);
    // A conforming XML reader turns a plain CR LF into LF, so the CR has to be written as an
    // escape to come back. The "&amp;" must be escaped once more, or it would return as "&".
    Preferences::setStringValue(QStringLiteral("markup"), QStringLiteral("<a href=\"x\">&amp;</a>\r\n"));
    Preferences::setBooleanValue(QStringLiteral("yes"), true);
    Preferences::Save();
    Preferences::Reset();
    Preferences::Load();
    EXPECT_EQ(Preferences::DoubleValue(PreferenceKeys::LastSensorSelfPass, 0), 2.7);
    EXPECT_EQ(Preferences::DoubleValue(QStringLiteral("seconds"), 0), 3'782'345'678.375);
    EXPECT_EQ(Preferences::IntegerValue(QStringLiteral("big"), 0), 9007199254740993LL);
    EXPECT_EQ(Preferences::IntegerValue(QStringLiteral("negative"), 0), -5);
    EXPECT_EQ(Preferences::StringValue(QStringLiteral("blanks"), QStringLiteral("lost")), blanks);
    EXPECT_EQ(Preferences::StringValue(QStringLiteral("markup"), QString()),
              QStringLiteral("<a href=\"x\">&amp;</a>\r\n"));
    EXPECT_TRUE(Preferences::BooleanValue(QStringLiteral("yes"), false));
}

TEST_F(PreferencesFilesTest, EmptyKeyDoesNotCostTheFile) {
    // An item without a key makes a whole file unreadable, as the EntryWithoutKey case shows, so
    // this entry must be written with a key element that still counts as one.
    Preferences::setStringValue(QString(), QStringLiteral("under no name"));
    Preferences::setIntegerValue(PreferenceKeys::ConnectionMethod, 3);
    Preferences::Save();
    Preferences::Reset();
    Preferences::Load();
    EXPECT_TRUE(dialogs.asked.isEmpty());
    EXPECT_EQ(Preferences::StringValue(QString(), QString()), QStringLiteral("under no name"));
    EXPECT_EQ(Preferences::IntegerValue(PreferenceKeys::ConnectionMethod, 0), 3);
}

// Once the old e-mail settings are in the data file, the password must leave the
// preferences files: the first save drops it from the file, the second from the backup.
TEST_F(PreferencesFilesTest, RemovedOldEMailKeysLeaveTheFiles) {
    Preferences::setStringValue(PreferenceKeys::EMailPassword, QStringLiteral("hunter2"));
    Preferences::setStringValue(PreferenceKeys::EMailServer, QStringLiteral("smtp.example.com"));
    Preferences::setIntegerValue(PreferenceKeys::ConnectionMethod, 2);
    Preferences::Save();
    // The keys are removed from a store read back from the file, so the removal has to work on
    // loaded entries and not just on freshly set ones.
    Preferences::Reset();
    Preferences::Load();
    for (const QString& key : PreferenceKeys::OldEMailKeys())
        Preferences::Remove(key);
    // Rotation moves the file that still holds the password into the backup here, which is why the
    // backup is checked only after one more save.
    Preferences::Save();
    EXPECT_FALSE(ReadBytes(prefs).contains("hunter2"));
    EXPECT_FALSE(ReadBytes(prefs).contains("EMailServer"));
    // An unrelated entry must survive, or a save that lost everything would pass too.
    EXPECT_TRUE(ReadBytes(prefs).contains("<key>ConnectionMethod</key><integer>2</integer>"));
    Preferences::Save();
    EXPECT_FALSE(ReadBytes(backup).contains("hunter2"));
}

TEST_F(PreferencesFilesTest, OldFileFormsStayReadable) {
    // Line breaks and indentation between the elements must not count as content. The values are
    // in forms this code would not write itself, such as a fraction inside an integer.
    WriteBytes(prefs, "<?xml version=\"1.0\"?>\r\n<TransportableItem>\r\n <dictionary>\r\n"
                      "  <item><key>whole</key><double>3</double></item>\r\n"
                      "  <item><key>old integer</key><integer>12.9</integer></item>\r\n"
                      "  <item><key>flag</key><boolean>true</boolean></item>\r\n"
                      " </dictionary>\r\n</TransportableItem>\r\n");
    Preferences::Load();
    EXPECT_EQ(Preferences::DoubleValue(QStringLiteral("whole"), 0), 3.0);
    // The fraction is cut off, not rounded: 12.9 reads as 12.
    EXPECT_EQ(Preferences::IntegerValue(QStringLiteral("old integer"), 0), 12);
    // The getter's default is true, so false shows that the entry was found and that the word
    // "true" counts as off. Saved files use 0 and 1.
    EXPECT_FALSE(Preferences::BooleanValue(QStringLiteral("flag"), true));
    EXPECT_TRUE(dialogs.asked.isEmpty());
}

TEST_F(PreferencesFilesTest, FileWithByteOrderMarkLoads) {
    // The three bytes are the UTF-8 byte order mark; they stand before the XML declaration, which
    // otherwise has to come first.
    WriteBytes(prefs, "\xef\xbb\xbf" + FileSaying("marked"));
    Preferences::Load();
    EXPECT_EQ(Who(), QStringLiteral("marked"));
    EXPECT_TRUE(dialogs.asked.isEmpty());
}

// Entries of kinds the typed getters cannot return must pass through Load() and Save() intact, or
// saving one setting would destroy others.
TEST_F(PreferencesFilesTest, KindsNoGetterReturnsAreWrittenBackUnchanged) {
    auto dict = std::make_shared<TransportableDictionary>();
    auto array = std::make_shared<TransportableArray>();
    array->Append(std::make_shared<TransportableInteger>(1));
    array->Append(std::make_shared<TransportableColor>(TransportableColor::FromRGB(1, 2, 3)));
    dict->setValue(QStringLiteral("array"), array);
    dict->setValue(QStringLiteral("file"),
                   std::make_shared<TransportableFolderItem>(QStringLiteral("/opt/x y")));
    dict->setValue(QStringLiteral("nested"), std::make_shared<TransportableDictionary>());
    // Written through the transport classes directly, since the file has to hold kinds that the
    // typed setters used here do not offer.
    WriteBytes(prefs, TransportManager::Save(dict).toUtf8());

    Preferences::Load();
    // Asking for the array as an integer gives the default and must not convert or drop the stored
    // array.
    EXPECT_EQ(Preferences::IntegerValue(QStringLiteral("array"), -1), -1);
    Preferences::setIntegerValue(QStringLiteral("added"), 1);
    Preferences::Save();
    const QString text = QString::fromUtf8(ReadBytes(prefs));
    EXPECT_TRUE(text.contains(QStringLiteral("<array><integer>1</integer><color>1,2,3</color></array>")));
    // Left open at the end so that both a self-closed tag and a start tag with an end tag match.
    EXPECT_TRUE(text.contains(QStringLiteral("<key>nested</key><dictionary")));
    // The path is stored as base64 of its bytes, so "/opt/x y" appears as L29wdC94IHk= and the
    // space needs no special care.
    EXPECT_TRUE(
        text.contains(QStringLiteral("<file>") + QString::fromLatin1(QByteArray("/opt/x y").toBase64())));
}

TEST_F(PreferencesFilesTest, ReadingNeverWritesKeys) {
    EXPECT_EQ(Preferences::IntegerValue(PreferenceKeys::SIMPORT, PreferenceKeys::kDefaultSIMPORT), 6784);
    EXPECT_TRUE(Preferences::BooleanValue(PreferenceKeys::FirstRun, PreferenceKeys::kDefaultFirstRun));
    // The two reads above are enough to make a store, so this save succeeds where one without a
    // store reports kNoFile. The defaults they returned were not added, so the dictionary has no
    // items.
    Preferences::Save();
    EXPECT_EQ(Preferences::pLastError(), Preferences::kNoError);
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(ReadBytes(prefs)));
    EXPECT_EQ(doc.documentElement().firstChildElement(QStringLiteral("dictionary")).childNodes().size(), 0);
}

TEST_F(PreferencesFilesTest, MismatchedGetterLeavesTheStoredValueToBeSaved) {
    Preferences::setIntegerValue(QStringLiteral("k"), 5);
    // A getter of the wrong kind returns its default and leaves the integer 5 in place, type
    // included.
    EXPECT_TRUE(Preferences::BooleanValue(QStringLiteral("k"), true));
    Preferences::Save();
    EXPECT_TRUE(ReadBytes(prefs).contains("<item><key>k</key><integer>5</integer></item>"));
}

TEST_F(PreferencesFilesTest, SaveWithoutStoreTouchesNothing) {
    // With nothing loaded, read or set there is no store to write, and the save must not put an
    // empty file where settings could be.
    Preferences::Save();
    EXPECT_EQ(Preferences::pLastError(), Preferences::kNoFile);
    EXPECT_FALSE(Exists(prefs));
    EXPECT_FALSE(Exists(temp));
}

TEST_F(PreferencesFilesTest, NeitherFileGivesDefaultsSilently) {
    Preferences::Load();
    // A first start looks like this: the status records that no file was found, but the user is
    // not shown an error.
    EXPECT_EQ(Preferences::pLastError(), Preferences::kNoFile);
    EXPECT_TRUE(dialogs.asked.isEmpty());
    EXPECT_EQ(Who(), QStringLiteral("default"));
    Preferences::setStringValue(QStringLiteral("who"), QStringLiteral("first"));
    Preferences::Save();
    EXPECT_EQ(ReadBytes(backup), ReadBytes(prefs));
}

TEST_F(PreferencesFilesTest, LoadReplacesTheStoreWhole) {
    // A load that succeeds replaces the store and does not merge into it, so this entry must be
    // gone afterwards.
    Preferences::setStringValue(QStringLiteral("set before"), QStringLiteral("x"));
    WriteBytes(prefs, FileSaying("file"));
    Preferences::Load();
    EXPECT_EQ(Who(), QStringLiteral("file"));
    EXPECT_EQ(Preferences::StringValue(QStringLiteral("set before"), QStringLiteral("gone")),
              QStringLiteral("gone"));
}

TEST_F(PreferencesFilesTest, OnlyTheBackupPresent) {
    WriteBytes(backup, FileSaying("backup"));
    Preferences::Load();
    EXPECT_EQ(Who(), QStringLiteral("backup"));
    EXPECT_TRUE(dialogs.asked.isEmpty());
    Preferences::Save();
    EXPECT_TRUE(Exists(prefs));
    // There was no main file to rotate, yet both copies must end up the same.
    EXPECT_EQ(ReadBytes(backup), ReadBytes(prefs));
    EXPECT_FALSE(Exists(temp));
}

// Files that exist but hold no readable preferences document.
struct BadFile {
    // Becomes part of the test's name, so it must be unique and use only letters, digits or
    // underscores.
    const char* name;
    QByteArray bytes;
};

// Found by googletest for parameter messages; without it the raw bytes of the struct would be
// printed.
void PrintTo(const BadFile& c, std::ostream* out) {
    *out << c.name;
}

// Runs each test below once per entry of the table further down, with the paths and helpers of the
// plain fixture.
class BadFileTest : public PreferencesFilesTest, public testing::WithParamInterface<BadFile> {};

TEST_P(BadFileTest, FallsBackToTheBackupSilently) {
    WriteBytes(prefs, GetParam().bytes);
    WriteBytes(backup, FileSaying("backup"));
    Preferences::Load();
    EXPECT_EQ(Who(), QStringLiteral("backup"));
    EXPECT_TRUE(dialogs.asked.isEmpty());
    // Loading neither repairs nor removes the bad file; only a save replaces it.
    EXPECT_EQ(ReadBytes(prefs), GetParam().bytes);

    // The next save writes a good file and keeps the good backup: the bad file never
    // takes the place of the last good copy.
    Preferences::setStringValue(QStringLiteral("who"), QStringLiteral("saved"));
    Preferences::Save();
    EXPECT_EQ(Preferences::pLastError(), Preferences::kNoError);
    EXPECT_EQ(ReadBytes(backup), FileSaying("backup"));
    EXPECT_FALSE(Exists(temp));
    Preferences::Reset();
    Preferences::Load();
    EXPECT_EQ(Who(), QStringLiteral("saved"));
}

TEST_P(BadFileTest, WithABadBackupToo_DefaultsAndTheMessage) {
    // With both files bad there is nothing to load, so the store must stay untouched. The value
    // "kept" would vanish if Load() cleared the store before it knew that a file was readable.
    WriteBytes(prefs, GetParam().bytes);
    WriteBytes(backup, "<TransportableItem><dictionary>");
    Preferences::setStringValue(QStringLiteral("who"), QStringLiteral("kept"));
    Preferences::Load();
    ExpectLoadErrorShown();
    EXPECT_EQ(Preferences::pLastError(), Preferences::kNoError); // files that open set no status
    EXPECT_EQ(Who(), QStringLiteral("kept"));                    // the store as it was: at start-up, empty
    EXPECT_EQ(ReadBytes(prefs), GetParam().bytes);
    EXPECT_EQ(ReadBytes(backup), QByteArray("<TransportableItem><dictionary>"));
}

TEST_P(BadFileTest, WithoutBackup_DefaultsAndTheMessage) {
    WriteBytes(prefs, GetParam().bytes);
    Preferences::Load();
    ExpectLoadErrorShown();
    EXPECT_EQ(Who(), QStringLiteral("default"));
    EXPECT_TRUE(Exists(prefs));

    // The bad file is not kept as the backup: the new file is copied there instead.
    Preferences::setStringValue(QStringLiteral("who"), QStringLiteral("saved"));
    Preferences::Save();
    EXPECT_EQ(Preferences::pLastError(), Preferences::kNoError);
    EXPECT_EQ(ReadBytes(backup), ReadBytes(prefs));
    EXPECT_TRUE(ReadBytes(prefs).contains("saved"));
}

TEST_P(BadFileTest, AsTheBackupIsReplacedByTheNextSave) {
    WriteBytes(prefs, FileSaying("main"));
    WriteBytes(backup, GetParam().bytes);
    Preferences::Load();
    EXPECT_EQ(Who(), QStringLiteral("main"));
    Preferences::Save();
    // The good main file is moved over the bad backup as it stood, so the bytes match exactly.
    EXPECT_EQ(ReadBytes(backup), FileSaying("main"));
}

// It is 150 bytes long, so the Truncated case keeps 75 and ends just after the first <item> tag.
const QByteArray kGood = FileSaying("main");

// The cases fail at different depths: some are not XML at all, some are XML without a dictionary
// at the top, and some have a dictionary with one wrong entry, which spoils the whole file. Binary
// passes its length of 5 because its first byte is zero and would end a plain C string.
// DeepNesting opens 5000 arrays, so a reader that recurses once per level without a limit could
// run out of stack.
INSTANTIATE_TEST_SUITE_P(
    Files, BadFileTest,
    testing::Values(BadFile{"Empty", QByteArray()}, BadFile{"NotXml", "this is not xml"},
                    BadFile{"Truncated", kGood.left(kGood.size() / 2)},
                    BadFile{"Binary", QByteArray("\x00\x01\x02\xff\xfe", 5)},
                    BadFile{"NotADictionary", "<TransportableItem><string>x</string></TransportableItem>"},
                    BadFile{"UnknownRoot", "<settings><who>x</who></settings>"},
                    BadFile{"EmptyRoot", "<TransportableItem/>"},
                    BadFile{"EntryWithoutKey", "<dictionary><item><string>x</string></item></dictionary>"},
                    BadFile{"ShortColour",
                            "<dictionary><item><key>c</key><color>1,2</color></item></dictionary>"},
                    BadFile{"DeepNesting", QByteArray("<array>").repeated(5000)}),
    [](const testing::TestParamInfo<BadFile>& param) { return std::string(param.param.name); });

TEST_F(PreferencesFilesTest, HugeFileIsRefusedWithoutReadingIt) {
    {
        // The inner scope closes the file before Load() opens it.
        QFile huge(prefs);
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_TRUE(huge.resize(qint64(512) * 1024 * 1024)); // sparse: costs no disk
    }
    WriteBytes(backup, FileSaying("backup"));
    Preferences::Load();
    EXPECT_EQ(Who(), QStringLiteral("backup"));
    // An unchanged size shows that the refused file was not cut or replaced.
    EXPECT_EQ(QFileInfo(prefs).size(), qint64(512) * 1024 * 1024);
}

// The other side of the size limit: 20000 entries make a file of a little over one million bytes,
// which must still load. The last key is read because a reader that stopped early would miss it.
TEST_F(PreferencesFilesTest, LargeButValidFileLoads) {
    QByteArray text = "<TransportableItem><dictionary>";
    for (int i = 0; i < 20000; ++i)
        text += "<item><key>k" + QByteArray::number(i) + "</key><integer>" + QByteArray::number(i) +
                "</integer></item>";
    text += "</dictionary></TransportableItem>";
    WriteBytes(prefs, text);
    Preferences::Load();
    EXPECT_EQ(Preferences::IntegerValue(QStringLiteral("k19999"), 0), 19999);
}

TEST_F(PreferencesFilesTest, ExternalEntityIsNotResolved) {
    const QString secretPath = QDir(home.path()).filePath(QStringLiteral("secret.txt"));
    WriteBytes(secretPath, "TOP-SECRET");
    // The entity points to another file on disk, and expanding it would copy that file's text into
    // "who". The test leaves open whether such a document loads or is refused; it only demands
    // that the text does not show up.
    const QByteArray text =
        "<?xml version=\"1.0\"?><!DOCTYPE TransportableItem [<!ENTITY s SYSTEM \"file://" +
        QFile::encodeName(secretPath) +
        "\">]><TransportableItem><dictionary><item><key>who</key><string>[&s;]</string></item>"
        "</dictionary></TransportableItem>";
    WriteBytes(prefs, text);
    Preferences::Load();
    EXPECT_FALSE(Who().contains(QStringLiteral("TOP-SECRET")));
}

// A directory where the file should be: it exists but cannot be opened, on any account.
TEST_F(PreferencesFilesTest, UnopenableFileIsNeverDeleted) {
    ASSERT_TRUE(QDir().mkpath(prefs));
    // With a file inside, the folder cannot be removed as an empty one.
    WriteBytes(prefs + QStringLiteral("/inside"), "x");
    WriteBytes(backup, FileSaying("backup"));
    Preferences::Load();
    EXPECT_EQ(Who(), QStringLiteral("backup"));
    EXPECT_TRUE(dialogs.asked.isEmpty());
    EXPECT_TRUE(QFileInfo(prefs).isDir());

    // Saving cannot put the new file in place: reported, and nothing is lost.
    Preferences::setStringValue(QStringLiteral("who"), QStringLiteral("new"));
    Preferences::Save();
    EXPECT_EQ(Preferences::pLastError(), Preferences::kWriteFailed);
    EXPECT_TRUE(QFileInfo(prefs).isDir());
    EXPECT_EQ(ReadBytes(backup), FileSaying("backup"));
    // The new value lived only in memory, so a fresh load falls back to the backup again.
    Preferences::Reset();
    Preferences::Load();
    EXPECT_EQ(Who(), QStringLiteral("backup"));
}

TEST_F(PreferencesFilesTest, UnopenableFileWithoutBackup_DefaultsAndTheMessage) {
    ASSERT_TRUE(QDir().mkpath(prefs));
    Preferences::Load();
    ExpectLoadErrorShown();
    // kCannotOpen tells a file that exists but would not open from one that opens and holds
    // nonsense, which leaves kNoError.
    EXPECT_EQ(Preferences::pLastError(), Preferences::kCannotOpen);
    EXPECT_TRUE(QFileInfo(prefs).isDir());
}

// The system refuses to open the file. File modes cannot make that happen for root, who
// runs the tests in CI, so the refusal is injected at the open.
TEST_F(PreferencesFilesTest, UnreadableFileIsNeverDeleted) {
    WriteBytes(prefs, FileSaying("main"));
    RefuseToRead(prefs);
    Preferences::Load();
    ExpectLoadErrorShown();
    EXPECT_EQ(Preferences::pLastError(), Preferences::kCannotOpen);
    EXPECT_EQ(Who(), QStringLiteral("default"));
    EXPECT_TRUE(Exists(prefs));
    Preferences::detail::SetFileStepHook({});
    EXPECT_EQ(ReadBytes(prefs), FileSaying("main"));
}

// The main file is good here, but Load() cannot know that. It is therefore treated like a bad one:
// the next save overwrites it and does not rotate it over a backup that is known to load.
TEST_F(PreferencesFilesTest, UnreadableFileWithAGoodBackupNeverReplacesIt) {
    WriteBytes(prefs, FileSaying("main"));
    WriteBytes(backup, FileSaying("backup"));
    RefuseToRead(prefs);
    Preferences::Load();
    EXPECT_EQ(Who(), QStringLiteral("backup"));
    EXPECT_TRUE(dialogs.asked.isEmpty());
    EXPECT_EQ(ReadBytes(prefs), FileSaying("main"));

    // The refusal is still active during this save, but it covers only reads of the main file, so
    // writing the new one works.
    Preferences::setStringValue(QStringLiteral("who"), QStringLiteral("saved"));
    Preferences::Save();
    EXPECT_EQ(Preferences::pLastError(), Preferences::kNoError);
    EXPECT_EQ(ReadBytes(backup), FileSaying("backup"));
    EXPECT_TRUE(ReadBytes(prefs).contains("saved"));
}

TEST_F(PreferencesFilesTest, LeftoverTemporaryFileFromACrashIsIgnored) {
    WriteBytes(prefs, FileSaying("main"));
    WriteBytes(backup, FileSaying("older"));
    // Twenty bytes end inside the XML declaration. A main file that loads takes precedence, so the
    // leftover is not consulted for values.
    WriteBytes(temp, kGood.left(20)); // a save that died while writing
    Preferences::Load();
    EXPECT_EQ(Who(), QStringLiteral("main"));
    EXPECT_TRUE(dialogs.asked.isEmpty());
    Preferences::Save();
    EXPECT_EQ(Preferences::pLastError(), Preferences::kNoError);
    EXPECT_FALSE(Exists(temp));
    // The save writes its own temporary file over the leftover and then rotates as usual, so
    // "older" is gone.
    EXPECT_EQ(ReadBytes(backup), FileSaying("main"));
}

// The preferences file has just become the backup; the new text waits in the temporary
// file, complete or (when the write itself was cut) not.
struct Leftover {
    // Used only to label failures through SCOPED_TRACE.
    const char* name;
    QByteArray temp;
    const char* who;         // after Load
    const char* backupHolds; // after the next save
};

// A save moves the main file to the backup and then the temporary file to the main name; a kill
// between the two leaves no main file. Load() then prefers a complete temporary file, which is the
// newest text, and otherwise takes the backup. In the "complete" case the next save puts "new" in
// the main place and rotates it, so the backup says "new"; in the others it still says "previous".
TEST_F(PreferencesFilesTest, CrashBetweenTheRenamesLosesNeitherSave) {
    const QByteArray newFile = FileSaying("new");
    // The "cut short" case loses the last 10 bytes, which lie inside the closing root tag. All
    // values are present in it, yet it must count as incomplete.
    const Leftover cases[] = {
        {"complete", newFile, "new", "new"},
        {"cut short", newFile.left(newFile.size() - 10), "previous", "previous"},
        {"empty", QByteArray(), "previous", "previous"},
        {"not a dictionary", "<TransportableItem><string>x</string></TransportableItem>", "previous",
         "previous"},
    };
    for (const Leftover& c : cases) {
        SCOPED_TRACE(c.name);
        Preferences::Reset();
        // The save at the end of the previous round made a main file, and with one present the
        // leftover would not be used.
        QFile::remove(prefs);
        WriteBytes(backup, FileSaying("previous"));
        WriteBytes(temp, c.temp);
        Preferences::Load();
        EXPECT_EQ(Who(), QString::fromLatin1(c.who));
        EXPECT_TRUE(dialogs.asked.isEmpty());

        // The next save first completes what the killed one began, then saves as usual.
        Preferences::Save();
        EXPECT_EQ(Preferences::pLastError(), Preferences::kNoError);
        EXPECT_TRUE(ReadBytes(backup).contains(QByteArray("<string>") + c.backupHolds + "</string>"));
        EXPECT_FALSE(Exists(temp));
        Preferences::Reset();
        Preferences::Load();
        EXPECT_EQ(Who(), QString::fromLatin1(c.who));
    }
}

TEST_F(PreferencesFilesTest, LeftoverWithoutAnyOtherFileIsUsedOnlyWhenComplete) {
    // Thirty bytes end inside the XML declaration. The outcome is the same as with no files at
    // all: kNoFile and no message.
    WriteBytes(temp, FileSaying("new").left(30));
    Preferences::Load();
    EXPECT_EQ(Preferences::pLastError(), Preferences::kNoFile);
    EXPECT_TRUE(dialogs.asked.isEmpty());

    WriteBytes(temp, FileSaying("new"));
    Preferences::Load();
    EXPECT_EQ(Who(), QStringLiteral("new"));
}

TEST_F(PreferencesFilesTest, TemporaryFileThatCannotBeCreatedTouchesNothing) {
    WriteBytes(prefs, FileSaying("main"));
    WriteBytes(backup, FileSaying("older"));
    ASSERT_TRUE(QDir().mkpath(temp)); // a folder in the way
    Preferences::Load();
    Preferences::setStringValue(QStringLiteral("who"), QStringLiteral("new"));
    Preferences::Save();
    // The save stops before it moves anything. A temporary file that cannot be created gives
    // kNoFile, while one that fails during the write gives kWriteFailed.
    EXPECT_EQ(Preferences::pLastError(), Preferences::kNoFile);
    EXPECT_EQ(ReadBytes(prefs), FileSaying("main"));
    EXPECT_EQ(ReadBytes(backup), FileSaying("older"));
}

// A file size limit makes the write of the temporary file fail midway, as a full disk would.
TEST_F(PreferencesFilesTest, FailedWriteLeavesTheFilesAsTheyWere) {
    WriteBytes(prefs, FileSaying("main"));
    WriteBytes(backup, FileSaying("older"));
    Preferences::Load();
    // 20000 characters, well past the limit of 4096 bytes set below, so the write is cut however
    // the rest of the file looks.
    Preferences::setStringValue(QStringLiteral("who"), QString(QStringLiteral("new ")).repeated(5000));

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    // Only the soft limit is lowered; a process may raise that again up to the hard limit, which
    // makes the restore below possible on any account.
    limited.rlim_cur = 4096;
    // By default this signal ends the process. Ignored, it lets the write fail with an error that
    // Save() can report, so it has to be set before the limit.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    Preferences::Save();
    // Limit and handler apply to the whole process, so both are put back before the checks and
    // before anything else writes a file.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(Preferences::pLastError(), Preferences::kWriteFailed);
    EXPECT_EQ(ReadBytes(prefs), FileSaying("main"));
    EXPECT_EQ(ReadBytes(backup), FileSaying("older"));
    // The partial file may stay: the main file still loads and takes precedence over it.
    EXPECT_TRUE(Exists(temp));

    // With room again the same store saves, and the leftover is replaced.
    Preferences::Save();
    EXPECT_EQ(Preferences::pLastError(), Preferences::kNoError);
    // The failed save had not rotated anything, so "main" reaches the backup only now.
    EXPECT_EQ(ReadBytes(backup), FileSaying("main"));
    EXPECT_FALSE(Exists(temp));
}

TEST_F(PreferencesFilesTest, MissingDataFolderIsReportedNotFatal) {
    // A file where the data folder should be: the folder cannot be made.
    const QString folder = home.dataFolder();
    ASSERT_TRUE(QDir(folder).removeRecursively());
    WriteBytes(folder, "in the way");
    Preferences::Load();
    EXPECT_EQ(Preferences::pLastError(), Preferences::kNoFile);
    Preferences::setBooleanValue(QStringLiteral("b"), true);
    Preferences::Save();
    EXPECT_EQ(Preferences::pLastError(), Preferences::kNoFile);
    // The store keeps working in memory for the session even though it has nowhere to be saved.
    EXPECT_TRUE(Preferences::BooleanValue(QStringLiteral("b"), false));
}
// A file of three values with one byte that is not UTF-8 somewhere: only the value whose
// text holds the byte may suffer.
struct StrayByte {
    const char* place;
    QByteArray bytes;
    // UTF-16, so that the replacement character U+FFFD can be written as an escape.
    const char16_t* who; // nullptr: the key itself was damaged, so "who" reads its default
    qint64 count;
};

// Builds a good file by default; each parameter replaces one piece around the first two entries
// with a damaged one. The third entry is fixed and shows whether the damage spread.
QByteArray ThreeValues(const char* who, const char* whoKey = "who", const char* count = "7",
                       const char* openString = "<string>", const char* closeString = "</string>",
                       const char* item = "<item>") {
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><TransportableItem><dictionary>") + item +
           "<key>" + whoKey + "</key>" + openString + who + closeString +
           "</item><item><key>count</key><integer>" + count +
           "</integer></item><item><key>other</key><string>kept</string></item></dictionary>"
           "</TransportableItem>";
}

void PrintTo(const StrayByte& c, std::ostream* out) {
    *out << c.place;
}

class StrayByteTest : public PreferencesFilesTest, public testing::WithParamInterface<StrayByte> {};

TEST_P(StrayByteTest, SpoilsAtMostTheValueHoldingIt) {
    WriteBytes(prefs, GetParam().bytes);
    // The backup holds a different "who" and no "count", so falling back to it would fail the
    // checks below.
    WriteBytes(backup, FileSaying("backup"));
    Preferences::Load();
    EXPECT_TRUE(dialogs.asked.isEmpty());
    EXPECT_EQ(Who(), GetParam().who ? QString::fromUtf16(GetParam().who) : QStringLiteral("default"));
    EXPECT_EQ(Preferences::IntegerValue(QStringLiteral("count"), 0), GetParam().count);
    EXPECT_EQ(Preferences::StringValue(QStringLiteral("other"), QString()), QStringLiteral("kept"));

    // The file counts as good: the next save makes it the backup.
    Preferences::Save();
    // The file is moved to the backup with its stray byte in it, not written out again.
    EXPECT_EQ(ReadBytes(backup), GetParam().bytes);
}

// A byte inside a value turns into U+FFFD: \xe9 and \xc3 each start a longer UTF-8 sequence that
// never comes, and give one such character. In a key it changes the name, so "who" is not found
// while its neighbours are. After a digit it leaves the 7 readable, and in a tag name or outside
// the document it must change no value at all.
INSTANTIATE_TEST_SUITE_P(
    Files, StrayByteTest,
    testing::Values(
        StrayByte{"InAString", ThreeValues("ma\xffin"), u"ma\uFFFDin", 7},
        StrayByte{"Latin1Letter", ThreeValues("caf\xe9"), u"caf\uFFFD", 7},
        StrayByte{"CutSequence", ThreeValues("caf\xc3"), u"caf\uFFFD", 7},
        StrayByte{"InAKey", ThreeValues("main", "w\xffho"), nullptr, 7},
        StrayByte{"InANumber", ThreeValues("main", "who", "7\xff"), u"main", 7},
        StrayByte{"InAStartTag", ThreeValues("main", "who", "7", "<str\xffing>"), u"main", 7},
        StrayByte{"InAnEndTag", ThreeValues("main", "who", "7", "<string>", "</string\xfe>"), u"main", 7},
        StrayByte{"InAContainerTag", ThreeValues("main", "who", "7", "<string>", "</string>", "<item\x80>"),
                  u"main", 7},
        StrayByte{"BeforeTheDocument", "\xff" + ThreeValues("main"), u"main", 7},
        StrayByte{"AfterTheDocument", ThreeValues("main") + "\n\xff\n", u"main", 7}),
    [](const testing::TestParamInfo<StrayByte>& param) { return std::string(param.param.place); });

// Start-up loads the preferences first; by then the data folder and its files are private,
// however an older version or a copy left them.
TEST_F(PreferencesFilesTest, LoadFindsTheDataFolderAndItsFilesPrivate) {
    const QString folder = home.dataFolder();
    WriteBytes(prefs, FileSaying("main"));
    WriteBytes(backup, FileSaying("older"));
    // Set explicitly, because the modes of newly made files depend on the process's umask. All
    // three start wider than they may stay.
    ASSERT_EQ(::chmod(QFile::encodeName(prefs).constData(), 0644), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(backup).constData(), 0666), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    Preferences::Load();
    EXPECT_EQ(Who(), QStringLiteral("main"));
    // The comparison is exact, so the owner's rights must survive: 0777 becomes 0700, and 0644 and
    // 0666 become 0600. The folder keeps its execute bit, without which an ordinary account could
    // not reach the files in it.
    EXPECT_EQ(Mode(folder), 0700);
    EXPECT_EQ(Mode(prefs), 0600);
    EXPECT_EQ(Mode(backup), 0600);
}
} // namespace
