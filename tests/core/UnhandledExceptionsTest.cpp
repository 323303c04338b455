/*
 * Checks that a caught exception reaches the installed handler, and that its text is logged when
 * no handler is set or when the handler itself throws. Each case calls handleCurrent() inside the
 * catch block, where the exception is still the current one.
 */
#include "core/UnhandledExceptions.h"

#include "CapturedMessages.h"

#include "core/RuntimeException.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class UnhandledExceptionsTest : public ::testing::Test {
protected:
    // The handler outlives a test, and the first test's lambda refers to a local list, so it must
    // be removed before the next test runs.
    void TearDown() override { UnhandledExceptions::setHandler({}); }
};

TEST_F(UnhandledExceptionsTest, HandsTheCaughtExceptionToTheHandler) {
    QStringList seen;
    UnhandledExceptions::setHandler([&](const std::exception* e) {
        seen << (e ? QString::fromUtf8(e->what()) : QStringLiteral("<unknown>"));
        if (const auto* runtime = dynamic_cast<const RuntimeException*>(e))
            seen << runtime->className();
    });
    try {
        throw NilObjectException(QStringLiteral("Nil window"));
    } catch (...) {
        UnhandledExceptions::handleCurrent();
    }
    try {
        // An int is no std::exception, so the handler gets a null pointer and records "<unknown>".
        throw 42;
    } catch (...) {
        UnhandledExceptions::handleCurrent();
    }
    EXPECT_EQ(seen, (QStringList{"Nil window", "NilObjectException", "<unknown>"}));
}

TEST_F(UnhandledExceptionsTest, NeverThrowsAndLogsWhatItCannotHand) {
    CapturedMessages log;
    try {
        throw std::runtime_error("first");
    } catch (...) {
        UnhandledExceptions::handleCurrent(); // no handler: the debug log
    }
    UnhandledExceptions::setHandler([](const std::exception*) { throw std::runtime_error("handler broke"); });
    try {
        throw std::runtime_error("second");
    } catch (...) {
        EXPECT_NO_THROW(UnhandledExceptions::handleCurrent());
    }
    EXPECT_TRUE(log.contains(QStringLiteral("first")));
    EXPECT_TRUE(log.contains(QStringLiteral("handler broke")));
}

} // namespace
