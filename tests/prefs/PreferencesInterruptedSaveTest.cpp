#include "PrefsFixture.h"

#include "prefs/Preferences_internal.h"

#include <optional>
#include <ostream>

// A save stopped before each of its file operations in turn, as a program killed there
// would leave the files; a fresh start must then find every value of either the previous
// preferences or the new ones, never a mixture and never neither.
namespace {
using Preferences::detail::FileStep;

// Thrown by the step hook: nothing of Save runs after it, as after a kill.
struct Killed {};

const QByteArray kGarbage = "<TransportableItem><dictionary><item><key>who";

// A file holding the three values of one generation.
QByteArray Generation(const char* who, int count) {
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><TransportableItem><dictionary>"
                      "<item><key>who</key><string>") +
           who + "</string></item><item><key>count</key><integer>" + QByteArray::number(count) +
           "</integer></item></dictionary></TransportableItem>";
}

// The files before the save; a null array is a file that does not exist.
struct Before {
    const char* name;
    QByteArray prefs;
    QByteArray backup;
    QByteArray temp;
    const char* loaded; // what Load makes of them
    bool goodBackup;    // the backup holds preferences, and must go on holding some
};

void PrintTo(const Before& before, std::ostream* out) {
    *out << before.name;
}

const Before kBefore[] = {
    {"FirstSave", {}, {}, {}, "default|0|none", false},
    {"Rotation", Generation("old", 1), Generation("older", 0), {}, "old|1|none", true},
    {"NoBackup", Generation("old", 1), {}, {}, "old|1|none", false},
    {"AfterFallingBackToTheBackup", kGarbage, Generation("old", 1), {}, "old|1|none", true},
    {"BadBackup", Generation("old", 1), kGarbage, {}, "old|1|none", false},
    {"BothBad", kGarbage, kGarbage, {}, "default|0|none", false},
    {"RecoveredFromTheTemporaryFile", {}, Generation("older", 0), Generation("old", 1), "old|1|none", true},
    {"UnfinishedTemporaryFile", Generation("old", 1), Generation("older", 0), kGarbage, "old|1|none", true},
};

const QString kNew = QStringLiteral("new|2|added");

class InterruptedSaveTest : public PrefsFixture, public testing::WithParamInterface<Before> {
protected:
    void SetUp() override {
        PrefsFixture::SetUp();
        prefs = Preferences::GetPreferenceFile();
        backup = Preferences::GetBackupFile();
        temp = Preferences::GetTempPreferenceFile();
        ASSERT_FALSE(prefs.isEmpty());
    }
    void TearDown() override {
        Preferences::detail::SetFileStepHook({});
        PrefsFixture::TearDown();
    }

    void Lay(const QString& path, const QByteArray& bytes) {
        QFile::remove(path);
        if (!bytes.isNull())
            WriteBytes(path, bytes);
    }

    // The store as a start-up would find it.
    static QString Fresh() {
        Preferences::Reset();
        Preferences::Load();
        return Preferences::StringValue(QStringLiteral("who"), QStringLiteral("default")) + u'|' +
               QString::number(Preferences::IntegerValue(QStringLiteral("count"), 0)) + u'|' +
               Preferences::StringValue(QStringLiteral("extra"), QStringLiteral("none"));
    }

    static void SetNewValues() {
        Preferences::setStringValue(QStringLiteral("who"), QStringLiteral("new"));
        Preferences::setIntegerValue(QStringLiteral("count"), 2);
        Preferences::setStringValue(QStringLiteral("extra"), QStringLiteral("added"));
    }

    // Saves, stopping before file operation number `killAt` (from 0). True when the save
    // ran to its end because it has fewer operations than that.
    bool SaveKilledAt(int killAt, std::optional<FileStep>* stoppedAt) {
        int count = 0;
        Preferences::detail::SetFileStepHook([&](FileStep step, const QString& path) {
            if (count++ < killAt)
                return true;
            *stoppedAt = step;
            if (step == FileStep::WriteTemporary) {
                // Killed while writing: part of the text is on disk.
                QFile partial(path);
                if (partial.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    partial.write(Generation("new", 2).left(40));
            }
            throw Killed{};
        });
        bool completed = true;
        try {
            Preferences::Save();
        } catch (const Killed&) {
            completed = false;
        }
        Preferences::detail::SetFileStepHook({});
        return completed;
    }

    QString prefs, backup, temp;
};

TEST_P(InterruptedSaveTest, AFreshStartFindsTheOldOrTheNewPreferences) {
    const Before& before = GetParam();
    bool completed = false;
    for (int killAt = 0; !completed; ++killAt) {
        ASSERT_LT(killAt, 20) << "the save never ran to its end";
        Lay(prefs, before.prefs);
        Lay(backup, before.backup);
        Lay(temp, before.temp);
        ASSERT_EQ(Fresh(), QString::fromLatin1(before.loaded));
        SetNewValues();

        std::optional<FileStep> stoppedAt;
        completed = SaveKilledAt(killAt, &stoppedAt);
        SCOPED_TRACE(testing::Message() << "stopped before operation " << killAt << " (step "
                                        << (stoppedAt ? int(*stoppedAt) : -1) << ")");

        const QString found = Fresh();
        if (completed) {
            EXPECT_EQ(found, kNew);
        } else {
            EXPECT_TRUE(found == kNew || found == QString::fromLatin1(before.loaded)) << found.toStdString();
        }
        if (before.goodBackup || completed) {
            EXPECT_NE(ReadBytes(backup), kGarbage) << "a bad file took the place of the backup";
        }

        // The next start's save completes the work, whatever the kill left.
        SetNewValues();
        Preferences::Save();
        EXPECT_EQ(Preferences::pLastError(), Preferences::kNoError);
        EXPECT_EQ(Fresh(), kNew);
        EXPECT_FALSE(Exists(temp));
        EXPECT_TRUE(Exists(backup));
        EXPECT_NE(ReadBytes(backup), kGarbage);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, InterruptedSaveTest, testing::ValuesIn(kBefore),
                         [](const testing::TestParamInfo<Before>& param) {
                             return std::string(param.param.name);
                         });
} // namespace
