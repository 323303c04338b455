#include "datafile/gDataFile.h"

namespace gDataFile {

// Each import writes only once and otherwise returns at once, so all run on every open.
void RunMigrations() {
}

} // namespace gDataFile
