#pragma once

#include <QStringList>

namespace StackTrace {
// The calling thread's stack, innermost frame first, starting at the caller of this function,
// as demangled function names ("Preferences::Load()"). Frames without a name (the symbol is not
// exported, or the code has none) are left out; programs link with exported symbols so that
// their own functions have names. `skip` drops that many frames beyond the caller's.
QStringList capture(int skip = 0);
} // namespace StackTrace
