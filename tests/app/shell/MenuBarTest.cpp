/*
 * Drives the shared menu bar as windows, shortcuts and direct calls do, and checks its layout,
 * captions, enabled states and where commands end up. The fixture builds an App on recording
 * services and registers its handlers before the test body runs; the tests then work on the
 * MenuBar1 singleton, mostly through EnableMenuItems and Invoke. A command goes to the handlers of
 * the window passed in, then to the application's, and counters in both places show who answered.
 * The actions are shared between windows, so an enabled state means something just after an
 * enabling pass for the window in question.
 */
#include "MenuDoubles.h"

#include "app/controls/CNumbersOnly.h"
#include "core/RuntimeException.h"
#include "app/shell/App.h"
#include "app/shell/MenuBar1.h"
#include "strings/Localized.h"
#include "support/RecordingDialogService.h"
#include "support/TempDataHome.h"
#include "support/TimeRoom.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {
// One expected row, used for a menu title as well as for an item. The name is the object name by
// which the action is looked up; an empty shortcut means the action must have none.
struct Expected {
    const char* name;
    const char* caption;
    const char* shortcut;
};

// The bar as the user sees it, menu by menu; "-" is a separator.
const std::vector<std::pair<Expected, std::vector<Expected>>> kBar = {
    {{"FileMenu", "&File", ""},
     {{"FilePrinterSetup", "Printer Setup", "Ctrl+Shift+P"},
      {"FilePrint", "Print", "Ctrl+P"},
      {"FileQuit", "E&xit", ""}}},
    {{"EditMenu", "&Edit", ""},
     {{"EditUndo", "&Undo", "Ctrl+Z"},
      {"EditRedo", "Redo", "Ctrl+Shift+Z"},
      {"UntitledMenu1", "-", ""},
      {"EditCut", "Cu&t", "Ctrl+X"},
      {"EditCopy", "&Copy", "Ctrl+C"},
      {"EditPaste", "&Paste", "Ctrl+V"},
      {"EditClear", "&Delete", ""},
      {"UntitledMenu0", "-", ""},
      {"EditSelectAll", "Select &All", "Ctrl+A"},
      {"EditPreferences", "Preferences...", "Ctrl+H"}}},
    {{"ReportsMenu", "Reports", ""}, {{"ReportsReportManager", "Report Manager...", "Ctrl+R"}}},
    {{"UtilityMenu", "Utility", ""},
     {{"UtilityShowSimulatorInstructions", "Show Demo/Simulator Instructions", ""},
      {"UtilityCustomTCPIPMessagesSetup", "Custom TCP/IP Messages Setup...", ""},
      {"UntitledSeparator2", "-", ""},
      {"HelpShowDataFile", "Show Data File", ""},
      {"UtilityClearLogFile", "Clear Log File?", ""}}},
    {{"WindowMenu", "Window", ""},
     {{"WindowMinimize", "Minimize", "Ctrl+M"}, {"WindowZoom", "Zoom", ""}, {"UntitledSeparator", "-", ""}}},
    {{"HelpMenu", "Help", ""},
     {{"HelpAboutFulgara", "About Fulgara Simulator", ""},
      {"OfficialHelpDivider", "-", ""},
      {"HelpUserGuide", "User's Guide", ""},
      {"HelpWebsite", "Website", ""}}},
};

// Searches the bar's children by object name and gives null when nothing matches. The callers
// dereference the result at once, so they must pass a name that is in kBar.
QMenu* menuOf(QMenuBar* bar, const QString& name) {
    return bar->findChild<QMenu*>(name);
}

// Looks the action up in the singleton rather than in a window, so no window needs to exist. An
// unknown name gives null, which the layout test uses to show that an item is absent.
QAction* item(const char* name) {
    return MenuBar1::instance().item(QLatin1String(name));
}

class MenuBarTest : public ::testing::Test {
protected:
    void SetUp() override { app.installOn(); }

    // The services stand before the App so that they are destroyed after it: the App keeps working
    // with this very object, which is why tests can set callbacks on it and read its counters long
    // after construction.
    struct AppUnderTest {
        MenuTestServices services;
        // Held by pointer so that a test can destroy the App halfway and see what the bar does
        // without it.
        std::unique_ptr<App> app;
        void installOn() {
            app = std::make_unique<App>(services);
            app->_ApplicationAddMenuHandlers();
        }
    } app;
    RecordingDialogService dialogs;
};

// Compares by position, so a changed order fails just as a missing entry does. In the Edit menu,
// for example, index 2 must be the separator UntitledMenu1, between Redo and Cut.
TEST_F(MenuBarTest, EveryWindowShowsTheSameMenusItemsCaptionsAndShortcuts) {
    FakeBarWindow window;
    QMenuBar* bar = window.menuBar();
    const QList<QAction*> titles = bar->actions();
    // An ASSERT, because the loop indexes titles by the table's size and would read past the end
    // of a shorter list. The size check on the entries below has the same purpose.
    ASSERT_EQ(titles.size(), static_cast<qsizetype>(kBar.size()));
    for (size_t m = 0; m < kBar.size(); ++m) {
        const auto& [menu, entries] = kBar[m];
        SCOPED_TRACE(menu.name);
        EXPECT_EQ(titles[m]->objectName(), QLatin1String(menu.name));
        EXPECT_EQ(titles[m]->text(), QString::fromUtf8(menu.caption));
        EXPECT_TRUE(titles[m]->shortcut().isEmpty());
        const QList<QAction*> actions = titles[m]->menu()->actions();
        ASSERT_EQ(actions.size(), static_cast<qsizetype>(entries.size()));
        for (size_t i = 0; i < entries.size(); ++i) {
            SCOPED_TRACE(entries[i].name);
            QAction* action = actions[i];
            // Compares pointers, not contents: the action in this window's menu has to be the same
            // object the lookup by name returns.
            EXPECT_EQ(action, item(entries[i].name)) << "items are shared, found by name";
            EXPECT_EQ(action->objectName(), QLatin1String(entries[i].name));
            EXPECT_TRUE(action->isVisible());
            // The dash is a marker in the table and not the action's text. A separator has empty
            // text, so it must leave the loop before the caption comparison, which would expect
            // "-". Wrapping the caption in QByteArray compares characters instead of pointers.
            if (QByteArray(entries[i].caption) == "-") {
                EXPECT_TRUE(action->isSeparator());
                EXPECT_TRUE(action->text().isEmpty()) << "a separator shows no text";
                continue;
            }
            EXPECT_FALSE(action->isSeparator());
            EXPECT_EQ(action->text(), QString::fromUtf8(entries[i].caption));
            EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromLatin1(entries[i].shortcut)));
        }
    }
    EXPECT_EQ(item("FileClose"), nullptr) << "the File menu has no Close item";
}

// Two lists of QAction pointers are equal just when they hold the same objects in the same order.
// The bars themselves differ, but an enabled state set for one window therefore shows in the other
// too, until the next pass.
TEST_F(MenuBarTest, TwoWindowsShareOneActionPerItem) {
    FakeBarWindow first;
    FakeBarWindow second;
    EXPECT_EQ(menuOf(first.menuBar(), QStringLiteral("EditMenu"))->actions(),
              menuOf(second.menuBar(), QStringLiteral("EditMenu"))->actions());
    EXPECT_NE(first.menuBar(), second.menuBar());
}

// Translates two captions under an invented language and reads the item list while it is current.
// Captions without an entry have to come out in English.
TEST_F(MenuBarTest, CaptionsFollowTheStringTableAndFallBackToEnglish) {
    LocalizedStrings::setTranslation(QStringLiteral("xx"), QStringLiteral("mStrings.File"),
                                     QStringLiteral("&Fichier"));
    LocalizedStrings::setTranslation(QStringLiteral("xx"), QStringLiteral("App.Prefs"),
                                     QStringLiteral("Réglages..."));
    LocalizedStrings::setCurrentLanguage(QStringLiteral("xx"));
    // Must be called while the language is set. The items keep the captions they were built with,
    // so they still read in the invented language after the reset below.
    const QList<MenuBar1::Item> items = MenuBar1::Items();
    // The string table is static state that outlives the test; without these two calls, later
    // tests in the same process would see the translations.
    LocalizedStrings::setCurrentLanguage(QString());
    LocalizedStrings::clearTranslations();

    QHash<QString, QString> captions;
    for (const MenuBar1::Item& i : items)
        captions.insert(i.name, i.caption);
    EXPECT_EQ(captions.value(QStringLiteral("FileMenu")), QStringLiteral("&Fichier"));
    EXPECT_EQ(captions.value(QStringLiteral("EditPreferences")), QStringLiteral("Réglages..."));
    EXPECT_EQ(captions.value(QStringLiteral("EditMenu")), QStringLiteral("&Edit"))
        << "no translation: English";
    EXPECT_EQ(captions.value(QStringLiteral("FileQuit")), QStringLiteral("E&xit"))
        << "plain text, never looked up";
}

// One expectation serves both sides: the comparison of the name gives false for that single item
// and true for the others, and autoEnable has to agree with it.
TEST_F(MenuBarTest, OnlyShowSimulatorInstructionsIsOutsideAutomaticEnabling) {
    for (const MenuBar1::Item& i : MenuBar1::Items())
        EXPECT_EQ(i.autoEnable, i.name != u"UtilityShowSimulatorInstructions") << i.name.toStdString();
}

// The monitor container's part on the main window: its two Utility items.
void addContainerHandlers(FakeMainWindow& main, int& instructionsShown) {
    MenuBar1& bar = MenuBar1::instance();
    // The counter is captured by reference, so the caller's variable must live as long as this
    // handler can be called. Returning true marks the command as handled and stops it here.
    bar.addWindowHandler(&main, QStringLiteral("UtilityShowSimulatorInstructions"), [&instructionsShown] {
        ++instructionsShown;
        return true;
    });
    bar.addWindowHandler(&main, QStringLiteral("UtilityCustomTCPIPMessagesSetup"), [] { return true; });
    // Runs as part of the enabling pass for this window. The instructions item is outside
    // automatic enabling, so having a handler is not what turns it on; this enabler does.
    bar.addWindowEnabler(&main, [&bar] {
        bar.UtilityShowSimulatorInstructions()->setEnabled(true);
        bar.UtilityCustomTCPIPMessagesSetup()->setEnabled(true);
    });
}

// Runs the pass for the main window, for another window and for none, and reads the same shared
// actions after each.
TEST_F(MenuBarTest, EnablingFollowsTheActiveWindow) {
    FakeMainWindow main;
    int instructionsShown = 0;
    addContainerHandlers(main, instructionsShown);
    FakeBarWindow reports(QStringLiteral("Report Manager"));
    MenuBar1& bar = MenuBar1::instance();

    // A row gives the expected state in the three situations. The container's items need the main
    // window, Minimize and Zoom need some window, and the application's items stay on even without
    // one. Copy and Delete are off throughout, as no text field has the focus.
    struct Case {
        const char* item;
        bool onMain;
        bool onOther;
        bool withoutWindow;
    };
    const Case cases[] = {
        {"UtilityShowSimulatorInstructions", true, false, false},
        {"UtilityCustomTCPIPMessagesSetup", true, false, false},
        {"WindowMinimize", true, true, false},
        {"WindowZoom", true, true, false},
        {"FilePrinterSetup", true, true, true},
        {"FilePrint", true, true, true},
        {"FileQuit", true, true, true},
        {"EditPreferences", true, true, true},
        {"ReportsReportManager", true, true, true},
        {"HelpShowDataFile", true, true, true},
        {"UtilityClearLogFile", true, true, true},
        {"HelpAboutFulgara", true, true, true},
        {"HelpUserGuide", true, true, true},
        {"HelpWebsite", true, true, true},
        {"EditCopy", false, false, false},
        {"EditClear", false, false, false},
    };
    // The second round starts from the state the pass without a window left behind, so a pass has
    // to switch items back on as well as off. WindowMinimize, for instance, goes on, on, off and
    // then on again.
    for (int round = 0; round < 2; ++round) {
        bar.EnableMenuItems(&main);
        for (const Case& c : cases)
            EXPECT_EQ(item(c.item)->isEnabled(), c.onMain) << c.item << " main window";
        bar.EnableMenuItems(&reports);
        for (const Case& c : cases)
            EXPECT_EQ(item(c.item)->isEnabled(), c.onOther) << c.item << " other window";
        bar.EnableMenuItems(nullptr);
        for (const Case& c : cases)
            EXPECT_EQ(item(c.item)->isEnabled(), c.withoutWindow) << c.item << " no window";
    }
}

// Emits the signal by hand, so no menu has to pop up. The other window comes first: the same
// action must turn from disabled to enabled, which shows that a menu runs the pass for the window
// it belongs to.
TEST_F(MenuBarTest, OpeningAMenuRunsTheEnablingPassForItsWindow) {
    FakeMainWindow main;
    int instructionsShown = 0;
    addContainerHandlers(main, instructionsShown);
    FakeBarWindow other;
    MenuBar1& bar = MenuBar1::instance();

    emit menuOf(other.menuBar(), QStringLiteral("UtilityMenu"))->aboutToShow();
    EXPECT_FALSE(bar.UtilityShowSimulatorInstructions()->isEnabled());
    emit menuOf(main.menuBar(), QStringLiteral("UtilityMenu"))->aboutToShow();
    EXPECT_TRUE(bar.UtilityShowSimulatorInstructions()->isEnabled());
}

// The pass reads the window's flags anew each time. Removing the maximize hint turns Zoom off at
// the next pass, while Minimize, which does not depend on that hint, stays on.
TEST_F(MenuBarTest, ZoomIsDisabledForAWindowWithoutMaximizeButton) {
    FakeBarWindow window;
    MenuBar1::instance().EnableMenuItems(&window);
    EXPECT_TRUE(MenuBar1::instance().WindowZoom()->isEnabled());
    window.setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    MenuBar1::instance().EnableMenuItems(&window);
    EXPECT_FALSE(MenuBar1::instance().WindowZoom()->isEnabled());
    EXPECT_TRUE(MenuBar1::instance().WindowMinimize()->isEnabled());
}

TEST_F(MenuBarTest, ApplicationItemsWithoutTheApplicationAreDisabled) {
    FakeBarWindow window;
    // Destroys the App while the window and the bar live on. Its items must then be disabled and
    // its commands unanswered, so the bar may not go on calling handlers of an object that is
    // gone.
    app.app.reset();
    MenuBar1::instance().EnableMenuItems(&window);
    EXPECT_FALSE(item("FilePrinterSetup")->isEnabled());
    EXPECT_FALSE(item("ReportsReportManager")->isEnabled());
    EXPECT_FALSE(MenuBar1::instance().Invoke(QStringLiteral("ReportsReportManager"), &window));
}

// Follows a command along its route: a window without a handler leaves it unanswered if the
// application has none either, and a window's handler decides by its result whether the
// application gets a turn.
TEST_F(MenuBarTest, CommandsGoToTheActiveWindowThenTheApplication) {
    FakeMainWindow main;
    int instructionsShown = 0;
    addContainerHandlers(main, instructionsShown);
    FakeBarWindow other;
    MenuBar1& bar = MenuBar1::instance();

    EXPECT_FALSE(bar.Invoke(QStringLiteral("UtilityShowSimulatorInstructions"), &other));
    EXPECT_EQ(instructionsShown, 0) << "answered on the main window only";
    EXPECT_TRUE(bar.Invoke(QStringLiteral("UtilityShowSimulatorInstructions"), &main));
    EXPECT_EQ(instructionsShown, 1);

    // A window handler that does not handle the command passes it to the application.
    int windowCalls = 0;
    // Counts the call and declines it. Both counters must then be 1: the window was asked, and the
    // application did the work.
    bar.addWindowHandler(&other, QStringLiteral("ReportsReportManager"), [&windowCalls] {
        ++windowCalls;
        return false;
    });
    EXPECT_TRUE(bar.Invoke(QStringLiteral("ReportsReportManager"), &other));
    EXPECT_EQ(windowCalls, 1);
    EXPECT_EQ(app.services.reportManagerShown, 1);
    // Registered for the same window and item, this time accepting the command. The application's
    // count stays at the 1 from the previous command, so the command went no further than the
    // window.
    bar.addWindowHandler(&other, QStringLiteral("ReportsReportManager"), [] { return true; });
    EXPECT_TRUE(bar.Invoke(QStringLiteral("ReportsReportManager"), &other));
    EXPECT_EQ(app.services.reportManagerShown, 1) << "handled by the window";
}

// The item can be chosen, yet Invoke returns false because no handler takes the command. The two
// results answer different questions: chooseItem succeeds here even though nothing is done.
TEST_F(MenuBarTest, PrintStaysAvailableAndDoesNothing) {
    FakeBarWindow window;
    MenuBar1::instance().EnableMenuItems(&window);
    ASSERT_TRUE(chooseItem(QStringLiteral("FilePrint")));
    EXPECT_FALSE(MenuBar1::instance().Invoke(QStringLiteral("FilePrint"), &window));
    EXPECT_TRUE(dialogs.asked.isEmpty());
}

TEST_F(MenuBarTest, AShortcutRunsItsCommandInTheActiveWindow) {
    FakeBarWindow window;
    window.show();
    window.activateWindow();
    // Activation arrives through the event loop, so it has to be given a turn before the active
    // window is checked.
    QApplication::processEvents();
    if (QApplication::activeWindow() != &window)
        GTEST_SKIP() << "the platform does not activate windows";
    // The actions may still carry the state of an earlier pass, and a disabled action does not
    // react to its shortcut.
    MenuBar1::instance().EnableMenuItems(&window);
    // Ctrl+R belongs to the Report Manager item in the table above; the counter shows that press
    // and release together run it once.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_R, Qt::ControlModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_R, Qt::ControlModifier);
    QApplication::sendEvent(&window, &press);
    QApplication::sendEvent(&window, &release);
    EXPECT_EQ(app.services.reportManagerShown, 1);
}

TEST_F(MenuBarTest, AnExceptionFromAHandlerStopsAtTheMenu) {
    TempDataHome home;      // the error log is written there
    RecordingOpener opener; // and shown
    FakeBarWindow window;
    // Set after the App was built and still in effect, because the App calls into this same
    // services object.
    app.services.onClearLog = [] {
        throw RuntimeException(QStringLiteral("database is locked"));
    };
    // In this question the clearing sits on the cancel button, so kCancel is the answer that lets
    // the handler get as far as the throw.
    dialogs.queueAnswer(DialogService::kCancel);
    // Checks two things at once: no exception leaves the menu, and the choice still reports true.
    EXPECT_NO_THROW(EXPECT_TRUE(chooseItem(QStringLiteral("UtilityClearLogFile"))));
    EXPECT_EQ(app.services.clearLogCalls, 1);
    // Stopped there, and reported: the question, then the error report, and the log shown.
    ASSERT_EQ(dialogs.asked.size(), 2);
    // Index 0 is the question whether to clear and index 1 the error report, so the size has to be
    // asserted before this access.
    EXPECT_EQ(dialogs.asked[1].message, "An Unknown Error Occurred");
    EXPECT_EQ(opener.opened.size(), 1);
}

TEST_F(MenuBarTest, QuitItemEndsTheEventLoopAndClosesTheWindows) {
    auto window = std::make_unique<FakeBarWindow>();
    window->show();
    // A zero timer fires once the loop below is running. Quitting before exec would have no
    // effect, and the loop would then go on.
    QTimer::singleShot(0, [] { chooseItem(QStringLiteral("FileQuit")); });
    // Ends the loop with 1 if the quit command does not, so a failure shows as a wrong exit code
    // and not as a test that hangs.
    QTimer::singleShot(TimeRoom::ms(5000), [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(window->isVisible());
}

// Editing items act on the focused text field.
template <typename Editor> class EditItemsTest : public MenuBarTest {};
using Editors = ::testing::Types<QLineEdit, QPlainTextEdit>;
// Builds the typed test once for QLineEdit and once for QPlainTextEdit. The two name their text
// functions differently, so the overloads below give the shared body one way to read and one way
// to write.
TYPED_TEST_SUITE(EditItemsTest, Editors);

QString textOf(const QLineEdit& e) {
    return e.text();
}
QString textOf(const QPlainTextEdit& e) {
    return e.toPlainText();
}
// Inserts as typing would, which leaves a step to undo. Setting the whole text instead would clear
// the undo history, and the check that Undo is enabled would fail.
void type(QLineEdit& e, const QString& text) {
    e.insert(text);
}
void type(QPlainTextEdit& e, const QString& text) {
    e.insertPlainText(text);
}

// Takes one field through select, cut, paste, undo and delete, using the word "lightning" as its
// content. The pass is repeated where an enabled state is read after the selection or the
// read-only flag has changed.
TYPED_TEST(EditItemsTest, ActOnTheFocusedField) {
    FakeBarWindow window;
    // The window owns the editor as its child and deletes it, so the test does not.
    auto* editor = new TypeParam(&window);
    window.setCentralWidget(editor);
    window.show();
    window.activateWindow();
    editor->setFocus();
    QApplication::processEvents();
    if (QApplication::focusWidget() != editor)
        GTEST_SKIP() << "the platform gives no focus";
    MenuBar1& bar = MenuBar1::instance();
    type(*editor, QStringLiteral("lightning"));
    const auto run = [&](const char* name) {
        return bar.Invoke(QLatin1String(name), &window);
    };

    bar.EnableMenuItems(&window);
    EXPECT_FALSE(bar.EditCopy()->isEnabled()) << "nothing selected";
    EXPECT_TRUE(bar.EditPaste()->isEnabled());
    EXPECT_TRUE(bar.EditUndo()->isEnabled());

    EXPECT_TRUE(run("EditSelectAll"));
    // Selecting changes what Cut and Delete may do, but the shared actions learn of it in the next
    // pass.
    bar.EnableMenuItems(&window);
    EXPECT_TRUE(bar.EditCut()->isEnabled());
    EXPECT_TRUE(bar.EditClear()->isEnabled());
    EXPECT_TRUE(run("EditCut"));
    EXPECT_EQ(textOf(*editor), QString());
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("lightning"));
    // The cut left the field empty and the word on the clipboard. Two pastes make
    // "lightninglightning", and one undo takes back just the second of them.
    EXPECT_TRUE(run("EditPaste"));
    EXPECT_TRUE(run("EditPaste"));
    EXPECT_EQ(textOf(*editor), QStringLiteral("lightninglightning"));
    EXPECT_TRUE(run("EditUndo"));
    EXPECT_EQ(textOf(*editor), QStringLiteral("lightning"));
    EXPECT_TRUE(run("EditSelectAll"));
    EXPECT_TRUE(run("EditClear"));
    EXPECT_EQ(textOf(*editor), QString());
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("lightning"))
        << "Delete leaves the clipboard";

    // Paste was enabled for this same field earlier; once the field is read-only, the next pass
    // has to turn it off.
    editor->setReadOnly(true);
    bar.EnableMenuItems(&window);
    EXPECT_FALSE(bar.EditPaste()->isEnabled());
    EXPECT_FALSE(bar.EditCut()->isEnabled());
}

// The Edit menu pastes through the field's own paste, so a numbers-only field filters it.
TEST_F(MenuBarTest, EditPasteIntoANumbersOnlyFieldIsFiltered) {
    FakeBarWindow window;
    auto* field = new CNumbersOnly(&window);
    window.setCentralWidget(field);
    window.show();
    window.activateWindow();
    field->setFocus();
    QApplication::processEvents();
    if (QApplication::focusWidget() != field)
        GTEST_SKIP() << "the platform gives no focus";
    // Text set by the program is not filtered: the letters and the space stay, and the final
    // comparison relies on them.
    field->setText(QStringLiteral("port "));
    // Moves the cursor behind "port " without selecting anything, so the paste adds to the text
    // instead of replacing it.
    field->end(false);
    // The paste drops the letter and the space of "x25 " and keeps "25", which gives "port 25".
    QApplication::clipboard()->setText(QStringLiteral("x25 "));
    EXPECT_TRUE(MenuBar1::instance().Invoke(QStringLiteral("EditPaste"), &window));
    EXPECT_EQ(field->text(), QStringLiteral("port 25"));
}

TEST_F(MenuBarTest, EditItemsIgnoreAFieldOfAnotherWindow) {
    FakeBarWindow window;
    // Has no parent and is therefore a window of its own. It holds a selection that Copy and
    // Delete could act on, but the calls below name the other window. The results are the same
    // where the platform gives no focus, so no skip is needed.
    QLineEdit elsewhere;
    elsewhere.setText(QStringLiteral("text"));
    elsewhere.show();
    elsewhere.activateWindow();
    elsewhere.setFocus();
    elsewhere.selectAll();
    QApplication::processEvents();
    MenuBar1::instance().EnableMenuItems(&window);
    EXPECT_FALSE(MenuBar1::instance().EditCopy()->isEnabled());
    EXPECT_FALSE(MenuBar1::instance().Invoke(QStringLiteral("EditClear"), &window));
    EXPECT_EQ(elsewhere.text(), QStringLiteral("text"));
}
} // namespace
