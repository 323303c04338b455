#include "platform/StackTrace.h"

#include "platform/TypeNames.h"

#include <execinfo.h>

#include <cstdlib>
#include <memory>

namespace {
// backtrace_symbols gives "module(mangled+0x1f) [0xaddr]"; keep the demangled name.
QString frameName(const char* symbol) {
    const QByteArray text(symbol);
    const int open = text.indexOf('(');
    const int plus = text.indexOf('+', open);
    if (open >= 0 && plus > open + 1)
        return TypeNames::demangled(text.mid(open + 1, plus - open - 1).constData());
    return QString::fromUtf8(text);
}
} // namespace

QStringList StackTrace::capture(int skip) {
    constexpr int kMaxFrames = 64;
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    std::unique_ptr<char*, void (*)(void*)> symbols(backtrace_symbols(frames, count), std::free);
    QStringList out;
    if (!symbols)
        return out;
    for (int i = 1 + skip; i < count; ++i)
        out << frameName(symbols.get()[i]);
    return out;
}
