// The serial custom-output editor on its own: the seven texts, the changed flag and the
// question asked before unsaved edits are closed away.
#include "ConnectionDialogsFixture.h"

#include "app/controls/ccOKCancel.h"
#include "app/shell/MenuBar1.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"
#include "ui/dialogs/ProgramConnectionDialogs.h"
#include "ui/dialogs/winSerialTransitionSetup.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWindow>

namespace {
// The order here must match kDefaults and the editor's fields(), because shown() and stored() are
// compared with those lists position by position.
const QStringList kKeys = {PreferenceKeys::CustomSerialAlarm,   PreferenceKeys::CustomSerialAlarmExit,
                           PreferenceKeys::CustomSerialWarning, PreferenceKeys::CustomSerialWarningExit,
                           PreferenceKeys::CustomSerialCaution, PreferenceKeys::CustomSerialCautionExit,
                           PreferenceKeys::CustomSerialFail};
const QStringList kDefaults = {QStringLiteral("TA"),  QStringLiteral("TAE"), QStringLiteral("TW"),
                               QStringLiteral("TWE"), QStringLiteral("TC"),  QStringLiteral("TCE"),
                               QStringLiteral("TF")};
// Index of the caution text in both lists: alarm 0, alarm exit 1, warning 2, warning exit 3,
// caution 4.
constexpr int kCautionRow = 4;

// Opens the editor, types into it as a user would and compares fields with preferences. The
// helpers work on the window last put in editor, so a test calls open() or sets editor before
// using them.
class SerialTransitionSetupTest : public ConnectionDialogsFixture {
protected:
    // Deleting skips the question that closing an edited window would ask, for which no answer is
    // queued here. It comes before the base TearDown, so the window does not outlive the fixture's
    // set-up.
    void TearDown() override {
        // Whatever a test left open goes without a question.
        if (winSerialTransitionSetup* open = winSerialTransitionSetup::openInstance())
            delete open;
        QApplication::processEvents();
        ConnectionDialogsFixture::TearDown();
    }

    // Returns the window that is already open, or a new one after the last was closed. A reference
    // from an earlier call must not be used once its window has closed; call open() again.
    winSerialTransitionSetup& open() {
        editor = winSerialTransitionSetup::instance();
        return *editor;
    }
    // Takes the texts in the order of fields(), which is what makes them comparable with
    // kDefaults.
    QStringList shown() const {
        QStringList texts;
        for (const QLineEdit* field : editor->fields())
            texts << field->text();
        return texts;
    }
    // A key that was never written shows up as "<absent>", which tells it apart from a text that
    // was stored.
    QStringList stored() const {
        QStringList texts;
        for (const QString& key : kKeys)
            texts << storedString(key);
        return texts;
    }
    // Replaces a field's text as a user would: select all, type (any letters, one key each).
    static void type(QLineEdit* field, const QString& text) {
        // With everything selected, the first key replaces the old text. An empty text sends no
        // letters, so Delete has to clear the selection instead.
        field->selectAll();
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Delete);
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(field, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(field, &release);
        }
    }
    // The window manager's close box.
    void closeBox() {
        // Closing the native window handle takes the route of the window system, through the close
        // event, where the question is asked. Events are then run so that the closing is finished
        // before a test looks.
        editor->windowHandle()->close();
        QApplication::processEvents();
    }
    // Both conditions are needed: the window still exists, and it is the one the class regards as
    // open.
    bool isOpen() const { return !editor.isNull() && winSerialTransitionSetup::openInstance() == editor; }

    // Becomes null by itself when the window is destroyed, so isOpen() can be called after a close
    // without touching a dead object.
    QPointer<winSerialTransitionSetup> editor;
};

TEST_F(SerialTransitionSetupTest, FreshPreferencesShowTheDefaultsAndOKStoresAllSevenTexts) {
    winSerialTransitionSetup& w = open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Custom Serial Mode Change Setup"));
    EXPECT_EQ(w.GroupBox1->title(), QStringLiteral("Mode Changes"));
    EXPECT_EQ(w.StaticText9->text(), QStringLiteral("Failure"));
    EXPECT_EQ(shown(), kDefaults);
    EXPECT_FALSE(w.ContentsChanged());
    // Only reading the defaults stores nothing.
    EXPECT_EQ(storedString(PreferenceKeys::CustomSerialAlarm), QStringLiteral("<absent>"));

    // Just one of the seven fields is edited. The comparison below still expects seven stored
    // texts, so OK must write the six untouched defaults as well.
    type(w.txtCaution, QStringLiteral("XC"));
    EXPECT_TRUE(w.ContentsChanged());
    QTest::mouseClick(w.ccTakeTimes->pbLeft(), Qt::LeftButton);
    QApplication::processEvents();

    QStringList expected = kDefaults;
    expected[kCautionRow] = QStringLiteral("XC");
    EXPECT_EQ(stored(), expected);
    EXPECT_FALSE(isOpen());
    EXPECT_TRUE(dialogs.asked.isEmpty());
}

TEST_F(SerialTransitionSetupTest, StoredTextsAreLoadedWithoutMarkingTheWindowChanged) {
    // Gives s0 to s6, one per key. The last is then replaced by the integer 7, so that field falls
    // back to "TF" while the other six show what was stored.
    for (int i = 0; i < kKeys.size(); ++i)
        Preferences::setStringValue(kKeys[i], QStringLiteral("s%1").arg(i));
    // A value of another type reads as the default.
    Preferences::setIntegerValue(PreferenceKeys::CustomSerialFail, 7);
    winSerialTransitionSetup& w = open();
    EXPECT_EQ(shown(), (QStringList{"s0", "s1", "s2", "s3", "s4", "s5", "TF"}));
    EXPECT_FALSE(w.ContentsChanged());
    for (const QLineEdit* field : w.fields())
        EXPECT_TRUE(field->isEnabled());

    // No edit: the close box asks nothing.
    closeBox();
    EXPECT_FALSE(isOpen());
    EXPECT_TRUE(dialogs.asked.isEmpty());
}

// The close box after an edit, and what each answer to "Save Changes?" does.
struct CloseAnswer {
    // Doubles as the suffix of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char* name;
    int answer;
    // Whether the edited text is expected in the preferences afterwards.
    bool stored;
    // Whether the window is expected to survive the answer, with its edit and changed flag intact.
    bool staysOpen;
};
// GoogleTest finds this by argument type and prints the case's name in its messages instead of the
// raw bytes of the struct.
void PrintTo(const CloseAnswer& c, std::ostream* os) {
    *os << c.name;
}
class SerialTransitionCloseBoxTest : public SerialTransitionSetupTest,
                                     public ::testing::WithParamInterface<CloseAnswer> {};

TEST_P(SerialTransitionCloseBoxTest, AnEditThenTheCloseBoxAsksSaveChanges) {
    const CloseAnswer& c = GetParam();
    winSerialTransitionSetup& w = open();
    type(w.txtWarningExit, QStringLiteral("W out"));
    // The answer must be queued before the close, because the question comes up while the close is
    // being handled.
    dialogs.queueAnswer(c.answer);
    closeBox();

    ASSERT_EQ(dialogs.asked.size(), 1);
    const DialogService::Message& asked = dialogs.asked.first();
    EXPECT_EQ(asked.icon, DialogService::Icon::Question);
    EXPECT_EQ(asked.message, QStringLiteral("Save Changes?"));
    EXPECT_EQ(asked.explanation, QStringLiteral("Do you want to save your changes before closing?"));
    // Captions and button codes are easily confused: kAction is "Save", kCancel is the button
    // labelled "Close", and kAlternate is the one labelled "Cancel".
    EXPECT_EQ(asked.actionCaption, QStringLiteral("Save"));
    EXPECT_EQ(asked.cancelCaption, QStringLiteral("Close"));
    EXPECT_EQ(asked.alternateCaption, QStringLiteral("Cancel"));

    EXPECT_EQ(storedString(PreferenceKeys::CustomSerialWarningExit),
              c.stored ? QStringLiteral("W out") : QStringLiteral("<absent>"));
    EXPECT_EQ(isOpen(), c.staysOpen);
    // The window's fields are read only in this branch, since after the other answers w refers to
    // a window that has closed.
    if (c.staysOpen) {
        EXPECT_EQ(w.txtWarningExit->text(), QStringLiteral("W out"));
        EXPECT_TRUE(w.ContentsChanged());
        // Still changed: the next close asks again.
        dialogs.queueAnswer(DialogService::kCancel);
        closeBox();
        // The second question was answered with "Close", so the count goes from 1 to 2 and the
        // window goes away.
        EXPECT_EQ(dialogs.asked.size(), 2);
        EXPECT_FALSE(isOpen());
    }
}

// Four answers with three outcomes: dismissing the question without a button counts the same as
// "Cancel", so edits are not lost by pressing Escape.
INSTANTIATE_TEST_SUITE_P(
    Answers, SerialTransitionCloseBoxTest,
    ::testing::Values(CloseAnswer{"Save", DialogService::kAction, true, false},
                      CloseAnswer{"Close", DialogService::kCancel, false, false},
                      CloseAnswer{"Cancel", DialogService::kAlternate, false, true},
                      CloseAnswer{"EscapeOrClosedBox", DialogService::kNoButton, false, true}),
    [](const ::testing::TestParamInfo<CloseAnswer>& p) { return std::string(p.param.name); });

TEST_F(SerialTransitionSetupTest, CancelAndEscapeCloseWithoutAskingAndStoreNothing) {
    winSerialTransitionSetup& w = open();
    type(w.txtAlarm, QStringLiteral("gone"));
    QTest::mouseClick(w.ccTakeTimes->pbRight(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(isOpen());

    winSerialTransitionSetup& again = open();
    // This is a new window, and the default "TA" shows that the first edit was dropped and not
    // kept anywhere.
    EXPECT_EQ(again.txtAlarm->text(), QStringLiteral("TA"));
    type(again.txtAlarm, QStringLiteral("gone"));
    QTest::keyClick(again.txtAlarm, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(isOpen());

    EXPECT_TRUE(dialogs.asked.isEmpty());
    // Builds a list of seven "<absent>" entries, one per key, to show that neither way of leaving
    // wrote a single text.
    EXPECT_EQ(stored(), QStringList(kKeys.size(), QStringLiteral("<absent>")));
}

TEST_F(SerialTransitionSetupTest, FileCloseAsksLikeTheCloseBox) {
    winSerialTransitionSetup& w = open();
    type(w.txtFailure, QStringLiteral("F!"));
    dialogs.queueAnswer(DialogService::kAlternate);
    // Invoke returns true even though the window stays open: it tells that the command was
    // handled, not that the window closed.
    EXPECT_TRUE(MenuBar1::instance().Invoke(QStringLiteral("FileClose"), &w));
    EXPECT_EQ(dialogs.asked.size(), 1);
    EXPECT_TRUE(isOpen());

    dialogs.queueAnswer(DialogService::kAction);
    EXPECT_TRUE(MenuBar1::instance().Invoke(QStringLiteral("FileClose"), &w));
    QApplication::processEvents();
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(storedString(PreferenceKeys::CustomSerialFail), QStringLiteral("F!"));
}

TEST_F(SerialTransitionSetupTest, ShowingItAgainBringsTheSameWindowWithItsEdits) {
    ProgramConnectionDialogs connection;
    connection.ShowSerialTransitionSetup();
    editor = winSerialTransitionSetup::openInstance();
    ASSERT_FALSE(editor.isNull());
    // An edit is made first so that reusing the window can be told from a fresh one, which would
    // show the stored text.
    type(editor->txtCaution, QStringLiteral("edited"));
    // A stored value changed meanwhile is not read again into the open window.
    Preferences::setStringValue(PreferenceKeys::CustomSerialCaution, QStringLiteral("other"));

    connection.ShowSerialTransitionSetup();
    EXPECT_EQ(winSerialTransitionSetup::openInstance(), editor.data());
    EXPECT_EQ(editor->txtCaution->text(), QStringLiteral("edited"));
    EXPECT_TRUE(editor->ContentsChanged());
    int count = 0;
    // Goes through the open windows of the window menu; the cast gives null for other kinds of
    // window, so just this editor type is counted.
    for (WindowMenuWindow* window : WindowMenuWindow::openWindows())
        count += qobject_cast<winSerialTransitionSetup*>(window) ? 1 : 0;
    EXPECT_EQ(count, 1);
}

// Texts are stored exactly as they stand in the field.
struct TextCase {
    // Also used as the test name's suffix, under the same rules as in CloseAnswer.
    const char* name;
    QString typed;
    QString stored;
};
void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}
class SerialTransitionTextTest : public SerialTransitionSetupTest,
                                 public ::testing::WithParamInterface<TextCase> {};

TEST_P(SerialTransitionTextTest, TypedTextIsStoredAsItStands) {
    const TextCase& c = GetParam();
    winSerialTransitionSetup& w = open();
    type(w.txtAlarmExit, c.typed);
    // Calls the OK handler directly instead of clicking, as the stored text is the subject here
    // and not the button.
    w.ccTakeTimes_OKClicked();
    EXPECT_EQ(storedString(PreferenceKeys::CustomSerialAlarmExit), c.stored);
    // The next window shows what was stored, not the default.
    EXPECT_EQ(open().txtAlarmExit->text(), c.stored);
}

// Blanks at either end, or nothing but blanks, must survive untrimmed. The limit is ten
// characters: of "0123456789A" the eleventh key is refused and the first ten stay.
INSTANTIATE_TEST_SUITE_P(
    Texts, SerialTransitionTextTest,
    ::testing::Values(
        TextCase{"Empty", QString(), QString()},
        TextCase{"SurroundingBlanks", QStringLiteral("  on air "), QStringLiteral("  on air ")},
        TextCase{"BlanksOnly", QStringLiteral("   "), QStringLiteral("   ")},
        TextCase{"TenCharacters", QStringLiteral("0123456789"), QStringLiteral("0123456789")},
        TextCase{"EleventhCharacterRefused", QStringLiteral("0123456789A"), QStringLiteral("0123456789")},
        TextCase{"NonLatin", QStringLiteral("\u00c9t\u00e9 \u03a9"), QStringLiteral("\u00c9t\u00e9 \u03a9")}),
    [](const ::testing::TestParamInfo<TextCase>& p) { return std::string(p.param.name); });

TEST_F(SerialTransitionSetupTest, PastedTextKeepsWhatFitsInTheField) {
    winSerialTransitionSetup& w = open();
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->setText(QStringLiteral("abcdefghijklmnop"));
    w.txtWarning->clear();
    w.txtWarning->paste();
    // Sixteen letters are on the clipboard; the empty field takes the first ten, a to j, and drops
    // the rest.
    EXPECT_EQ(w.txtWarning->text(), QStringLiteral("abcdefghij"));

    // Inside a text only what the limit leaves goes in, at the caret.
    w.txtWarning->setText(QStringLiteral("ab"));
    // The caret stands between a and b. Two of ten places are taken, so eight pasted letters fit:
    // a, then abcdefgh, then b.
    w.txtWarning->setCursorPosition(1);
    w.txtWarning->paste();
    EXPECT_EQ(w.txtWarning->text(), QStringLiteral("aabcdefghb"));
}

TEST_F(SerialTransitionSetupTest, APasteEndsAtItsFirstLineBreak) {
    winSerialTransitionSetup& w = open();
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->setText(QStringLiteral("A1\r\nA2"));
    w.txtAlarm->clear();
    w.txtAlarm->paste();
    // The cut falls before the carriage return, so neither half of the \r\n pair enters the field
    // and the caret ends up after the two pasted characters.
    EXPECT_EQ(w.txtAlarm->text(), QStringLiteral("A1"));
    EXPECT_EQ(w.txtAlarm->cursorPosition(), 2);

    // Within a text: what stood after the caret stays, with letters like the pasted ones.
    clipboard->setText(QStringLiteral("b\nbz"));
    w.txtAlarmExit->setText(QStringLiteral("ab"));
    // Only the "b" before the break goes in at the caret, giving a, b, b. The old b is equal to
    // the pasted one, so a cut made by searching for that letter could remove the wrong one.
    w.txtAlarmExit->setCursorPosition(1);
    w.txtAlarmExit->paste();
    EXPECT_EQ(w.txtAlarmExit->text(), QStringLiteral("abb"));

    // A break first brings nothing in.
    clipboard->setText(QStringLiteral("\nXY"));
    w.txtWarning->setText(QStringLiteral("TW"));
    w.txtWarning->paste();
    EXPECT_EQ(w.txtWarning->text(), QStringLiteral("TW"));

    // Saving confirms that the cut texts are what gets stored, not just what the fields display.
    w.ccTakeTimes_OKClicked();
    EXPECT_EQ(storedString(PreferenceKeys::CustomSerialAlarm), QStringLiteral("A1"));
    EXPECT_EQ(storedString(PreferenceKeys::CustomSerialAlarmExit), QStringLiteral("abb"));
}

TEST_F(SerialTransitionSetupTest, AStoredTextWithALineBreakIsShownAndKeptWhole) {
    const QString stored = QStringLiteral("L1\nL2");
    Preferences::setStringValue(PreferenceKeys::CustomSerialFail, stored);
    winSerialTransitionSetup& w = open();
    EXPECT_EQ(w.txtFailure->text(), stored);
    // Typing after it adds to it without cutting what was stored.
    w.txtFailure->end(false);
    // The stored text is five characters long with its break, so one more still fits. The cut at a
    // line break belongs to pasting and must not happen on a key press.
    QTest::keyClicks(w.txtFailure, "3");
    EXPECT_EQ(w.txtFailure->text(), stored + QStringLiteral("3"));
    w.ccTakeTimes_OKClicked();
    EXPECT_EQ(storedString(PreferenceKeys::CustomSerialFail), stored + QStringLiteral("3"));
}

TEST_F(SerialTransitionSetupTest, ALongerStoredTextIsShownWholeAndKeptByOK) {
    // Twenty characters, twice the ten that typing allows in the tests above. Loading must not
    // shorten it, or OK would write back a damaged text without the user having edited anything.
    const QString longer = QStringLiteral("from another edition");
    Preferences::setStringValue(PreferenceKeys::CustomSerialCautionExit, longer);
    winSerialTransitionSetup& w = open();
    EXPECT_EQ(w.txtCautionExit->text(), longer);
    EXPECT_FALSE(w.ContentsChanged());
    // It takes no more typing than it holds.
    w.txtCautionExit->end(false);
    QTest::keyClicks(w.txtCautionExit, "xyz");
    EXPECT_EQ(w.txtCautionExit->text(), longer);
    w.ccTakeTimes_OKClicked();
    EXPECT_EQ(storedString(PreferenceKeys::CustomSerialCautionExit), longer);
}

TEST_F(SerialTransitionSetupTest, QuittingAsksFirstAndSaveReachesThePreferenceFile) {
    winSerialTransitionSetup& w = open();
    type(w.txtAlarm, QStringLiteral("quit A"));

    // "Cancel" keeps the window, so the program does not quit.
    dialogs.queueAnswer(DialogService::kAlternate);
    // As with FileClose, true means that the command was handled; the open window checked next
    // shows that the quit was stopped.
    EXPECT_TRUE(MenuBar1::instance().Invoke(QStringLiteral("FileQuit"), &w));
    EXPECT_TRUE(isOpen());
    EXPECT_EQ(dialogs.asked.size(), 1);

    dialogs.queueAnswer(DialogService::kAction);
    EXPECT_TRUE(MenuBar1::instance().Invoke(QStringLiteral("FileQuit"), &w));
    QApplication::processEvents();
    EXPECT_FALSE(isOpen());
    // The program saves the store as it quits, once its windows have closed.
    Preferences::Save();
    // Emptying the store before loading makes sure that the values checked below were read from
    // the file and not left over in memory.
    Preferences::Reset();
    Preferences::Load();
    EXPECT_EQ(storedString(PreferenceKeys::CustomSerialAlarm), QStringLiteral("quit A"));
    // The untouched failure text is there too, so answering "Save" writes the full set just as OK
    // does.
    EXPECT_EQ(storedString(PreferenceKeys::CustomSerialFail), QStringLiteral("TF"));
}

TEST_F(SerialTransitionSetupTest, ShowingAMinimizedWindowBringsItBackWithItsEdits) {
    winSerialTransitionSetup& w = open();
    type(w.txtWarning, QStringLiteral("kept"));
    w.showMinimized();
    QApplication::processEvents();
    // No separate call to show or raise the window is made: instance() itself must return the same
    // window and undo the minimizing.
    EXPECT_EQ(winSerialTransitionSetup::instance(), &w);
    EXPECT_FALSE(w.isMinimized());
    EXPECT_EQ(w.txtWarning->text(), QStringLiteral("kept"));
}
} // namespace
