#pragma once

#include <QString>

namespace modGlobals {
// The data folder ("ombrel7/fulgara simulator" under the data home), created private
// when missing, at every call; the empty text when it cannot be made.
QString GetDataFolder();
} // namespace modGlobals
