#pragma once

#include <QString>

#include <typeinfo>

// Readable C++ type names, as the compiler's run-time type information spells them.
namespace TypeNames {
// "std::runtime_error", "PXR_Database::DatabaseException"; the raw name when it cannot be demangled.
QString demangled(const std::type_info& type);
// A mangled symbol ("_ZN11Preferences4LoadEv") as source code names it ("Preferences::Load()");
// the symbol as it stands when it cannot be demangled.
QString demangled(const char* symbol);
} // namespace TypeNames
