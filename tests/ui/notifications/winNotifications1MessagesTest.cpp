/*
 * Tests the page where 27 message templates, a subject, a message and a short message for each of
 * nine kinds, are edited through one shared set of three fields. Changing the tab puts the fields'
 * text into the record oSetup and loads the new kind's. OK also takes in the shown kind, checks
 * for blanks and stores; Cancel stores nothing. The text areas work with LF and the store with CR
 * LF, so looking at a text must not alter it. kTemplates has the order of the check, and
 * kTabTemplates links it to the tabs' different order.
 */
#include "NotificationWindowFixture.h"

#include "datafile/clsT_Setup.h"
#include "ui/notifications/spellcheck/SpellCheckHighlighter.h"
#include "ui/tabstrip/CustomTabPanelTabs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

namespace {

// Named apart from the test framework's trap for a misspelt SetUp.
using SetupRecord = gDataFile::clsT_Setup;

// The 27 templates in the order of their check, with the column each is stored in.
struct Template {
    // A pointer to member, so one loop can read or write each of the 27 fields of a record.
    QString SetupRecord::*field;
    const char* column;
    // The text expected in lblError, compared exactly, with the capital "Blank" or the closing
    // full stop that some rows have.
    const char* blankMessage;
};
// Each kind takes three neighbouring rows, subject, message and short message, so the subject's
// index plus 1 or 2 gives the other two. The Enter kinds of Alarm, Warning and Caution come first,
// then their Exit kinds, then Failure and Alarm State.
const Template kTemplates[] = {
    {&SetupRecord::sAlarmEnterSubject, "AlarmEnterSubject", "Alarm Enter Subject is blank"},
    {&SetupRecord::sAlarmEnterMessage, "AlarmEnterMessage", "Alarm Enter Message is blank"},
    {&SetupRecord::sAlarmEnterMessage_Short, "AlarmEnterMessage_Short", "Short Alarm Enter Message is blank"},
    {&SetupRecord::sWarningEnterSubject, "WarningEnterSubject", "Warning Enter Subject is blank"},
    {&SetupRecord::sWarningEnterMessage, "WarningEnterMessage", "Warning Enter Message is blank"},
    {&SetupRecord::sWarningEnterMessage_Short, "WarningEnterMessage_Short",
     "Short Warning Enter Message is blank"},
    {&SetupRecord::sCautionEnterSubject, "CautionEnterSubject", "Caution Enter Subject is blank"},
    {&SetupRecord::sCautionEnterMessage, "CautionEnterMessage", "Caution Enter Message is blank"},
    {&SetupRecord::sCautionEnterMessage_Short, "CautionEnterMessage_Short",
     "Short Caution Enter Message is blank"},
    {&SetupRecord::sAlarmExitSubject, "AlarmExitSubject", "Alarm Exit Subject is blank"},
    {&SetupRecord::sAlarmExitMessage, "AlarmExitMessage", "Alarm Exit Message is blank"},
    {&SetupRecord::sAlarmExitMessage_Short, "AlarmExitMessage_Short", "Short Alarm Exit Message is blank"},
    {&SetupRecord::sWarningExitSubject, "WarningExitSubject", "Warning Exit Subject is blank"},
    {&SetupRecord::sWarningExitMessage, "WarningExitMessage", "Warning Exit Message is blank"},
    {&SetupRecord::sWarningExitMessage_Short, "WarningExitMessage_Short",
     "Short Warning Exit Message is blank"},
    {&SetupRecord::sCautionExitSubject, "CautionExitSubject", "Caution Exit Subject is blank"},
    {&SetupRecord::sCautionExitMessage, "CautionExitMessage", "Caution Exit Message is blank"},
    {&SetupRecord::sCautionExitMessage_Short, "CautionExitMessage_Short",
     "Short Caution Exit Message is blank"},
    {&SetupRecord::sFailureEnterSubject, "FailureEnterSubject", "Failure Enter Subject is blank"},
    {&SetupRecord::sFailureEnterMessage, "FailureEnterMessage", "Failure Enter Message is blank"},
    {&SetupRecord::sFailureEnterMessage_Short, "FailureEnterMessage_Short",
     "Short Failure Enter Message is blank"},
    {&SetupRecord::sFailureExitSubject, "FailureExitSubject", "Failure Exit Subject is blank"},
    {&SetupRecord::sFailureExitMessage, "FailureExitMessage", "Failure Exit Message is Blank"},
    {&SetupRecord::sFailureExitMessage_Short, "FailureExitMessage_Short",
     "Short Failure Exit Message is blank"},
    {&SetupRecord::sAlarmStateSubject, "AlarmStateSubject", "Alarm State Subject is blank."},
    {&SetupRecord::sAlarmStateMessage, "AlarmStateMessage", "Alarm State Message is blank"},
    {&SetupRecord::sAlarmStateMessage_Short, "AlarmStateMessage_Short", "Short Alarm State Message is Blank"},
};

// The tabs and the three templates each shows, in the tabs' order.
const char* const kTabCaptions[] = {"Alarm",      "Alarm Exit",   "Warning",        "Warning Exit",
                                    "Caution",    "Caution Exit", "System Failure", "System Failure Recovery",
                                    "Alarm State"};
// The tabs put each Exit beside its Enter, unlike the table. Tab 1, "Alarm Exit", maps to 9, and
// tab 2, "Warning", maps to 3, so it shows rows 3, 4 and 5.
const int kTabTemplates[9] = {0, 9, 3, 12, 6, 15, 18, 21, 24}; // index of the tab's subject in kTemplates

SetupRecord defaults() {
    SetupRecord setup;
    setup.ResetMessagesToDefault();
    return setup;
}

class MessagesPageTest : public NotificationWindowFixture {
protected:
    // Reads the database, not the window's record, so a test can tell what was saved from what was
    // merely edited. The column name is joined into the SQL because a bound parameter can stand
    // for a value but not for a name.
    QString storedTemplate(const char* column) const {
        return cell(QStringLiteral("SELECT ") + QLatin1String(column) + QStringLiteral(" FROM t_setup"))
            .toString();
    }
    // In the order of kTemplates, so an index there is valid here too.
    QStringList storedTemplates() const {
        QStringList out;
        for (const Template& t : kTemplates)
            out << storedTemplate(t.column);
        return out;
    }
    // OK as the user gives it, answering "Save && Close" when e-mail is off.
    void pressOK() {
        dialogs.queueAnswer(DialogService::kAction);
        window->ccOKCancel1_OKClicked();
    }
    QStringList shownFields() const {
        return {window->txtSubject->text(), window->txtMessage->toPlainText(),
                window->txtShortMessage->toPlainText()};
    }
    // What a text area shows of a stored text.
    static QString shown(QString stored) {
        // QPlainTextEdit gives back LF for its line ends, so a stored CR LF has to become LF
        // before the two are compared. The argument is a copy, as replace() works in place.
        return stored.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }
};

TEST_F(MessagesPageTest, OpensOnTheAlarmTabShowingTheAlarmTemplates) {
    winNotifications1& w = open();
    ASSERT_EQ(w.cTabs->tabCount(), 9);
    for (int tab = 0; tab < 9; ++tab)
        EXPECT_EQ(w.cTabs->caption(tab), kTabCaptions[tab]);
    EXPECT_EQ(w.cTabs->value(), 0);
    EXPECT_EQ(w.lastTab(), 0);
    EXPECT_TRUE(w.cTabs->isEnabled());
    const SetupRecord& s = *w.oSetup;
    EXPECT_EQ(shownFields(), (QStringList{s.sAlarmEnterSubject, shown(s.sAlarmEnterMessage),
                                          shown(s.sAlarmEnterMessage_Short)}));
    EXPECT_TRUE(w.Label10->text().startsWith("Time Stamp:  %T\nSystem Mode:  %M"));
}

TEST_F(MessagesPageTest, EachTabShowsItsKindsTemplates) {
    winNotifications1& w = open();
    // Runs down from 8 because the window opens on tab 0: each step is then a real change of tab,
    // the one to tab 0 included.
    for (int tab = 8; tab >= 0; --tab) {
        w.cTabs->setValue(tab);
        const Template* t = &kTemplates[kTabTemplates[tab]];
        // The standard smart pointers do not offer ->*, so it is applied to the raw pointer from
        // get().
        EXPECT_EQ(shownFields(), (QStringList{w.oSetup.get()->*t[0].field, shown(w.oSetup.get()->*t[1].field),
                                              shown(w.oSetup.get()->*t[2].field)}))
            << kTabCaptions[tab];
        EXPECT_EQ(w.lastTab(), tab);
    }
}

TEST_F(MessagesPageTest, EditsSurviveSwitchingTabsAndCancelStoresNone) {
    winNotifications1& w = open();
    w.cTabs->setValue(2);
    w.txtSubject->setText("  Storm near the field  ");
    w.txtShortMessage->setPlainText("Short %T");
    // Leaving tab 2 puts its edits into the record, and tab 4 shows its own subject. Coming back
    // loads the edits again with their blanks untrimmed.
    w.cTabs->setValue(4);
    EXPECT_EQ(w.txtSubject->text(), w.oSetup->sCautionEnterSubject);
    w.cTabs->setValue(2);
    EXPECT_EQ(w.txtSubject->text(), "  Storm near the field  ");
    EXPECT_EQ(w.txtShortMessage->toPlainText(), "Short %T");

    const QString before = storedTemplate("WarningEnterSubject");
    w.ccOKCancel1_CancelClicked();
    EXPECT_EQ(storedTemplate("WarningEnterSubject"), before);
}

TEST_F(MessagesPageTest, OKStoresTheShownKindsEditsWithTheirBlanksAndLooksChangeNothingElse) {
    const QStringList before = storedTemplates();
    winNotifications1& w = open();
    // Looking at every kind leaves their texts, CR LF line ends included, exactly as stored.
    for (int tab = 0; tab < 9; ++tab)
        w.cTabs->setValue(tab);
    w.cTabs->setValue(1);
    w.txtSubject->setText("  All clear at %L  ");
    // The tab stays shown, so OK itself has to take these edits from the fields. toPlainText()
    // gives LF throughout, yet the stored message must have CR LF in its old lines and before "See
    // you." alike.
    w.txtMessage->setPlainText(w.txtMessage->toPlainText() + "\nSee you.");
    pressOK();
    // ASSERT, since comparing the store means little if OK did not save; the boxes' text helps to
    // tell why.
    ASSERT_EQ(host.updateCalls, 1) << boxes().join('\n').toStdString();

    QStringList expected = before;
    // Tab 1's subject is row 9 and its message row 10; the other 25 templates must equal what was
    // stored before.
    expected[9] = "  All clear at %L  ";
    expected[10] = before[10] + "\r\nSee you.";
    EXPECT_EQ(storedTemplates(), expected);
    EXPECT_TRUE(before[10].contains("\r\n")) << "the default bodies use CR LF";
}

// Each row of the check table blanks its template and every one after it: the message is
// always the blanked template's own, so the order is the table's.
class MessagesCheckOrder : public MessagesPageTest, public ::testing::WithParamInterface<int> {};

TEST_P(MessagesCheckOrder, TheFirstBlankTemplateInTheTablesOrderIsReported) {
    const int first = GetParam();
    winNotifications1& w = open();
    w.cTabs->setValue(8); // the shown kind's fields are what the check reads
    SetupRecord& s = *w.oSetup;
    // With first = 4, row 4 holds just whitespace and rows 5 to 26 are empty, so "Warning Enter
    // Message is blank" is due. A check in another order could meet a later row first and name
    // that one.
    s.*kTemplates[first].field = " \t  ";
    for (int later = first + 1; later < 27; ++later)
        s.*kTemplates[later].field = QString();
    // Blanking the record is not enough for the shown kind: OK would take the old text from the
    // fields, and rows 24 to 26 would not be blank.
    w.txtSubject->setText(s.sAlarmStateSubject);
    w.txtMessage->setPlainText(s.sAlarmStateMessage);
    w.txtShortMessage->setPlainText(s.sAlarmStateMessage_Short);
    const QStringList before = storedTemplates();

    pressOK();

    EXPECT_TRUE(w.cvsErrors->isVisibleTo(&w));
    EXPECT_EQ(w.lblError->text(), kTemplates[first].blankMessage);
    EXPECT_EQ(w.currentPage(), winNotifications1::kPageMessages);
    EXPECT_EQ(w.cTabs->value(), 8) << "the check does not change the shown tab";
    EXPECT_EQ(s.*kTemplates[first].field, " \t  ") << "the record keeps the text as it is";
    EXPECT_EQ(storedTemplates(), before);
    EXPECT_EQ(host.updateCalls, 0);
}

// Range excludes its end, so first runs from 0 to 26.
INSTANTIATE_TEST_SUITE_P(All27, MessagesCheckOrder, ::testing::Range(0, 27));

TEST_F(MessagesPageTest, BlankAlarmExitAndWarningSubjectsReportTheWarningOneThenDefaultsPutAllBack) {
    winNotifications1& w = open();
    w.cTabs->setValue(1);
    w.txtSubject->setText("");
    w.cTabs->setValue(2);
    w.txtSubject->setText("   ");
    // Leaves the last edited tab, so that both blanks are in the record. Warning Enter's subject
    // is row 3 and Alarm Exit's row 9, so the Warning one is reported although its tab comes
    // later.
    w.cTabs->setValue(5);

    pressOK();
    EXPECT_EQ(w.lblError->text(), "Warning Enter Subject is blank");
    EXPECT_EQ(w.currentPage(), winNotifications1::kPageMessages);
    EXPECT_EQ(w.cTabs->value(), 5);

    dialogs.queueAnswer(DialogService::kCancel); // the "Delete" button
    w.btnDefaultValues_Action();
    const DialogService::Message& asked = dialogs.asked.last();
    EXPECT_EQ(asked.icon, DialogService::Icon::Question);
    EXPECT_EQ(asked.message, "Warning!  Resetting Messages");
    EXPECT_EQ(asked.explanation,
              "Are you sure you want to delete existing messages and replace them the defaults?");
    EXPECT_EQ(asked.actionCaption, "Cancel");
    EXPECT_EQ(asked.cancelCaption, "Delete");
    EXPECT_EQ(asked.parent, &w);

    const SetupRecord expected = defaults();
    for (const Template& t : kTemplates)
        EXPECT_EQ(w.oSetup.get()->*t.field, expected.*t.field) << t.column;
    EXPECT_EQ(w.cTabs->value(), 5) << "the shown tab stays";
    // The fields must be reloaded too, as the next OK takes the shown kind from them and would
    // store old text over its defaults.
    EXPECT_EQ(shownFields(), (QStringList{expected.sCautionExitSubject, shown(expected.sCautionExitMessage),
                                          shown(expected.sCautionExitMessage_Short)}));
    pressOK();
    EXPECT_EQ(host.updateCalls, 1);
    EXPECT_EQ(storedTemplate("WarningEnterSubject"), expected.sWarningEnterSubject);
    EXPECT_EQ(storedTemplate("AlarmExitSubject"), expected.sAlarmExitSubject);
}

TEST_F(MessagesPageTest, DefaultMessagesAnsweredCancelOrEscapeChangesNothing) {
    // kAction is the button that reads "Cancel" here, and kNoButton stands for Escape.
    for (int answer : {DialogService::kAction, DialogService::kNoButton}) {
        winNotifications1& w = open();
        w.cTabs->setValue(3);
        w.txtSubject->setText("Edited");
        // Belongs to a tab that is not shown, so it reveals a reset of the record that the fields
        // would not show.
        w.oSetup->sAlarmEnterMessage = "Edited elsewhere";
        dialogs.queueAnswer(answer);
        w.btnDefaultValues_Action();
        EXPECT_EQ(w.txtSubject->text(), "Edited") << answer;
        EXPECT_EQ(w.oSetup->sAlarmEnterMessage, "Edited elsewhere") << answer;
        EXPECT_EQ(w.lastTab(), 3) << answer;
        // Leaving the tab puts the pending edit into the record, so declining the question has not
        // lost it.
        w.cTabs->setValue(0);
        EXPECT_EQ(w.oSetup->sWarningExitSubject, "Edited") << answer;
    }
}

TEST_F(MessagesPageTest, TheMessageAreasUnderlineMisspeltWordsButNotPlaceholders) {
    winNotifications1& w = open();
    w.show();
    // The page has to be showing, since a hidden area cannot take the focus.
    w.ShowPage(winNotifications1::kPageMessages);
    for (QPlainTextEdit* area : {w.txtMessage, w.txtShortMessage}) {
        area->clear();
        area->setFocus();
        QTest::keyClicks(area, "Teh alarm at %T");
        QStringList marked;
        // clear() left a single block and the typed text has no line break, so the first block
        // holds all of it.
        const QTextBlock block = area->document()->firstBlock();
        for (const QTextLayout::FormatRange& range : block.layout()->formats())
            if (range.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
                marked << block.text().mid(range.start, range.length);
        EXPECT_EQ(marked, QStringList{"Teh"}) << area->objectName().toStdString();
        EXPECT_EQ(area->toPlainText(), "Teh alarm at %T");
    }
    w.close();
}

} // namespace
