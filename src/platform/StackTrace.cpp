#include "platform/StackTrace.h"

#include "platform/TypeNames.h"

#include <execinfo.h>

#include <cstdlib>
#include <memory>

namespace {
// backtrace_symbols gives "module(mangled+0x1f) [0xaddr]" for a named frame and
// "module(+0x1f) [0xaddr]" or "module [0xaddr]" for one without a name; the empty text then.
QString frameName(const char* symbol) {
    const QByteArray text(symbol);
    const int open = text.indexOf('(');
    const int plus = text.indexOf('+', open);
    if (open < 0 || plus <= open + 1)
        return {};
    return TypeNames::demangled(text.mid(open + 1, plus - open - 1).constData());
}

// The frame of the caller. It is found by its return address rather than counted: a
// sanitizer's interceptor of backtrace adds a frame of its own above this function's.
int callerFrame(void* const* frames, int count, const void* returnAddress) {
    for (int i = 0; i < count; ++i) {
        if (frames[i] == returnAddress)
            return i;
    }
    return 1;
}
} // namespace

// Not inlined, so that its return address is that of its caller's frame.
[[gnu::noinline]] QStringList StackTrace::capture(int skip) {
    constexpr int kMaxFrames = 128;
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    const int first =
        callerFrame(frames, count, __builtin_extract_return_addr(__builtin_return_address(0))) + skip;
    QStringList out;
    if (first >= count)
        return out;
    std::unique_ptr<char*, void (*)(void*)> symbols(backtrace_symbols(frames + first, count - first),
                                                    std::free);
    if (!symbols)
        return out;
    for (int i = 0; i < count - first; ++i) {
        const QString name = frameName(symbols.get()[i]);
        if (!name.isEmpty())
            out << name;
    }
    return out;
}
