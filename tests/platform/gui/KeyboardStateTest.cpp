/*
 * Sends key and mouse events to real widgets and checks what KeyboardState reports of them: which
 * codes are held, which string a key event gives, and which modifiers count. The first fixture
 * presses keys on a shown widget and reads the result back by asking about each code in one table,
 * so a wrong extra key shows up as well as a missing one. The string tests go through a recorder
 * widget that wraps each event in a Forwarding object and notes the answers while that object
 * lives. The last tests check where modifiers come from: the innermost forwarded event, or the
 * application when none is being forwarded. In each test the state exists before the keys are
 * sent.
 */
#include "platform/gui/KeyboardState.h"
#include "support/TimeRoom.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace {
// The codes the key handlers test, written out apart from the code under test.
struct HeldCase {
    int code;
    Qt::Key key;
};
// GoogleTest finds this by argument lookup and uses it to name the parameter in its output;
// without it a case would be printed as raw bytes.
void PrintTo(const HeldCase& c, std::ostream* os) {
    *os << "code " << c.code;
}
// codesHeld() walks this table from top to bottom, so expected lists follow table order and not
// the order of pressing: 123 stands before 0x60 because Left comes before F5. A code entered twice
// would be reported twice and break the comparisons with a single code.
const HeldCase kHeldCases[] = {
    {123, Qt::Key_Left},  {124, Qt::Key_Right}, {125, Qt::Key_Down},  {126, Qt::Key_Up},
    {115, Qt::Key_Home},  {119, Qt::Key_End},   {116, Qt::Key_PageUp}, {121, Qt::Key_PageDown},
    {0x7A, Qt::Key_F1},   {0x78, Qt::Key_F2},   {0x63, Qt::Key_F3},    {0x76, Qt::Key_F4},
    {0x60, Qt::Key_F5},   {0x61, Qt::Key_F6},   {0x62, Qt::Key_F7},    {0x64, Qt::Key_F8},
    {0x65, Qt::Key_F9},   {0x6D, Qt::Key_F10},  {0x67, Qt::Key_F11},   {0x6F, Qt::Key_F12},
    {0x69, Qt::Key_F13},  {0x6B, Qt::Key_F14},  {0x71, Qt::Key_F15},   {0x6A, Qt::Key_F16},
    {0x47, Qt::Key_Clear}, {0x72, Qt::Key_Help},
};

// Keys go to a focusable widget of a shown window, as the user's do.
class KeyboardStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        target.setFocusPolicy(Qt::StrongFocus);
        target.resize(100, 40);
        target.show();
    }
    // Builds the event by hand because QTest::keyRelease cannot mark a release as a repeat.
    // sendEvent delivers it before returning, so the caller can check the state at once.
    void release(Qt::Key key, bool autoRepeat) {
        QKeyEvent event(QEvent::KeyRelease, key, Qt::NoModifier, QString(), autoRepeat);
        QApplication::sendEvent(&target, &event);
    }
    std::vector<int> codesHeld() const {
        std::vector<int> held;
        for (const HeldCase& c : kHeldCases) {
            if (state.asyncKeyDown(c.code))
                held.push_back(c.code);
        }
        return held;
    }

    QWidget target;
    // GoogleTest builds a new fixture for each test, so this state starts with no key held
    // whatever the test before it pressed.
    KeyboardState state;
};

// Adds the parameter through WithParamInterface because the fixture is already a Test;
// TestWithParam would bring in that base a second time.
class KeyboardStateCodes : public KeyboardStateTest, public ::testing::WithParamInterface<HeldCase> {};

TEST_P(KeyboardStateCodes, AKeyIsHeldFromItsPressToItsRelease) {
    const HeldCase c = GetParam();
    EXPECT_EQ(KeyboardState::qtKeyOf(c.code), int(c.key));
    // Empty beforehand, so the code found after the press can only come from that press.
    EXPECT_TRUE(codesHeld().empty());
    QTest::keyPress(&target, c.key);
    EXPECT_EQ(codesHeld(), std::vector<int>{c.code}) << "this key and no other";
    QTest::keyRelease(&target, c.key);
    EXPECT_TRUE(codesHeld().empty());
}
INSTANTIATE_TEST_SUITE_P(EveryCode, KeyboardStateCodes, ::testing::ValuesIn(kHeldCases));

TEST_F(KeyboardStateTest, KeysHeldTogetherAreReleasedOneByOneAndRepeatsKeepThemDown) {
    QTest::keyPress(&target, Qt::Key_Left);
    QTest::keyPress(&target, Qt::Key_F5, Qt::ShiftModifier);
    // Shift is down here too, but it has no entry in the table, so just the two codes are listed.
    EXPECT_EQ(codesHeld(), (std::vector<int>{123, 0x60}));
    // A held key repeats as a release and a press, both marked as repeats.
    release(Qt::Key_Left, true);
    // A repeat's release must not clear the key: a handler that polls while Left is held would
    // otherwise see it flicker up between repeats. The plain release that follows does clear it.
    EXPECT_TRUE(state.asyncKeyDown(KeyboardState::kLeftArrow));
    QTest::keyRelease(&target, Qt::Key_Left);
    EXPECT_EQ(codesHeld(), std::vector<int>{0x60});
    QTest::keyRelease(&target, Qt::Key_F5, Qt::ShiftModifier);
    EXPECT_TRUE(codesHeld().empty());
}

TEST_F(KeyboardStateTest, CodesOutsideTheTableAndKeysWithoutACodeAreNeverHeld) {
    QTest::keyPress(&target, Qt::Key_A);
    QTest::keyPress(&target, Qt::Key_F17);
    QTest::keyPress(&target, Qt::Key_Left);
    // The highest code in the table is 126, so 127 lies just past the end, while -1 and 1000 lie
    // well outside on either side. For such codes qtKeyOf answers 0, its value for no key.
    for (int code : {0, -1, 8, 127, 0x41, 0x7B + 4, 1000}) {
        EXPECT_FALSE(state.asyncKeyDown(code)) << code;
        EXPECT_EQ(KeyboardState::qtKeyOf(code), 0) << code;
    }
    // Three keys are down, but A and F17 have no code, so Left alone is reported.
    EXPECT_EQ(codesHeld(), std::vector<int>{123});
    QTest::keyRelease(&target, Qt::Key_Left);
}

TEST_F(KeyboardStateTest, LosingTheKeyboardToAnotherProgramForgetsTheKeysHeld) {
    QTest::keyPress(&target, Qt::Key_Down);
    QTest::keyPress(&target, Qt::Key_Help);
    // The state change is sent straight to the application object, which stands in for the user
    // switching programs while two keys are down.
    QApplicationStateChangeEvent inactive(Qt::ApplicationInactive);
    QApplication::sendEvent(qApp, &inactive);
    EXPECT_TRUE(codesHeld().empty()) << "their releases go to the other program";
    QTest::keyPress(&target, Qt::Key_Down);
    // Down counts again after a new press, with no release in between, and Help, which was not
    // pressed again, stays forgotten.
    EXPECT_EQ(codesHeld(), std::vector<int>{125});
    QTest::keyRelease(&target, Qt::Key_Down);
}

TEST_F(KeyboardStateTest, KeysAreSeenWhereverTheFocusIs) {
    QWidget other;
    other.setFocusPolicy(Qt::StrongFocus);
    other.show();
    QTest::keyPress(&target, Qt::Key_PageDown);
    // The state was given neither widget, so a release that arrives at a different widget from the
    // press must still clear the code.
    QTest::keyRelease(&other, Qt::Key_PageDown);
    EXPECT_TRUE(codesHeld().empty()) << "released over another widget";
    QTest::keyPress(&other, Qt::Key_End);
    EXPECT_EQ(codesHeld(), std::vector<int>{119});
    QTest::keyRelease(&other, Qt::Key_End);
}

TEST_F(KeyboardStateTest, TheProgramsWatcherIsOneObjectThatSeesEveryKey) {
    // Fetched before the key is pressed, so the shared object is there to see the press. The
    // fixture's own state watches the same keys beside it.
    KeyboardState& shared = KeyboardState::instance();
    EXPECT_EQ(&shared, &KeyboardState::instance());
    QTest::keyPress(&target, Qt::Key_Up);
    EXPECT_TRUE(shared.asyncKeyDown(KeyboardState::kUpArrow));
    // The shared object outlives this test, so the key has to come up again or later users of it
    // would find Up still held.
    QTest::keyRelease(&target, Qt::Key_Up);
    EXPECT_FALSE(shared.asyncKeyDown(KeyboardState::kUpArrow));
}

// Records, for each key press, its key string and the modifiers seen while it is forwarded.
class ForwardingRecorder : public QWidget {
public:
    ForwardingRecorder() { setFocusPolicy(Qt::StrongFocus); }
    struct Seen {
        // The event's Qt key, or 0 for a mouse click.
        int qtKey;
        QString key;
        bool shift;
        bool control;
        bool word;
    };
    std::vector<Seen> seen;
    // Not owned, and to be set before the first event arrives, because both handlers dereference
    // it without a check.
    const KeyboardState* state = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Has to be a named object: it lives until the handler returns, so the modifiers read in
        // the next statement come from this event. An unnamed temporary would be gone before they
        // are read.
        const KeyboardState::Forwarding forwarding(*event);
        seen.push_back({event->key(), KeyboardState::keyString(*event), state->shiftKey(), state->controlKey(),
                        state->wordModifier()});
    }
    void mousePressEvent(QMouseEvent* event) override {
        const KeyboardState::Forwarding forwarding(*event);
        seen.push_back({0, QStringLiteral("click"), state->shiftKey(), state->controlKey(), state->wordModifier()});
    }
};

struct StringCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits or underscores.
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    char16_t expected; // 0: the empty string
};
void PrintTo(const StringCase& c, std::ostream* os) {
    *os << c.name;
}
// Keys without text get the control characters a key filter and the deleting and caret keys
// classify; function, Clear and Help keys characters above 127 that are never typed text.
const StringCase kStringCases[] = {
    {"Backspace", Qt::Key_Backspace, Qt::NoModifier, 8},
    {"CtrlBackspace", Qt::Key_Backspace, Qt::ControlModifier, 8},
    {"Tab", Qt::Key_Tab, Qt::NoModifier, 9},
    {"ShiftTab", Qt::Key_Backtab, Qt::ShiftModifier, 9},
    {"Return", Qt::Key_Return, Qt::NoModifier, 13},
    {"KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier, 13},
    {"Escape", Qt::Key_Escape, Qt::NoModifier, 27},
    {"Delete", Qt::Key_Delete, Qt::NoModifier, 127},
    {"CtrlDelete", Qt::Key_Delete, Qt::ControlModifier, 127},
    {"Left", Qt::Key_Left, Qt::NoModifier, 28},
    {"ShiftCtrlLeft", Qt::Key_Left, Qt::ShiftModifier | Qt::ControlModifier, 28},
    {"Right", Qt::Key_Right, Qt::NoModifier, 29},
    {"Up", Qt::Key_Up, Qt::NoModifier, 30},
    {"Down", Qt::Key_Down, Qt::NoModifier, 31},
    {"Home", Qt::Key_Home, Qt::NoModifier, 1},
    {"End", Qt::Key_End, Qt::NoModifier, 4},
    {"PageUp", Qt::Key_PageUp, Qt::NoModifier, 11},
    {"PageDown", Qt::Key_PageDown, Qt::NoModifier, 12},
    {"F1", Qt::Key_F1, Qt::NoModifier, 0xF704},
    {"F5", Qt::Key_F5, Qt::NoModifier, 0xF708},
    {"ShiftF16", Qt::Key_F16, Qt::ShiftModifier, 0xF713},
    {"Clear", Qt::Key_Clear, Qt::KeypadModifier, 0xF739},
    {"Help", Qt::Key_Help, Qt::NoModifier, 0xF746},
    {"F17", Qt::Key_F17, Qt::NoModifier, 0},
    {"ShiftAlone", Qt::Key_Shift, Qt::ShiftModifier, 0},
    {"ControlAlone", Qt::Key_Control, Qt::ControlModifier, 0},
    {"Letter", Qt::Key_A, Qt::NoModifier, u'a'},
    {"Blank", Qt::Key_Space, Qt::NoModifier, u' '},
};

class KeyboardStateStrings : public ::testing::TestWithParam<StringCase> {};

TEST_P(KeyboardStateStrings, AKeyEventGivesTheHandlersKeyString) {
    const StringCase c = GetParam();
    KeyboardState state;
    ForwardingRecorder recorder;
    recorder.state = &state;
    recorder.show();
    // The modifiers are pressed first, as a user holds them: the key's own press is the last.
    QTest::keyClick(&recorder, c.key, c.modifiers);
    ASSERT_FALSE(recorder.seen.empty());
    // The modifier keys leave entries of their own: for ShiftCtrlLeft the presses of Shift and
    // Ctrl come first and Left is the last one.
    const ForwardingRecorder::Seen& seen = recorder.seen.back();
    ASSERT_EQ(seen.qtKey, int(c.key));
    // For Left, 28 gives a string of that one character. A 0 gives a null QString, which compares
    // equal to an empty one.
    const QString expected = c.expected ? QString(QChar(c.expected)) : QString();
    EXPECT_EQ(seen.key, expected) << seen.key.toStdString();
    EXPECT_EQ(seen.shift, c.modifiers.testFlag(Qt::ShiftModifier));
    EXPECT_EQ(seen.control, c.modifiers.testFlag(Qt::ControlModifier));
    EXPECT_EQ(seen.word, c.modifiers.testFlag(Qt::ControlModifier)) << "the word modifier is Ctrl";
}
INSTANTIATE_TEST_SUITE_P(EveryKind, KeyboardStateStrings, ::testing::ValuesIn(kStringCases),
                         [](const ::testing::TestParamInfo<StringCase>& caseInfo) { return caseInfo.param.name; });

// Text as the platform gives it, which the test driver does not shift: sent with its text.
TEST(KeyboardStateText, TypedTextPassesWholeSurrogatePairsAndCombiningMarksIncluded) {
    KeyboardState state;
    ForwardingRecorder recorder;
    recorder.state = &state;
    recorder.show();
    // Four UTF-8 bytes that become two UTF-16 units, so a key string cut to a single QChar would
    // fail the comparison. The combined text is two units as well, a letter and its mark.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString combined = QString::fromUtf8("e\xCC\x81");
    QTest::sendKeyEvent(QTest::Press, &recorder, Qt::Key_unknown, emoji, Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Press, &recorder, Qt::Key_E, combined, Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Press, &recorder, Qt::Key_A, QStringLiteral("A"), Qt::ShiftModifier);
    ASSERT_GE(recorder.seen.size(), 3u); // and the Shift key's own press
    // The first two texts are sent without modifiers, so they are entries 0 and 1. The press of
    // Shift comes before A, which is why A is read from the back.
    EXPECT_EQ(recorder.seen[0].key, emoji);
    EXPECT_EQ(recorder.seen[1].key, combined);
    EXPECT_EQ(recorder.seen.back().key, QStringLiteral("A"));
    EXPECT_TRUE(recorder.seen.back().shift);
}

TEST(KeyboardStateModifiers, ComeFromTheEventForwardedInnermostFirst) {
    KeyboardState state;
    // These events are never delivered to a widget; they count only while a Forwarding object made
    // from them is alive.
    const QKeyEvent controlKey(QEvent::KeyPress, Qt::Key_Left, Qt::ControlModifier);
    const QMouseEvent shiftClick(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                                 Qt::LeftButton, Qt::ShiftModifier);
    const QKeyEvent plainKey(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    {
        const KeyboardState::Forwarding key(controlKey);
        EXPECT_TRUE(state.controlKey());
        EXPECT_TRUE(state.wordModifier());
        EXPECT_FALSE(state.shiftKey());
        {
            const KeyboardState::Forwarding click(shiftClick);
            EXPECT_TRUE(state.shiftKey());
            EXPECT_FALSE(state.controlKey());
            {
                // The innermost event decides alone and nothing is merged: Ctrl from the outermost
                // and Shift from the middle one both read as up here. As each block ends, the
                // event around it counts again.
                const KeyboardState::Forwarding plain(plainKey);
                EXPECT_FALSE(state.shiftKey());
                EXPECT_FALSE(state.controlKey());
            }
            EXPECT_TRUE(state.shiftKey());
        }
        EXPECT_TRUE(state.controlKey());
        EXPECT_FALSE(state.shiftKey());
    }
    // With nothing forwarded the answer follows the real keyboard, which the test does not
    // control, so it is compared with a live query and not with false.
    EXPECT_EQ(state.controlKey(), QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier));
}

TEST(KeyboardStateModifiers, AMouseEventForwardedGivesItsModifiers) {
    KeyboardState state;
    ForwardingRecorder recorder;
    recorder.state = &state;
    recorder.show();
    QTest::mouseClick(&recorder, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier, QPoint(2, 2));
    // The click sends a press and a release, but the recorder overrides just the press handler, so
    // there is one entry.
    ASSERT_EQ(recorder.seen.size(), 1u);
    EXPECT_TRUE(recorder.seen[0].shift);
    EXPECT_TRUE(recorder.seen[0].control);
}

TEST(KeyboardStateModifiers, OutsideAForwardedEventTheApplicationsModifiersCount) {
    KeyboardState state;
    QWidget window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, TimeRoom::ms(5000)));
    QWindow* handle = window.windowHandle();
    ASSERT_NE(handle, nullptr);
    // Keys sent to the QWindow pass through Qt's window system layer, which updates the
    // application's modifiers; keys sent to a QWidget go directly to it and would leave them
    // unchanged.
    QTest::keyPress(handle, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_TRUE(state.shiftKey());
    EXPECT_FALSE(state.controlKey());
    QTest::keyPress(handle, Qt::Key_Control, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_TRUE(state.controlKey());
    EXPECT_TRUE(state.wordModifier());
    // Both keys are let go because the application's modifiers outlast this window and would carry
    // over into later tests.
    QTest::keyRelease(handle, Qt::Key_Control, Qt::ShiftModifier);
    QTest::keyRelease(handle, Qt::Key_Shift, Qt::NoModifier);
    EXPECT_FALSE(state.shiftKey());
    EXPECT_FALSE(state.controlKey());
}
} // namespace
