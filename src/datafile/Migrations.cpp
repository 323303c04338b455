#include "datafile/gDataFile.h"

#include "datafile/clsT_Setup.h"
#include "datafile/clsT_UserProfile.h"

namespace gDataFile {

// Each import writes only once and otherwise returns at once, so all run on every open.
void RunMigrations() {
    clsT_Setup::InitData();
    clsT_UserProfile::ImportUserPreferences();
}

} // namespace gDataFile
