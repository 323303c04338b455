/*
 * Checks how Alert, MessageBox and MsgBoxWithTimout turn their arguments into dialog requests, and
 * how Alert turns the dialog's answer into a number. Each test creates a RecordingDialogService,
 * which is not passed to the calls and so has to exist before them. Afterwards the test reads the
 * recorded requests from asked or selfClosing.
 */
#include "core/modGlobals_dialogs.h"

#include "support/RecordingDialogService.h"

#include <QObject>

#include <gtest/gtest.h>

namespace {

using Icon = DialogService::Icon;

TEST(Alert, ChoosesTheIconFromTheType) {
    // Types 0 to 4 each have an icon of their own, while 5 and -1 lie just outside that range on
    // either side and give the default icon.
    const struct {
        int type;
        Icon icon;
    } cases[] = {{0, Icon::Stop},     {1, Icon::Note},    {2, Icon::Caution}, {3, Icon::None},
                 {4, Icon::Question}, {5, Icon::Default}, {-1, Icon::Default}};
    RecordingDialogService dialogs;
    for (const auto& c : cases)
        modGlobals::Alert(c.type, QStringLiteral("m"), QStringLiteral("e"), QStringLiteral("OK"), {}, {});
    // The loop below reads by index and pairs request i with case i, so it must not run when the
    // counts differ.
    ASSERT_EQ(dialogs.asked.size(), static_cast<qsizetype>(std::size(cases)));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(dialogs.asked.at(static_cast<qsizetype>(i)).icon, cases[i].icon) << cases[i].type;
}

TEST(Alert, PassesTheCallersTextsAndParentUnchanged) {
    RecordingDialogService dialogs;
    QObject window;
    modGlobals::Alert(modGlobals::AlertTypes::Caution, QStringLiteral("Clear the log?"),
                      QStringLiteral("This is an undoable action."), QString(), QStringLiteral("Clear Log"),
                      QString(), &window);
    // Stops the test here if nothing was recorded, because first() needs a list that is not empty.
    ASSERT_EQ(dialogs.asked.size(), 1);
    const DialogService::Message& m = dialogs.asked.first();
    EXPECT_EQ(m.message, QStringLiteral("Clear the log?"));
    EXPECT_EQ(m.explanation, QStringLiteral("This is an undoable action."));
    EXPECT_EQ(m.actionCaption, QString()); // an empty action caption stays empty
    EXPECT_EQ(m.cancelCaption, QStringLiteral("Clear Log"));
    EXPECT_EQ(m.alternateCaption, QString());
    EXPECT_EQ(m.parent, &window);
}

TEST(Alert, GivesTheButtonOrNothing) {
    // The results number the buttons: 1 for action, 2 for cancel, 3 for alternate, and 0 when none
    // of them was chosen.
    const struct {
        int answer;
        int result;
    } cases[] = {{DialogService::kAction, 1},
                 {DialogService::kCancel, 2},
                 {DialogService::kAlternate, 3},
                 {DialogService::kNoButton, 0},
                 // Whatever else a dialog ends with matches none of the three buttons.
                 {4, 0},
                 {-1, 0}};
    RecordingDialogService dialogs;
    for (const auto& c : cases) {
        // Queued before the call, because Alert takes the answer and returns its number within
        // that same call.
        dialogs.queueAnswer(c.answer);
        EXPECT_EQ(modGlobals::Alert(modGlobals::AlertTypes::Question, QStringLiteral("m"), QString(),
                                    QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Maybe")),
                  c.result)
            << c.answer;
    }
}

TEST(MessageBox, IsANoteWithOneOkButtonThatIgnoresItsParent) {
    RecordingDialogService dialogs;
    // A real parent is passed in, so that the null parent expected below shows it was dropped and
    // not merely absent.
    QObject window;
    modGlobals::MessageBox(QStringLiteral("Error Opening User Guide"), QStringLiteral("Could not find it."),
                           &window);
    ASSERT_EQ(dialogs.asked.size(), 1);
    const DialogService::Message& m = dialogs.asked.first();
    EXPECT_EQ(m.icon, Icon::Note);
    EXPECT_EQ(m.message, QStringLiteral("Error Opening User Guide"));
    EXPECT_EQ(m.explanation, QStringLiteral("Could not find it."));
    EXPECT_EQ(m.actionCaption, QStringLiteral("OK"));
    EXPECT_TRUE(m.cancelCaption.isEmpty());
    EXPECT_TRUE(m.alternateCaption.isEmpty());
    EXPECT_EQ(m.parent, nullptr); // always application-modal
}

TEST(MsgBoxWithTimout, OpensOneSelfClosingWindowPerCall) {
    RecordingDialogService dialogs;
    modGlobals::MsgBoxWithTimout(QStringLiteral("TCP tunnel"), QStringLiteral("Connection lost"), 60);
    // Different texts and times show that the second call adds a window of its own and leaves the
    // first one's data as it was.
    modGlobals::MsgBoxWithTimout(QStringLiteral("Mail"), QStringLiteral("Socket error"), 90);
    ASSERT_EQ(dialogs.selfClosing.size(), 2);
    EXPECT_EQ(dialogs.selfClosing.at(0).header, QStringLiteral("TCP tunnel"));
    EXPECT_EQ(dialogs.selfClosing.at(0).message, QStringLiteral("Connection lost"));
    EXPECT_EQ(dialogs.selfClosing.at(0).seconds, 60);
    EXPECT_EQ(dialogs.selfClosing.at(1).seconds, 90);
    // Self-closing windows must not be recorded among the dialogs that wait for an answer.
    EXPECT_TRUE(dialogs.asked.isEmpty());
}

} // namespace
