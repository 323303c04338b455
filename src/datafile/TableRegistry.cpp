#include "datafile/gDataFile.h"

#include "datafile/clsT_Settings.h"
#include "datafile/clsT_Setup.h"
#include "datafile/clsT_SysVar.h"
#include "datafile/clsT_UserProfile.h"

#include "records/PXR_ActiveRecord.h"
#include "records/SQLiteDatabase.h"

namespace gDataFile {

// Registered under the names the classes have always used; table names do not depend on
// letter case.
void RegisterTableClasses(SQLiteDatabase& db) {
    PXR_ActiveRecord::Table(db, QStringLiteral("t_Settings"), clsT_Settings::StaticType());
    PXR_ActiveRecord::Table(db, QStringLiteral("t_SysVar"), clsT_SysVar::StaticType());
    PXR_ActiveRecord::Table(db, QStringLiteral("t_setup"), clsT_Setup::StaticType());
    PXR_ActiveRecord::Table(db, QStringLiteral("t_userprofiles"), clsT_UserProfile::StaticType());
}

} // namespace gDataFile
