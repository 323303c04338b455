#pragma once

#include <QString>

namespace modGlobals {
// The data folder ("ombrel7/fulgara simulator" under the data home), created private
// when missing and made private (0700, its files 0600) when it exists, at every call; the
// empty text when it cannot be made.
QString GetDataFolder();
} // namespace modGlobals
