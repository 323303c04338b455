/*
 * Demangles through the C++ ABI's __cxa_demangle, whose result is a malloc'ed buffer: it is copied
 * into a QString, then released with std::free.
 */
#include "platform/TypeNames.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

QString TypeNames::demangled(const std::type_info& type) {
    return demangled(type.name());
}

QString TypeNames::demangled(const char* symbol) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(symbol, nullptr, nullptr, &status),
                                                std::free);
    if (status == 0 && name)
        return QString::fromUtf8(name.get());
    return QString::fromUtf8(symbol);
}
