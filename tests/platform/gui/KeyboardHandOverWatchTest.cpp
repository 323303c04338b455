#include "platform/gui/KeyboardHandOverWatch.h"

#include <QMap>

#include <algorithm>
#include <array>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {
using Holder = KeyboardHandOverWatch::Holder;

// The windows of a chooser over Preferences over the main window, the chooser just closed, a box
// over the main window, and another program's window.
constexpr quint64 kMain = 0x600006;
constexpr quint64 kPrefs = 0x600010;
constexpr quint64 kChooser = 0x600017;
constexpr quint64 kBox = 0x600020;
constexpr quint64 kOtherProgram = 0x1200003;

// What the program asks, what the operator does and where the focus goes.
enum class Step {
    AskPrefs,
    AskChooser,
    AskBox,
    OperatorActs,
    FocusMain,
    FocusPrefs,
    FocusChooser,
    FocusBox,
    FocusNobody,
    FocusOther,
    CameBack
};

std::string nameOf(Step step) {
    switch (step) {
    case Step::AskPrefs:
        return "AskPrefs";
    case Step::AskChooser:
        return "AskChooser";
    case Step::AskBox:
        return "AskBox";
    case Step::OperatorActs:
        return "OperatorActs";
    case Step::FocusMain:
        return "FocusMain";
    case Step::FocusPrefs:
        return "FocusPrefs";
    case Step::FocusChooser:
        return "FocusChooser";
    case Step::FocusBox:
        return "FocusBox";
    case Step::FocusNobody:
        return "FocusNobody";
    case Step::FocusOther:
        return "FocusOther";
    case Step::CameBack:
        return "CameBack";
    }
    return {};
}

std::string nameOf(const std::vector<Step>& steps) {
    std::string name;
    for (Step step : steps)
        name += (name.empty() ? "" : ", ") + nameOf(step);
    return name;
}

// The windows asked for once more, in order, as the steps are replayed. The operator has just
// pressed the key that closed the chooser. With `prefsOffScreen`, the program has heard of
// Preferences leaving the screen (a window manager hid it) while the focus goes to it. With
// `boxOverMain`, the box keeps the main window from input, and is the window in front; without it,
// Preferences is.
std::vector<quint64> askedAgain(const std::vector<Step>& steps, bool prefsOffScreen = false,
                                bool boxOverMain = false) {
    const QMap<quint64, Holder> holders{{kMain, boxOverMain ? Holder::BlockedWindow : Holder::ProgramWindow},
                                        {kPrefs, prefsOffScreen ? Holder::GoneWindow : Holder::ProgramWindow},
                                        {kChooser, Holder::GoneWindow},
                                        {kBox, boxOverMain ? Holder::ProgramWindow : Holder::GoneWindow},
                                        {kOtherProgram, Holder::OtherProgram}};
    KeyboardHandOverWatch watch([&holders](quint64 window) { return holders.value(window, Holder::Nobody); },
                                [boxOverMain](quint64 window) {
                                    if (window == 0)
                                        return boxOverMain ? kBox : kPrefs;
                                    return boxOverMain && window == kMain ? kBox : quint64(0);
                                });
    watch.operatorActed();
    std::vector<quint64> again;
    const auto note = [&again](quint64 window) {
        if (window)
            again.push_back(window);
    };
    for (Step step : steps) {
        switch (step) {
        case Step::AskPrefs:
            note(watch.asked(kPrefs));
            break;
        case Step::AskChooser:
            note(watch.asked(kChooser));
            break;
        case Step::AskBox:
            note(watch.asked(kBox));
            break;
        case Step::OperatorActs:
            watch.operatorActed();
            break;
        case Step::FocusMain:
            note(watch.focusMoved(kMain));
            break;
        case Step::FocusPrefs:
            note(watch.focusMoved(kPrefs));
            break;
        case Step::FocusChooser:
            note(watch.focusMoved(kChooser));
            break;
        case Step::FocusBox:
            note(watch.focusMoved(kBox));
            break;
        case Step::FocusNobody:
            note(watch.focusMoved(0));
            break;
        case Step::FocusOther:
            note(watch.focusMoved(kOtherProgram));
            break;
        case Step::CameBack:
            note(watch.cameBack());
            break;
        }
    }
    return again;
}

// Every order of `steps`, each followed by `then`.
std::vector<std::vector<Step>> everyOrder(std::vector<Step> steps, const std::vector<Step>& then) {
    std::vector<std::vector<Step>> orders;
    std::sort(steps.begin(), steps.end());
    do {
        std::vector<Step> order = steps;
        order.insert(order.end(), then.begin(), then.end());
        orders.push_back(order);
    } while (std::next_permutation(steps.begin(), steps.end()));
    return orders;
}

// The window manager passes the keyboard from the closed chooser to the main window by itself,
// by way of the chooser (gone) and nobody, before or after the program's request for
// Preferences reaches it, and refuses that request as older than its own move: once it has
// settled on the main window, Preferences has been asked for once more, exactly once.
TEST(KeyboardHandOverWatch, AsksOnceMoreWhenTheWindowManagerSettlesOnAnotherWindowOfTheProgram) {
    for (const std::vector<Step>& order : everyOrder(
             {Step::AskPrefs, Step::FocusChooser, Step::FocusNobody, Step::FocusMain}, {Step::FocusMain})) {
        EXPECT_EQ(askedAgain(order), std::vector<quint64>{kPrefs}) << nameOf(order);
    }
}

// The request honoured, wherever the focus went around it: nothing more is asked, nor when the
// window manager later moves the keyboard to the main window (the operator's click on its title
// bar, which the program never sees).
TEST(KeyboardHandOverWatch, AsksNothingMoreOnceTheWindowAskedForHasTheFocus) {
    for (const std::vector<Step>& order :
         everyOrder({Step::AskPrefs, Step::FocusChooser, Step::FocusNobody, Step::FocusPrefs},
                    {Step::FocusPrefs, Step::FocusMain})) {
        EXPECT_EQ(askedAgain(order), std::vector<quint64>{}) << nameOf(order);
    }
}

// The operator's act between the request and the window manager's choice is the operator's
// decision; before both it is the act that closed the window, after both it comes too late to
// matter.
TEST(KeyboardHandOverWatch, LeavesTheKeyboardWhereTheOperatorActedBetweenTheRequestAndTheChoice) {
    for (const std::vector<Step>& order :
         everyOrder({Step::AskPrefs, Step::FocusMain, Step::OperatorActs}, {})) {
        const auto at = [&order](Step step) {
            return std::find(order.begin(), order.end(), step) - order.begin();
        };
        const auto first = std::min(at(Step::AskPrefs), at(Step::FocusMain));
        const auto last = std::max(at(Step::AskPrefs), at(Step::FocusMain));
        const bool between = at(Step::OperatorActs) > first && at(Step::OperatorActs) < last;
        EXPECT_EQ(askedAgain(order), between ? std::vector<quint64>{} : std::vector<quint64>{kPrefs})
            << nameOf(order);
    }
}

// The operator clicks the main window while a box keeps it from input. The window manager gives
// the main window the keyboard and refuses the request Qt makes for the box by itself (KWin finds
// it older than the click), or the program asks for the box as it learns of the click: whatever
// the order of the click, the move and the program's request, the box is asked for once more,
// exactly once, and nothing more once it has the focus.
TEST(KeyboardHandOverWatch, AClickOnAWindowABoxBlocksAsksForTheBoxOnce) {
    for (const std::vector<Step>& order :
         everyOrder({Step::AskBox, Step::OperatorActs, Step::FocusMain}, {Step::FocusBox})) {
        EXPECT_EQ(askedAgain(order, false, true), std::vector<quint64>{kBox}) << nameOf(order);
    }
}

// A window manager puts the box back (and the main window with it) and leaves the focus on no
// window: whichever it reports first, the box in front is asked for, once; once it has the focus,
// nothing more.
TEST(KeyboardHandOverWatch, AWindowPutBackWithTheFocusOnNoWindowHandsItToTheWindowInFront) {
    for (const std::vector<Step>& order :
         everyOrder({Step::CameBack, Step::CameBack, Step::FocusNobody}, {Step::FocusBox})) {
        EXPECT_EQ(askedAgain(order, false, true), std::vector<quint64>{kBox}) << nameOf(order);
    }
    // The focus dropped before the operator's act, or the windows came back before it: the operator
    // chose from there.
    for (const std::vector<Step>& order :
         everyOrder({Step::CameBack, Step::FocusNobody, Step::OperatorActs}, {})) {
        const bool actedFirst = order.front() == Step::OperatorActs;
        const bool actedLast = order.back() == Step::OperatorActs;
        EXPECT_EQ(askedAgain(order, false, true),
                  actedFirst || actedLast ? std::vector<quint64>{kBox} : std::vector<quint64>{})
            << nameOf(order);
    }
}

struct Sequence {
    const char* name;
    std::vector<Step> steps;
    std::vector<quint64> again;
    bool prefsOffScreen = false;
    bool boxOverMain = false;
};

void PrintTo(const Sequence& s, std::ostream* out) {
    *out << s.name;
}

class KeyboardHandOverWatchSequences : public ::testing::TestWithParam<Sequence> {};

TEST_P(KeyboardHandOverWatchSequences, AskOnceMoreOnlyForTheWindowManagersOwnChoiceWithinTheProgram) {
    EXPECT_EQ(askedAgain(GetParam().steps, GetParam().prefsOffScreen, GetParam().boxOverMain),
              GetParam().again);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyboardHandOverWatchSequences,
    ::testing::Values(
        // The keyboard went to another program: it stays there, wherever the focus goes next.
        Sequence{"AnotherProgramTookTheKeyboard", {Step::AskPrefs, Step::FocusOther, Step::FocusMain}, {}},
        Sequence{"AnotherProgramHadItWhenAsked", {Step::FocusOther, Step::AskPrefs, Step::FocusMain}, {}},
        // A refused request asked once more is not asked again.
        Sequence{"AskedOnceMoreAtMost",
                 {Step::AskPrefs, Step::FocusMain, Step::FocusMain, Step::FocusMain},
                 {kPrefs}},
        // A new request replaces the one watched: the chooser's box closed, then the chooser.
        Sequence{"TheLatestRequestCounts",
                 {Step::AskChooser, Step::AskPrefs, Step::FocusChooser, Step::FocusMain},
                 {kPrefs}},
        // Each request is watched on its own: the operator clicks the main window, and the
        // program asks for Preferences again.
        Sequence{"EachRequestOnce",
                 {Step::AskPrefs, Step::FocusMain, Step::FocusPrefs, Step::OperatorActs, Step::FocusMain,
                  Step::AskPrefs, Step::FocusMain},
                 {kPrefs, kPrefs}},
        // The choice the operator acted on is no answer to the request: the next one is.
        Sequence{"AChoiceFromBeforeTheOperatorsAct",
                 {Step::FocusMain, Step::OperatorActs, Step::AskPrefs, Step::FocusPrefs},
                 {}},
        Sequence{"AChoiceFromBeforeTheOperatorsActThenTheWindowManagersOwn",
                 {Step::FocusMain, Step::OperatorActs, Step::AskPrefs, Step::FocusMain},
                 {kPrefs}},
        // A window asked for that has the keyboard already: the focus does not move, and no
        // move is waited for.
        Sequence{"AlreadyThere", {Step::FocusPrefs, Step::OperatorActs, Step::AskPrefs, Step::FocusMain}, {}},
        // The focus goes to the window asked for, though the program last heard of it leaving the
        // screen: it is there.
        Sequence{"FocusedWhileThoughtAway", {Step::AskPrefs, Step::FocusPrefs, Step::FocusMain}, {}, true},
        Sequence{"FocusedWhileThoughtAwayBeforeTheRequest",
                 {Step::FocusPrefs, Step::AskPrefs, Step::FocusMain},
                 {},
                 true},
        // Each click on the blocked main window asks for the box again: the keys would go nowhere.
        Sequence{"EachClickOnTheBlockedWindow",
                 {Step::OperatorActs, Step::FocusMain, Step::FocusBox, Step::OperatorActs, Step::FocusMain},
                 {kBox, kBox},
                 false,
                 true},
        // The focus on no window with no window come back (the operator's own click on the desktop,
        // say), or after the keyboard went to another program: it stays there.
        Sequence{"NoWindowWithoutAWindowBack", {Step::FocusPrefs, Step::FocusNobody}, {}},
        Sequence{"NoWindowAfterAnotherProgram", {Step::CameBack, Step::FocusOther, Step::FocusNobody}, {}},
        // Each window back answers one drop: a window manager that drops the focus again after the
        // next window came back has it handed on again.
        Sequence{"EachWindowBackOnce",
                 {Step::CameBack, Step::FocusNobody, Step::FocusPrefs, Step::FocusNobody, Step::CameBack},
                 {kPrefs, kPrefs}},
        // The window manager's own move to the blocked main window, as a window closes: the box.
        Sequence{"TheWindowManagersMoveToTheBlockedWindow",
                 {Step::AskPrefs, Step::FocusChooser, Step::FocusMain},
                 {kBox},
                 false,
                 true}),
    [](const ::testing::TestParamInfo<Sequence>& param) { return std::string(param.param.name); });
} // namespace
