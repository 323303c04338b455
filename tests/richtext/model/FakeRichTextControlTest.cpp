/*
 * Checks what the fake control answers when a test sets nothing up, because the model tests build
 * on those defaults: the font name it settles on, the empty replies to host events and the plain
 * shift of display coordinates.
 */
#include "support/FakeRichTextControl.h"

#include <gtest/gtest.h>

namespace {

// The name is trimmed first, then compared whole and without regard to case, so "Systems" is kept.
TEST(FakeRichTextControl, checkFontNameTrimsAndReplacesSystemNames) {
    FakeRichTextControl control;
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"", "Arial"},
        {"   ", "Arial"},
        {" system ", "Arial"},
        {"SMALLSYSTEM", "Arial"},
        {"  Courier New ", "Courier New"},
        {"Systems", "Systems"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(control.checkFontName(QString::fromUtf8(c.name)), QString::fromUtf8(c.expected)) << c.name;
}

TEST(FakeRichTextControl, hostEventsWithoutHandlersGiveTheEmptyAnswer) {
    FakeRichTextControl control;
    EXPECT_TRUE(control.callSpellCheckParagraphEvent(QStringLiteral("x")).empty());
    EXPECT_EQ(control.DefaultFont(), QStringLiteral("Arial"));
    EXPECT_EQ(control.DefaultFontSize(), 12);
    EXPECT_FALSE(control.isPageViewMode());
    EXPECT_FALSE(control.ShowPilcrows());
    // The page starts at -1 so that the 0 expected below must have been written by the call.
    int page = -1, x = 0, y = 0;
    control.xDisplayPosition = 5;
    control.yDisplayPosition = 7;
    control.convertDisplayToPageCoordinates(10, 20, page, x, y);
    EXPECT_EQ(page, 0);
    // The display position is added: 10 + 5 = 15 across and 20 + 7 = 27 down.
    EXPECT_EQ(x, 15);
    EXPECT_EQ(y, 27);
}

} // namespace
