/*
 * Checks that creating a table over an existing one puts back missing indexes and leaves its rows
 * alone. One test walks a list of tables and, for each, inserts a row, drops the named indexes,
 * runs the creation twice and then reads the row count and sqlite_master. The insert and the drops
 * have to come before the creation, as they build the old state it must complete.
 */
#include "DataFileFixture.h"

#include "datafile/clsT_Comm.h"
#include "datafile/clsT_EMail.h"
#include "datafile/clsT_Log.h"
#include "datafile/clsT_Mode.h"
#include "datafile/clsT_Transition.h"

#include <functional>

namespace {

using CreateTableTest = DataFileFixture;

// Names the table, its creating function, the indexes to drop and look for again, and one valid
// insert. t_log lists no index, so only its row is checked.
struct TableCase {
    const char* table;
    std::function<void()> create;
    QStringList indexes;
    const char* insert;
};

// A data file of an older layout lacks the indexes that the counts and windows seek: opening
// it again adds them and keeps every row.
TEST_F(CreateTableTest, MissingIndexesAreAddedAndRowsKept) {
    const TableCase cases[] = {
        {"t_comm",
         gDataFile::clsT_Comm::CreateTable,
         {"msgIDX", "locationIDX", "commLocMsgOccIDX"},
         "INSERT INTO t_comm (occurred, location, msg, isTest) VALUES ('2026-03-01 10:00:00', '', 'UA', 1)"},
        {"t_mode",
         gDataFile::clsT_Mode::CreateTable,
         {"modeLocIDX", "modeStartIDX", "modeStopIDX"},
         "INSERT INTO t_mode (start, stop, mode, duration, location, isTest) "
         "VALUES ('2026-03-01 10:00:00', NULL, 1, 0, '', 0)"},
        {"t_transition",
         gDataFile::clsT_Transition::CreateTable,
         {"occurredIDX", "transitionLocIDX"},
         "INSERT INTO t_transition (occurred, description, location, isTest) "
         "VALUES ('2026-03-01 10:00:00', 'Alarm', '', 0)"},
        {"t_email",
         gDataFile::clsT_EMail::CreateTable,
         {"emailPendingIDX"},
         "INSERT INTO t_email (generated, wassent, count) VALUES ('2026-03-01 10:00:00', 0, 0)"},
        {"t_log",
         gDataFile::clsT_Log::CreateTable,
         {},
         "INSERT INTO t_log (logdate, logmessage, location, isTest) VALUES ('2026-03-01 10:00:00', 'm', '', "
         "0)"},
    };
    for (const TableCase& c : cases) {
        const QString table = QString::fromLatin1(c.table);
        db().SQLExecute(QString::fromLatin1(c.insert));
        // Without this stop a failed insert would show up later as a row lost by the creation.
        ASSERT_FALSE(db().Error()) << db().ErrorMessage().toStdString();
        // An index name cannot be bound as a parameter, so it is joined to the text; the names
        // come from the list above.
        for (const QString& index : c.indexes)
            db().SQLExecute(QStringLiteral("DROP INDEX ") + index);
        // The first call adds the dropped indexes; the second meets a complete table and has to
        // leave it as it is.
        c.create();
        c.create();
        RecordSet rs = db().SQLSelect(QStringLiteral("SELECT COUNT(*) FROM ") + table);
        EXPECT_EQ(rs.IntegerValue(1), 1) << c.table;
        for (const QString& index : c.indexes) {
            RecordSet found = db().SQLSelect(
                QStringLiteral("SELECT tbl_name FROM sqlite_master WHERE type = 'index' AND name = ?"),
                {index});
            ASSERT_FALSE(found.AfterLastRow()) << index.toStdString();
            // Finding the name is not enough: the index must also belong to this table.
            EXPECT_EQ(found.StringValue(1), table);
        }
    }
}

} // namespace
