/*
 * Checks how arrow, Home, End and page keys move the caret, the selection and the scroll position
 * of a shown rich text control. Table rows give a text, a starting caret or selection and a list
 * of keys; one test body plays them in order and compares the printed result. Other tests hold
 * keys down and ask the key handlers directly, or scroll a document of 200 lines. Positions are
 * zero-based pairs of paragraph and offset, and an offset counts the gaps between characters, so
 * (0, 11) is the end of "hello world".
 */
#include "KeyboardFixture.h"

#include "platform/gui/KeyboardState.h"

#include <vector>

namespace {

class RichTextCaretKeys : public KeyboardFixture {};

struct Press {
    Qt::Key key;
    // The default lets a row write a plain key as {Qt::Key_Left}.
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kShiftCtrl = Qt::ShiftModifier | Qt::ControlModifier;

// The caret at (paragraph, offset), or a selection from (fromParagraph, fromOffset) to the
// caret when the from position is given.
struct NavigationCase {
    // Becomes part of the test's name, so it has to be unique in its table and made only of
    // characters GoogleTest accepts there, such as letters and digits.
    const char* name;
    QStringList paragraphs;
    // A negative paragraph means no selection, and the offset is then ignored. The start may lie
    // behind the caret: from (0, 4) to (0, 1) selects backward and leaves the caret at the front.
    qint64 fromParagraph, fromOffset;
    qint64 paragraph, offset;
    std::vector<Press> presses;
    const char* caret;
    const char* selection;
    // In the table "Right" goes with a caret at the selection's end, "Left" with a caret at its
    // start, and "None" with no selection.
    const char* anchor;
};

class RichTextNavigation : public RichTextCaretKeys, public ::testing::WithParamInterface<NavigationCase> {};

// Shift keeps the fixed end of the selection while the caret may cross it. With the fixed end at 8
// and the caret at 10, Shift+Ctrl+Left takes the caret to 6 and selects 6 to 8. With the fixed end
// at 10 and the caret at 8, the same key selects 6 to 10.
TEST_P(RichTextNavigation, MovesTheCaretAndSelection) {
    const NavigationCase& c = GetParam();
    openShown(c.paragraphs);
    if (c.fromParagraph >= 0)
        selectTowards(c.fromParagraph, c.fromOffset, c.paragraph, c.offset);
    else
        putCaret(c.paragraph, c.offset);
    // Each key is pressed and released before the next, so a row tests a sequence and not a chord.
    // Three Shift+Right from 2 reach 5, and one Shift+Left then goes back to 4, which leaves 2 to
    // 4 selected.
    for (const Press& press : c.presses)
        click(press.key, press.modifiers);
    EXPECT_EQ(caret().toStdString(), c.caret);
    // Shift+Ctrl+Home and Shift+Ctrl+End are the exception to the selection following the caret:
    // they extend the other end and leave the caret. From (0, 1), Shift+Ctrl+End selects to (2, 2)
    // with the caret still at (0, 1), so a later Shift+arrow moves the caret's end.
    EXPECT_EQ(selection().toStdString(), c.selection);
    EXPECT_EQ(anchor().toStdString(), c.anchor);
    // Navigation must not report a text change, whatever the row.
    EXPECT_EQ(count(QStringLiteral("TextChanged")), 0);
}

// The words span 0 to 5 and 6 to 11, so Ctrl+Right from 2 stops at 5 and Ctrl+Left from 8 at 6.
// Both texts must be defined before the table, which copies them while static objects are
// initialised in order.
const QStringList kHello{QStringLiteral("hello world")};
// The lengths 3, 5 and 2 differ so that the goal column shows: Up from (1, 4) can only reach (0,
// 3), yet Down then returns to (1, 4) and not to (1, 3).
const QStringList kThree{QStringLiteral("abc"), QStringLiteral("defgh"), QStringLiteral("ij")};

// Columns: name, text, selection start (-1: none), caret, keys, then the caret, selection and
// anchor afterwards.
// clang-format off
const NavigationCase kNavigationCases[] = {
    {"LeftMovesOnePosition", kHello, -1, 0, 0, 3, {{Qt::Key_Left}}, "(0, 2)", "none", "None"},
    {"LeftStopsAtTheStart", kHello, -1, 0, 0, 0, {{Qt::Key_Left}}, "(0, 0)", "none", "None"},
    {"RightCrossesAParagraphEnd", kThree, -1, 0, 0, 3, {{Qt::Key_Right}}, "(1, 0)", "none", "None"},
    {"LeftCollapsesASelectionToItsStart", kHello, 0, 1, 0, 4, {{Qt::Key_Left}}, "(0, 1)", "none", "None"},
    {"RightCollapsesASelectionToItsEnd", kHello, 0, 4, 0, 1, {{Qt::Key_Right}}, "(0, 4)", "none", "None"},
    {"CtrlLeftCollapsesASelectionOnly", kHello, 0, 1, 0, 8, {{Qt::Key_Left, kCtrl}}, "(0, 1)", "none",
     "None"},
    {"CtrlLeftGoesToTheWordsStart", kHello, -1, 0, 0, 8, {{Qt::Key_Left, kCtrl}}, "(0, 6)", "none", "None"},
    {"CtrlRightGoesToTheWordsEnd", kHello, -1, 0, 0, 2, {{Qt::Key_Right, kCtrl}}, "(0, 5)", "none", "None"},
    {"ShiftRightSelectsFromTheCaret", kHello, -1, 0, 0, 2, {{Qt::Key_Right, kShift}}, "(0, 3)",
     "(0, 2)-(0, 3)", "Right"},
    {"ShiftLeftSelectsBackward", kHello, -1, 0, 0, 2, {{Qt::Key_Left, kShift}}, "(0, 1)", "(0, 1)-(0, 2)",
     "Left"},
    {"ShiftArrowsMoveTheSameEnd", kHello, -1, 0, 0, 2,
     {{Qt::Key_Right, kShift}, {Qt::Key_Right, kShift}, {Qt::Key_Right, kShift}, {Qt::Key_Left, kShift}},
     "(0, 4)", "(0, 2)-(0, 4)", "Right"},
    {"ShiftArrowsCrossTheAnchor", kHello, -1, 0, 0, 2,
     {{Qt::Key_Right, kShift}, {Qt::Key_Left, kShift}, {Qt::Key_Left, kShift}},
     "(0, 1)", "(0, 1)-(0, 2)", "Left"},
    {"ShiftBackToTheAnchorSelectsNothing", kHello, -1, 0, 0, 2,
     {{Qt::Key_Right, kShift}, {Qt::Key_Left, kShift}}, "(0, 2)", "none", "None"},
    {"UpAndDownKeepTheGoalColumn", kThree, -1, 0, 1, 4, {{Qt::Key_Up}, {Qt::Key_Down}}, "(1, 4)", "none",
     "None"},
    {"UpOnAShortLineTakesItsEnd", kThree, -1, 0, 1, 4, {{Qt::Key_Up}}, "(0, 3)", "none", "None"},
    {"UpOnTheFirstLineGoesToTheStart", kThree, -1, 0, 0, 2, {{Qt::Key_Up}}, "(0, 0)", "none", "None"},
    {"DownOnTheLastLineGoesToTheEnd", kThree, -1, 0, 2, 1, {{Qt::Key_Down}}, "(2, 2)", "none", "None"},
    {"UpWithASelectionLeavesItsStart", kThree, 2, 0, 2, 1, {{Qt::Key_Up}}, "(0, 3)", "none", "None"},
    {"ShiftDownSelectsALine", kThree, -1, 0, 0, 2, {{Qt::Key_Down, kShift}}, "(1, 2)", "(0, 2)-(1, 2)",
     "Right"},
    {"CtrlUpGoesToTheParagraphsStartThenThePrevious", kThree, -1, 0, 1, 2,
     {{Qt::Key_Up, kCtrl}, {Qt::Key_Up, kCtrl}}, "(0, 0)", "none", "None"},
    {"CtrlDownGoesToTheParagraphsEndThenTheNext", kThree, -1, 0, 0, 1,
     {{Qt::Key_Down, kCtrl}, {Qt::Key_Down, kCtrl}}, "(1, 5)", "none", "None"},
    {"CtrlDownStaysAtTheLastEnd", kThree, -1, 0, 2, 2, {{Qt::Key_Down, kCtrl}}, "(2, 2)", "none", "None"},
    {"HomeGoesToTheLineStart", kHello, -1, 0, 0, 5, {{Qt::Key_Home}}, "(0, 0)", "none", "None"},
    {"EndGoesToTheLineEnd", kHello, -1, 0, 0, 5, {{Qt::Key_End}}, "(0, 11)", "none", "None"},
    {"HomeCollapsesASelection", kHello, 0, 2, 0, 5, {{Qt::Key_Home}}, "(0, 0)", "none", "None"},
    {"ShiftHomeSelectsToTheLineStart", kHello, -1, 0, 0, 5, {{Qt::Key_Home, kShift}}, "(0, 0)",
     "(0, 0)-(0, 5)", "Left"},
    {"ShiftEndSelectsToTheLineEnd", kHello, -1, 0, 0, 5, {{Qt::Key_End, kShift}}, "(0, 11)",
     "(0, 5)-(0, 11)", "Right"},
    {"CtrlHomeGoesToTheDocumentsStart", kThree, -1, 0, 2, 1, {{Qt::Key_Home, kCtrl}}, "(0, 0)", "none",
     "None"},
    {"CtrlEndGoesToTheDocumentsEnd", kThree, -1, 0, 0, 1, {{Qt::Key_End, kCtrl}}, "(2, 2)", "none", "None"},
    {"ShiftCtrlEndSelectsToTheEndAndLeavesTheCaret", kThree, -1, 0, 0, 1, {{Qt::Key_End, kShiftCtrl}},
     "(0, 1)", "(0, 1)-(2, 2)", "Left"},
    {"ShiftCtrlHomeSelectsFromTheStartToTheSelectionsEnd", kThree, 1, 1, 2, 1,
     {{Qt::Key_Home, kShiftCtrl}}, "(2, 1)", "(0, 0)-(2, 1)", "Right"},
    {"ShiftCtrlHomeThenShiftLeftMovesTheEnd", kThree, 1, 1, 1, 4,
     {{Qt::Key_Home, kShiftCtrl}, {Qt::Key_Left, kShift}}, "(1, 3)", "(0, 0)-(1, 3)", "Right"},
    {"ShiftCtrlRightSelectsAWord", kHello, -1, 0, 0, 0, {{Qt::Key_Right, kShiftCtrl}}, "(0, 5)",
     "(0, 0)-(0, 5)", "Right"},
    {"ShiftCtrlLeftInsideAWordSelectsToItsStart", kHello, 0, 8, 0, 10, {{Qt::Key_Left, kShiftCtrl}},
     "(0, 6)", "(0, 6)-(0, 8)", "Left"},
    {"ShiftCtrlRightInsideAWordSelectsToItsEnd", kHello, 0, 3, 0, 1, {{Qt::Key_Right, kShiftCtrl}},
     "(0, 5)", "(0, 3)-(0, 5)", "Right"},
    {"ShiftCtrlLeftFromTheSelectionsStartGrowsIt", kHello, 0, 10, 0, 8, {{Qt::Key_Left, kShiftCtrl}},
     "(0, 6)", "(0, 6)-(0, 10)", "Left"},
    {"ShiftCtrlRightFromTheSelectionsEndGrowsIt", kHello, 0, 1, 0, 3, {{Qt::Key_Right, kShiftCtrl}},
     "(0, 5)", "(0, 1)-(0, 5)", "Right"},
    {"ShiftCtrlDownSelectsToTheParagraphsEnd", kThree, -1, 0, 1, 2, {{Qt::Key_Down, kShiftCtrl}}, "(1, 5)",
     "(1, 2)-(1, 5)", "Right"},
    {"ShiftCtrlUpSelectsToTheParagraphsStart", kThree, -1, 0, 1, 2, {{Qt::Key_Up, kShiftCtrl}}, "(1, 0)",
     "(1, 0)-(1, 2)", "Left"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, RichTextNavigation, ::testing::ValuesIn(kNavigationCases),
                         [](const ::testing::TestParamInfo<NavigationCase>& param) {
                             return param.param.name;
                         });

TEST_F(RichTextCaretKeys, EveryArrowKeyClearsTheStyleBindingButHomeAndEndKeepIt) {
    openShown({QStringLiteral("abc")});
    for (const Qt::Key key :
         {Qt::Key_Home, Qt::Key_End, Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down}) {
        // At the paragraph's end the command makes a binding rather than bolding a word.
        putCaret(0, 3);
        control->changeBoldStyle();
        // Without this check a binding that was never made would pass for the four arrows.
        ASSERT_NE(binding(), nullptr);
        click(key);
        // The key decides, not whether the caret moves: Right and Down have nowhere to go from the
        // end of the only paragraph but still clear the binding, while Home moves and keeps it.
        const bool kept = key == Qt::Key_Home || key == Qt::Key_End;
        EXPECT_EQ(binding() != nullptr, kept) << key;
    }
}

TEST_F(RichTextCaretKeys, TwoArrowsHeldMoveByTheFirstInOrder) {
    openShown({QStringLiteral("hello world")});
    putCaret(0, 5);
    // Left moves from 5 to 4. When Right goes down with Left still held, the caret moves left
    // again, to 3, and the releases move nothing.
    QTest::keyPress(control, Qt::Key_Left);
    QTest::keyPress(control, Qt::Key_Right);
    EXPECT_TRUE(control->isArrowKeyPressed());
    QTest::keyRelease(control, Qt::Key_Right);
    QTest::keyRelease(control, Qt::Key_Left);
    EXPECT_FALSE(control->isArrowKeyPressed());
    EXPECT_EQ(caret(), QStringLiteral("(0, 3)"));
    // With no key held both handlers answer false, which means that they took nothing.
    EXPECT_FALSE(control->handleArrowKeys());
    EXPECT_FALSE(control->handlePageKeys(false));
}

TEST_F(RichTextCaretKeys, PageKeysWithoutAVerticalBarDoNothingAndAreStillTaken) {
    openShown({QStringLiteral("abc"), QStringLiteral("def")});
    putCaret(1, 1);
    for (const Qt::Key key : {Qt::Key_PageDown, Qt::Key_PageUp}) {
        // Press and release are sent apart because handlePageKeys is asked while the key is down.
        // It answers true even though there is no bar to scroll.
        QTest::keyPress(control, key);
        EXPECT_TRUE(control->handlePageKeys(false)) << key;
        QTest::keyRelease(control, key);
    }
    // Ctrl+Home and Ctrl+End still move the caret.
    click(Qt::Key_End, kCtrl);
    EXPECT_EQ(caret(), QStringLiteral("(1, 3)"));
    click(Qt::Key_Home, kCtrl);
    EXPECT_EQ(caret(), QStringLiteral("(0, 0)"));
}

class RichTextPageKeys : public RichTextCaretKeys {
protected:
    // Done in the constructor, so the scrollbars are provided before a test body opens its
    // document.
    RichTextPageKeys() { giveScrollbars(); }

    void openLong() {
        QStringList lines;
        for (int i = 0; i < 200; ++i)
            lines << QStringLiteral("line %1").arg(i);
        openShown(lines);
        // The update is forced before the bar is read. A maximum above 0 is then required, since
        // the paging tests need room to scroll.
        control->update(true, true);
        ASSERT_NE(control->getVScrollbar(), nullptr);
        ASSERT_GT(control->getVScrollbar()->Maximum(), 0);
    }
};

TEST_F(RichTextPageKeys, PageDownAndUpScrollByTheDisplaysHeightWithinTheBarAndLeaveTheCaret) {
    openLong();
    putCaret(3, 2);
    RXCScrollbar& bar = *control->getVScrollbar();
    const qint64 height = control->getDisplayPicture()->height();
    click(Qt::Key_PageDown);
    // One page is the height of the display picture, cut to the bar's maximum if the document is
    // shorter than that.
    EXPECT_EQ(bar.Value(), std::min<qint64>(height, bar.Maximum()));
    click(Qt::Key_PageUp);
    // The first PageUp undoes the PageDown; the second starts at the top and must stay at 0.
    click(Qt::Key_PageUp);
    EXPECT_EQ(bar.Value(), 0);
    // One short of the maximum, so a full page would overshoot and has to stop at the end.
    bar.setValue(bar.Maximum() - 1);
    click(Qt::Key_PageDown);
    EXPECT_EQ(bar.Value(), bar.Maximum());
    EXPECT_EQ(caret(), QStringLiteral("(3, 2)"));
    // Paging must not leave updates switched off behind it.
    EXPECT_FALSE(control->getInhibitUpdates());
}

TEST_F(RichTextPageKeys, CtrlEndScrollsToTheBarsMaximumAndCtrlHomeToTheTop) {
    openLong();
    RXCScrollbar& bar = *control->getVScrollbar();
    click(Qt::Key_End, kCtrl);
    EXPECT_EQ(caret(), QStringLiteral("(199, 8)"));
    EXPECT_EQ(bar.Value(), bar.Maximum());
    click(Qt::Key_Home, kCtrl);
    EXPECT_EQ(caret(), QStringLiteral("(0, 0)"));
    EXPECT_EQ(bar.Value(), 0);
}

struct AnchorCase {
    const char* name;
    // In the table 2 snaps to words and 3 to paragraphs, while 0 gives the position back
    // unchanged.
    int type;
    qint64 paragraph;
    qint64 offset;
    bool forward;
    const char* result;
};

class RichTextAnchorPosition : public RichTextCaretKeys, public ::testing::WithParamInterface<AnchorCase> {};

TEST_P(RichTextAnchorPosition, SnapsByWordsOrParagraphs) {
    const AnchorCase& c = GetParam();
    openShown({QStringLiteral("hello world"), QStringLiteral("ab")});
    // The result is optional: paragraph 5 does not exist in this document of two, so nothing is
    // found and "none" is printed.
    const auto found = control->findAnchorPosition(c.type, at(c.paragraph, c.offset), c.forward);
    const QString printed =
        found ? QStringLiteral("(%1, %2)").arg(found->paragraph).arg(found->offset) : QStringLiteral("none");
    EXPECT_EQ(printed, QLatin1String(c.result));
}

// Forward does not always mean a later position. From 7, inside "world", the result is 11, but
// from 6, directly behind the space, it is 5, the end of the word before.
const AnchorCase kAnchorCases[] = {
    {"WordForwardFromTheStart", 2, 0, 0, true, "(0, 5)"},
    {"WordForwardFromInsideAWord", 2, 0, 7, true, "(0, 11)"},
    {"WordForwardAfterADivider", 2, 0, 6, true, "(0, 5)"},
    {"WordBackwardFromTheFirstWord", 2, 0, 3, false, "(0, 0)"},
    {"WordBackwardFromTheSecondWord", 2, 0, 8, false, "(0, 6)"},
    {"ParagraphForward", 3, 0, 4, true, "(0, 11)"},
    {"ParagraphBackward", 3, 0, 4, false, "(0, 0)"},
    {"OtherTypeCopiesThePosition", 0, 1, 1, true, "(1, 1)"},
    {"MissingParagraph", 2, 5, 0, true, "none"},
};

INSTANTIATE_TEST_SUITE_P(Cases, RichTextAnchorPosition, ::testing::ValuesIn(kAnchorCases),
                         [](const ::testing::TestParamInfo<AnchorCase>& param) { return param.param.name; });

} // namespace
