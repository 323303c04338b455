#include "platform/TypeNames.h"
#include "platform/StackTrace.h"

#include <gtest/gtest.h>

#include <stdexcept>

// Outside any anonymous namespace, so that its name is in the program's symbol table; the
// assignment after the call keeps the compiler from turning it into a jump without a frame.
[[gnu::noinline]] void captureFromNamedFunction(QStringList& frames) {
    frames = StackTrace::capture();
}

namespace {
TEST(TypeNames, TypesAndSymbolsReadAsTheSourceNamesThem) {
    EXPECT_EQ(TypeNames::demangled(typeid(std::runtime_error)), "std::runtime_error");
    EXPECT_EQ(TypeNames::demangled("_ZN11Preferences4LoadEv"), "Preferences::Load()");
    // A C function's name is no mangled name: it stands as it is.
    EXPECT_EQ(TypeNames::demangled("main"), "main");
}

TEST(StackTrace, FramesAreDemangledInnermostFirst) {
    QStringList frames;
    captureFromNamedFunction(frames);
    ASSERT_FALSE(frames.isEmpty());
    EXPECT_TRUE(frames.first().startsWith("captureFromNamedFunction(")) << frames.join('\n').toStdString();
}
} // namespace
