/*
 * Checks that a failed assertion logs one message and returns to its caller, and that the
 * exception type carries its message and class name.
 */
#include "core/PXR_Debug.h"

#include "CapturedMessages.h"

#include <gtest/gtest.h>

namespace {

TEST(PXR_DebugAssert, NeverStopsTheCallerAndLogsOnlyAFailure) {
    CapturedMessages log;
    PXR_Debug::Assert(true, QStringLiteral("EMail Setup is not correct."));
    EXPECT_TRUE(log.lines().isEmpty());

    bool wentOn = false;
    EXPECT_NO_THROW({
        PXR_Debug::Assert(false, QStringLiteral("Table not found: t_log"));
        wentOn = true;
    });
    EXPECT_TRUE(wentOn);
    // One capture spans both calls, so a single line also shows that the passing assertion added
    // none.
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("Table not found: t_log")));
}

TEST(PXR_AssertFailedException, KeepsOnlyANonEmptyMessage) {
    EXPECT_EQ(PXR_Debug::PXR_AssertFailedException().Message(), QString());
    EXPECT_EQ(PXR_Debug::PXR_AssertFailedException(QString()).Message(), QString());
    const PXR_Debug::PXR_AssertFailedException failure(QStringLiteral("Type Not Set"));
    EXPECT_EQ(failure.Message(), QStringLiteral("Type Not Set"));
    EXPECT_STREQ(failure.what(), "Type Not Set");
    // Read through the base, as a handler catching RuntimeException would, the name is still the
    // derived type's.
    const RuntimeException& asBase = failure;
    EXPECT_EQ(asBase.className(), QStringLiteral("PXR_Debug.PXR_AssertFailedException"));
}

} // namespace
