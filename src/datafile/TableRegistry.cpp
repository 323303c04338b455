/*
 * Passes nine table names, each with its class's type, to the record layer for the given database.
 * It only registers: no table is made and no row is read here. The name and the type on a line
 * must belong together, since that pairing is what the record layer is told.
 */
#include "datafile/gDataFile.h"

#include "datafile/clsT_Comm.h"
#include "datafile/clsT_EMail.h"
#include "datafile/clsT_Log.h"
#include "datafile/clsT_Mode.h"
#include "datafile/clsT_Settings.h"
#include "datafile/clsT_Setup.h"
#include "datafile/clsT_SysVar.h"
#include "datafile/clsT_Transition.h"
#include "datafile/clsT_UserProfile.h"

#include "records/PXR_ActiveRecord.h"
#include "records/SQLiteDatabase.h"

namespace gDataFile {

// Registered in this order, under the names the classes have always used; table names do not depend on
// letter case.
void RegisterTableClasses(SQLiteDatabase& db) {
    // Registered as t_Comm although clsT_Comm's own statements say t_comm; SQLite takes both for
    // the same table.
    PXR_ActiveRecord::Table(db, QStringLiteral("t_Comm"), clsT_Comm::StaticType());
    PXR_ActiveRecord::Table(db, QStringLiteral("t_Log"), clsT_Log::StaticType());
    PXR_ActiveRecord::Table(db, QStringLiteral("t_Mode"), clsT_Mode::StaticType());
    PXR_ActiveRecord::Table(db, QStringLiteral("t_Settings"), clsT_Settings::StaticType());
    PXR_ActiveRecord::Table(db, QStringLiteral("t_SysVar"), clsT_SysVar::StaticType());
    PXR_ActiveRecord::Table(db, QStringLiteral("t_Transition"), clsT_Transition::StaticType());
    PXR_ActiveRecord::Table(db, QStringLiteral("t_EMail"), clsT_EMail::StaticType());
    PXR_ActiveRecord::Table(db, QStringLiteral("t_userprofiles"), clsT_UserProfile::StaticType());
    PXR_ActiveRecord::Table(db, QStringLiteral("t_setup"), clsT_Setup::StaticType());
}

} // namespace gDataFile
