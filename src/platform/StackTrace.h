#pragma once

#include <QStringList>

namespace StackTrace {
// The calling thread's stack, innermost frame first, as demangled function names
// ("Preferences::Load()"); frames without a symbol give their module and address.
// `skip` drops that many innermost frames beyond this function itself.
QStringList capture(int skip = 0);
} // namespace StackTrace
