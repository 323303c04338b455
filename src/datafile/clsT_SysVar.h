#pragma once

#include "datafile/clsActiveRecord.h"

#include <QString>

#include <memory>
#include <vector>

namespace gDataFile {

// Named global values of the data file, one row per name (names compare byte by byte,
// letter case included). Its only row in practice is the layout version.
class clsT_SysVar : public clsActiveRecord {
    PXR_ACTIVE_RECORD(clsT_SysVar, "gDataFile.clsT_SysVar", clsActiveRecord)
public:
    qint64 isysvar_id = 0;
    QString sVarName;
    QString sVarValue;

    static void DeclareFields(PXR_ActiveRecord::FieldDeclarations<clsT_SysVar>& f) {
        f.Add("i", "sysvar_id", &clsT_SysVar::isysvar_id)
            .Add("s", "VarName", &clsT_SysVar::sVarName)
            .Add("s", "VarValue", &clsT_SysVar::sVarValue);
    }

    // The stored value; a missing name is stored with the default, which is returned.
    static QString GetValue(const QString& name, const QString& defaultValue);
    // Stores the value under the name, adding the row when there is none.
    static void SetValue(const QString& name, const QString& value);
    static qint64 Count();
    // Every row, in byte order of the names. The argument has no effect.
    static std::vector<std::unique_ptr<clsT_SysVar>> List(const QString& unused = {});
    static void CreateTable();
};

} // namespace gDataFile
