/*
 * Checks who answers a message box: an installed service while one exists, otherwise a fallback
 * that reads its answers from FULGARA_DIALOG_ANSWERS. The fallback's list is shared by the whole
 * process, so the tests that set it clear it again.
 */
#include "platform/DialogService.h"
#include "support/RecordingDialogService.h"

#include <QtGlobal>

#include <gtest/gtest.h>

#include <vector>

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
    // The one queued answer is used up, so the second question counts as closed.
    EXPECT_EQ(DialogService::instance().ask(m), DialogService::kNoButton);
    ASSERT_EQ(dialogs.asked.size(), 2);
    EXPECT_EQ(dialogs.asked[0].message, "Question");
}

// An unattended run answers its boxes from FULGARA_DIALOG_ANSWERS, in order; whatever is
// no button's number, and every box past the list, is answered as closed.
TEST(DialogService, FallbackAnswersFromTheListInTheEnvironment) {
    struct Case {
        const char* listed;
        std::vector<int> answers;
    };
    // Commas and spaces both separate entries, and an empty entry takes no place. An entry that is
    // no button's number does take one: x, 4, -1 and 2.0 answer four boxes with 0 before the 2 is
    // reached.
    const Case cases[] = {
        {"", {0, 0}},
        {"2", {2, 0, 0}},
        {"0,2", {0, 2, 0}},
        {" 1, 3  2 ", {1, 3, 2, 0}},
        {"x,4,-1,2.0,,2", {0, 0, 0, 0, 2, 0}},
    };
    DialogService::Message m;
    m.message = QStringLiteral("Confirm");
    for (const Case& c : cases) {
        qputenv("FULGARA_DIALOG_ANSWERS", c.listed);
        // A changed variable counts only after a reread, which also starts the list from its
        // beginning.
        DialogService::rereadFallbackAnswers();
        std::vector<int> given;
        for (std::size_t i = 0; i < c.answers.size(); ++i)
            given.push_back(DialogService::instance().ask(m));
        EXPECT_EQ(given, c.answers) << c.listed;
    }
    qunsetenv("FULGARA_DIALOG_ANSWERS");
    DialogService::rereadFallbackAnswers();
    EXPECT_EQ(DialogService::instance().ask(m), DialogService::kNoButton);
}

TEST(DialogService, InstalledServiceLeavesTheListedAnswersToTheFallback) {
    qputenv("FULGARA_DIALOG_ANSWERS", "3");
    DialogService::rereadFallbackAnswers();
    DialogService::Message m;
    {
        RecordingDialogService dialogs;
        EXPECT_EQ(DialogService::instance().ask(m), DialogService::kNoButton);
    }
    // The box answered by the installed service did not use up the 3, which is kAlternate.
    EXPECT_EQ(DialogService::instance().ask(m), DialogService::kAlternate);
    qunsetenv("FULGARA_DIALOG_ANSWERS");
    DialogService::rereadFallbackAnswers();
}
