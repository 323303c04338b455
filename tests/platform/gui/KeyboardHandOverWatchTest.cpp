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

// The windows of a chooser over Preferences over the main window, the chooser just closed, and
// another program's window.
constexpr quint64 kMain = 0x600006;
constexpr quint64 kPrefs = 0x600010;
constexpr quint64 kChooser = 0x600017;
constexpr quint64 kOtherProgram = 0x1200003;

// What the program asks, what the operator does and what the window manager reports.
enum class Step {
    AskPrefs,
    AskChooser,
    OperatorActs,
    ReportMain,
    ReportPrefs,
    ReportChooser,
    ReportNobody,
    ReportOther
};

std::string nameOf(Step step) {
    switch (step) {
    case Step::AskPrefs:
        return "AskPrefs";
    case Step::AskChooser:
        return "AskChooser";
    case Step::OperatorActs:
        return "OperatorActs";
    case Step::ReportMain:
        return "ReportMain";
    case Step::ReportPrefs:
        return "ReportPrefs";
    case Step::ReportChooser:
        return "ReportChooser";
    case Step::ReportNobody:
        return "ReportNobody";
    case Step::ReportOther:
        return "ReportOther";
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
// Preferences leaving the screen (a window manager hid it) while the window manager reports it.
std::vector<quint64> askedAgain(const std::vector<Step>& steps, bool prefsOffScreen = false) {
    const QMap<quint64, Holder> holders{{kMain, Holder::ProgramWindow},
                                        {kPrefs, prefsOffScreen ? Holder::GoneWindow : Holder::ProgramWindow},
                                        {kChooser, Holder::GoneWindow},
                                        {kOtherProgram, Holder::OtherProgram}};
    KeyboardHandOverWatch watch([&holders](quint64 window) { return holders.value(window, Holder::Nobody); });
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
        case Step::OperatorActs:
            watch.operatorActed();
            break;
        case Step::ReportMain:
            note(watch.reported(kMain));
            break;
        case Step::ReportPrefs:
            note(watch.reported(kPrefs));
            break;
        case Step::ReportChooser:
            note(watch.reported(kChooser));
            break;
        case Step::ReportNobody:
            note(watch.reported(0));
            break;
        case Step::ReportOther:
            note(watch.reported(kOtherProgram));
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
// reporting on the way the chooser (gone) and nobody, before or after the program's request for
// Preferences reaches it, and refuses that request as older than its own move: once it has
// settled on the main window, Preferences has been asked for once more, exactly once.
TEST(KeyboardHandOverWatch, AsksOnceMoreWhenTheWindowManagerSettlesOnAnotherWindowOfTheProgram) {
    for (const std::vector<Step>& order :
         everyOrder({Step::AskPrefs, Step::ReportChooser, Step::ReportNobody, Step::ReportMain},
                    {Step::ReportMain})) {
        EXPECT_EQ(askedAgain(order), std::vector<quint64>{kPrefs}) << nameOf(order);
    }
}

// The request honoured, whatever the window manager reported around it: nothing more is asked,
// nor when it later moves the keyboard to the main window (the operator's click on its title
// bar, which the program never sees).
TEST(KeyboardHandOverWatch, AsksNothingMoreOnceTheWindowAskedForIsReported) {
    for (const std::vector<Step>& order :
         everyOrder({Step::AskPrefs, Step::ReportChooser, Step::ReportNobody, Step::ReportPrefs},
                    {Step::ReportPrefs, Step::ReportMain})) {
        EXPECT_EQ(askedAgain(order), std::vector<quint64>{}) << nameOf(order);
    }
}

// The operator's act between the request and the window manager's choice is the operator's
// decision; before both it is the act that closed the window, after both it comes too late to
// matter.
TEST(KeyboardHandOverWatch, LeavesTheKeyboardWhereTheOperatorActedBetweenTheRequestAndTheChoice) {
    for (const std::vector<Step>& order :
         everyOrder({Step::AskPrefs, Step::ReportMain, Step::OperatorActs}, {})) {
        const auto at = [&order](Step step) {
            return std::find(order.begin(), order.end(), step) - order.begin();
        };
        const auto first = std::min(at(Step::AskPrefs), at(Step::ReportMain));
        const auto last = std::max(at(Step::AskPrefs), at(Step::ReportMain));
        const bool between = at(Step::OperatorActs) > first && at(Step::OperatorActs) < last;
        EXPECT_EQ(askedAgain(order), between ? std::vector<quint64>{} : std::vector<quint64>{kPrefs})
            << nameOf(order);
    }
}

struct Sequence {
    const char* name;
    std::vector<Step> steps;
    std::vector<quint64> again;
    bool prefsOffScreen = false;
};

void PrintTo(const Sequence& s, std::ostream* out) {
    *out << s.name;
}

class KeyboardHandOverWatchSequences : public ::testing::TestWithParam<Sequence> {};

TEST_P(KeyboardHandOverWatchSequences, AskOnceMoreOnlyForTheWindowManagersOwnChoiceWithinTheProgram) {
    EXPECT_EQ(askedAgain(GetParam().steps, GetParam().prefsOffScreen), GetParam().again);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyboardHandOverWatchSequences,
    ::testing::Values(
        // The keyboard went to another program: it stays there, whatever is reported next.
        Sequence{"AnotherProgramTookTheKeyboard", {Step::AskPrefs, Step::ReportOther, Step::ReportMain}, {}},
        Sequence{"AnotherProgramHadItWhenAsked", {Step::ReportOther, Step::AskPrefs, Step::ReportMain}, {}},
        // A refused request asked once more is not asked again.
        Sequence{"AskedOnceMoreAtMost",
                 {Step::AskPrefs, Step::ReportMain, Step::ReportMain, Step::ReportMain},
                 {kPrefs}},
        // A new request replaces the one watched: the chooser's box closed, then the chooser.
        Sequence{"TheLatestRequestCounts",
                 {Step::AskChooser, Step::AskPrefs, Step::ReportChooser, Step::ReportMain},
                 {kPrefs}},
        // Each request is watched on its own: the operator clicks the main window, and the
        // program asks for Preferences again.
        Sequence{"EachRequestOnce",
                 {Step::AskPrefs, Step::ReportMain, Step::ReportPrefs, Step::OperatorActs, Step::ReportMain,
                  Step::AskPrefs, Step::ReportMain},
                 {kPrefs, kPrefs}},
        // The choice the operator acted on is no answer to the request: the next one is.
        Sequence{"AChoiceFromBeforeTheOperatorsAct",
                 {Step::ReportMain, Step::OperatorActs, Step::AskPrefs, Step::ReportPrefs},
                 {}},
        Sequence{"AChoiceFromBeforeTheOperatorsActThenTheWindowManagersOwn",
                 {Step::ReportMain, Step::OperatorActs, Step::AskPrefs, Step::ReportMain},
                 {kPrefs}},
        // A window asked for that has the keyboard already: no report comes, and none is waited
        // for.
        Sequence{
            "AlreadyThere", {Step::ReportPrefs, Step::OperatorActs, Step::AskPrefs, Step::ReportMain}, {}},
        // The window asked for is reported, though the program last heard of it leaving the
        // screen: it is there.
        Sequence{"ReportedWhileThoughtAway", {Step::AskPrefs, Step::ReportPrefs, Step::ReportMain}, {}, true},
        Sequence{"ReportedWhileThoughtAwayBeforeTheRequest",
                 {Step::ReportPrefs, Step::AskPrefs, Step::ReportMain},
                 {},
                 true}),
    [](const ::testing::TestParamInfo<Sequence>& param) { return std::string(param.param.name); });
} // namespace
