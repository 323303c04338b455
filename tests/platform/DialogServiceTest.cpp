#include "platform/DialogService.h"
#include "support/RecordingDialogService.h"

#include <gtest/gtest.h>

TEST(DialogService, FallbackAnswersNoButton) {
    DialogService::Message m;
    m.message = QStringLiteral("hello");
    EXPECT_EQ(DialogService::instance().ask(m), DialogService::kNoButton);
}

TEST(DialogService, InstalledServiceAnswersFromItsScript) {
    RecordingDialogService dialogs;
    dialogs.queueAnswer(DialogService::kAlternate);
    DialogService::Message m;
    m.message = QStringLiteral("Question");
    EXPECT_EQ(DialogService::instance().ask(m), DialogService::kAlternate);
    EXPECT_EQ(DialogService::instance().ask(m), DialogService::kNoButton);
    ASSERT_EQ(dialogs.asked.size(), 2);
    EXPECT_EQ(dialogs.asked[0].message, "Question");
}
