/*
 * Keeps named text values in t_sysvar, with a lookup by name shared by reading and writing.
 * GetValue also writes, since it stores the default for a name it does not find, while SetValue
 * decides between adding and changing a row. Everything goes through the connection in gDB, which
 * has to be set before the first call.
 */
#include "datafile/clsT_SysVar.h"

#include "datafile/DataFileSchema.h"
#include "datafile/gDataFile.h"

#include "core/RuntimeException.h"
#include "records/PXR_Database.h"
#include "records/SQLiteDatabase.h"

namespace gDataFile {
namespace {

SQLiteDatabase& SysVarConnection() {
    return *checked(gDB().get(), "gDataFile.gDB");
}

const QString& LookupSql() {
    static const QString sql = QStringLiteral("SELECT * FROM t_sysvar where VarName = ?");
    return sql;
}

} // namespace

// The default counts just for the first call with a name. After that the stored row wins, even if
// a later caller passes another default.
QString clsT_SysVar::GetValue(const QString& name, const QString& defaultValue) {
    RecordSet rs = PXR_Database::SQLSelectRaiseOnError(SysVarConnection(), LookupSql(), {name});
    clsT_SysVar record;
    if (rs.AfterLastRow()) {
        record.sVarName = name;
        record.sVarValue = defaultValue;
        record.Save();
        return defaultValue;
    }
    record.ReadRecord(rs);
    return record.sVarValue;
}

void clsT_SysVar::SetValue(const QString& name, const QString& value) {
    SQLiteDatabase& db = SysVarConnection();
    // Zero stands for "no row found" and selects the INSERT below.
    qint64 id = 0;
    {
        RecordSet rs = PXR_Database::SQLSelectRaiseOnError(db, LookupSql(), {name});
        if (!rs.AfterLastRow())
            id = rs.IntegerValue(rs.FieldIndex(QStringLiteral("sysvar_id")));
    }
    const QString sql = id == 0 ? QStringLiteral("INSERT INTO t_sysvar (varname, varvalue) VALUES(?, ?)")
                                : QStringLiteral("UPDATE t_sysvar SET VarValue = ? WHERE sysvar_id = ?");
    // The order of the bound values follows the statement: name then value for INSERT, value then
    // id for UPDATE.
    db.SQLExecute(sql, id == 0 ? QVariantList{name, value} : QVariantList{value, id});
    // The write-back is checked as well: a value the caller believes stored must be.
    if (db.Error())
        throw PXR_Database::DatabaseException(db, sql);
}

qint64 clsT_SysVar::Count() {
    RecordSet rs =
        PXR_Database::SQLSelectRaiseOnError(SysVarConnection(), QStringLiteral("SELECT COUNT(*)  FROM t_sysvar"));
    // The index 1 addresses the single column of the result, so columns count from 1.
    return rs.AfterLastRow() ? 0 : rs.IntegerValue(1);
}

std::vector<std::unique_ptr<clsT_SysVar>> clsT_SysVar::List(const QString&) {
    RecordSet rs = PXR_Database::SQLSelectRaiseOnError(
        SysVarConnection(), QStringLiteral("SELECT * FROM t_sysvar Order By VarName"));
    std::vector<std::unique_ptr<clsT_SysVar>> records;
    for (; !rs.AfterLastRow(); rs.MoveNext()) {
        auto record = std::make_unique<clsT_SysVar>();
        record->ReadRecord(rs);
        records.push_back(std::move(record));
    }
    return records;
}

void clsT_SysVar::CreateTable() {
    Schema::CreateSysVar(SysVarConnection());
}

} // namespace gDataFile
