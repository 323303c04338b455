/*
 * Checks that the shared menu bar serves focused controls as their Edit menu: items are found by
 * name, carry an auto-enable flag, and can be bound to a widget for as long as it has the focus. A
 * test changes flags or binds handlers through the EditMenu interface, then runs EnableMenuItems
 * or Invoke on the bar and looks at the result. Invoke tries the focused widget's handler first,
 * then the window's, then the text field's own action. Since one bar outlives the tests, flags
 * must be put back, and tests that need real focus skip themselves where the platform gives none.
 */
#include "MenuDoubles.h"

#include "core/EditMenu.h"
#include "app/shell/App.h"
#include "app/shell/MenuBar1.h"
#include "support/RecordingDialogService.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The loops that save and restore flags by index run to a literal 5, so a change to this list has
// to be carried over to them.
const char* const kEditItems[] = {"EditUndo", "EditCut", "EditCopy", "EditPaste", "EditClear"};

// Stands for a control that binds an Edit item to itself while it has the focus, as the
// rich-text control binds Clear.
class FocusTakingControl : public QWidget {
public:
    // A plain QWidget accepts no focus from Tab or a click by default; StrongFocus takes both, as
    // a text control does.
    explicit FocusTakingControl(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }
};

// The shell's menu bar in the role the editor controls see: the Edit menu's items with
// their auto-enable flags and the handlers bound to a focused widget.
class MenuBarAsEditMenu : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<App>(services);
        app->_ApplicationAddMenuHandlers();
    }
    void TearDown() override {
        // One bar serves the whole program: the next test finds the table's flags.
        for (const char* name : kEditItems)
            menu().setAutoEnable(QLatin1String(name), true);
    }

    static EditMenu& menu() { return MenuBar1::instance(); }

    // A window with a focused field holding selected text; false when the platform gives
    // no focus.
    bool focusedField() {
        editor = new QLineEdit(&window);
        window.setCentralWidget(editor);
        window.show();
        window.activateWindow();
        editor->setFocus();
        // Activation and focus may arrive as events, so they are let through before the answer is
        // read. The text is selected because Cut and Copy need a selection to be enabled.
        QApplication::processEvents();
        editor->setText(QStringLiteral("lightning"));
        editor->selectAll();
        return QApplication::focusWidget() == editor;
    }

    // app is declared after services, so it is destroyed before what it was built with. window
    // goes earlier still and takes the editor and its other children along.
    MenuTestServices services;
    std::unique_ptr<App> app;
    RecordingDialogService dialogs;
    FakeBarWindow window;
    QLineEdit* editor = nullptr;
};

TEST_F(MenuBarAsEditMenu, AnswersForItsItemsAndSkipsOthers) {
    for (const char* name : kEditItems) {
        EXPECT_TRUE(menu().hasItem(QLatin1String(name))) << name;
        EXPECT_TRUE(menu().AutoEnable(QLatin1String(name))) << name;
    }
    const QString missing = QStringLiteral("EditNothing");
    EXPECT_FALSE(menu().hasItem(missing));
    // Setting a flag under an unknown name must be ignored, not create an entry; hence hasItem is
    // asked again afterwards.
    menu().setAutoEnable(missing, true);
    EXPECT_FALSE(menu().AutoEnable(missing));
    EXPECT_FALSE(menu().hasItem(missing));
}

TEST_F(MenuBarAsEditMenu, ItemsWithoutAutoEnableAreLeftToTheWindowsEnablers) {
    if (!focusedField())
        GTEST_SKIP() << "the platform gives no focus";
    MenuBar1& bar = MenuBar1::instance();
    bar.EnableMenuItems(&window);
    ASSERT_TRUE(bar.EditCut()->isEnabled());

    // A control with the focus takes the items over, then gives them back.
    QList<bool> saved;
    for (const char* name : kEditItems)
        saved << menu().AutoEnable(QLatin1String(name));
    for (const char* name : kEditItems)
        menu().setAutoEnable(QLatin1String(name), false);
    // With all five flags off, a pass leaves the items disabled until the window's enabler has its
    // say. This one turns on Copy alone, so Cut and Paste stay off even though the selected text
    // would otherwise enable Cut.
    bar.addWindowEnabler(&window, [&bar] { bar.EditCopy()->setEnabled(true); });
    bar.EnableMenuItems(&window);
    EXPECT_FALSE(bar.EditCut()->isEnabled());
    EXPECT_FALSE(bar.EditPaste()->isEnabled());
    EXPECT_TRUE(bar.EditCopy()->isEnabled());

    for (int i = 0; i < 5; ++i)
        menu().setAutoEnable(QLatin1String(kEditItems[i]), saved[i]);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(menu().AutoEnable(QLatin1String(kEditItems[i])), saved[i]) << kEditItems[i];
    // The enabler is still in place, so Cut comes back only because its flag is on again and the
    // text is still selected.
    bar.EnableMenuItems(&window);
    EXPECT_TRUE(bar.EditCut()->isEnabled());
}

TEST_F(MenuBarAsEditMenu, FocusHandlerRunsFirstWhileItsWidgetHasTheFocus) {
    if (!focusedField())
        GTEST_SKIP() << "the platform gives no focus";
    MenuBar1& bar = MenuBar1::instance();
    int cleared = 0;
    menu().setFocusHandler(QStringLiteral("EditClear"), editor, [&] { ++cleared; });
    EXPECT_TRUE(bar.Invoke(QStringLiteral("EditClear"), &window));
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(editor->text(), QStringLiteral("lightning")) << "the field's own Clear did not run";

    // Another widget with the focus: the field's handling as before.
    QLineEdit other(&window);
    other.show();
    other.setFocus();
    QApplication::processEvents();
    // Moving the focus a second time may fail even where the first time worked, so this part is
    // left out then instead of failing the test.
    if (QApplication::focusWidget() == &other) {
        EXPECT_TRUE(bar.Invoke(QStringLiteral("EditClear"), &window));
        EXPECT_EQ(cleared, 1);
    }

    // Removed, the field's own Clear runs again.
    editor->setFocus();
    QApplication::processEvents();
    menu().setFocusHandler(QStringLiteral("EditClear"), editor, {});
    // Clear removes the selection, so all of the text is selected again to make an empty field the
    // proof that the field's own action ran.
    editor->selectAll();
    EXPECT_TRUE(bar.Invoke(QStringLiteral("EditClear"), &window));
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(editor->text(), QString());
}

TEST_F(MenuBarAsEditMenu, FocusHandlerGoesWithItsWidget) {
    if (!focusedField())
        GTEST_SKIP() << "the platform gives no focus";
    int cleared = 0;
    auto* gone = new QLineEdit(&window);
    menu().setFocusHandler(QStringLiteral("EditClear"), gone, [&] { ++cleared; });
    delete gone;
    editor->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(MenuBar1::instance().Invoke(QStringLiteral("EditClear"), &window));
    EXPECT_EQ(cleared, 0);
}

TEST_F(MenuBarAsEditMenu, EveryItemOfTheBarHasAFlagAndMenusAreNone) {
    for (const MenuBar1::Item& row : MenuBar1::Items()) {
        SCOPED_TRACE(row.name.toStdString());
        EXPECT_EQ(menu().hasItem(row.name), row.kind != MenuBar1::Kind::Menu);
        if (row.kind != MenuBar1::Kind::Menu) {
            // The live flag is compared with the table's starting value, which holds only while
            // the tests run earlier in the same process have put their changes back.
            EXPECT_EQ(menu().AutoEnable(row.name), row.autoEnable) << "as the table starts them";
        }
    }
    const QString instructions = QStringLiteral("UtilityShowSimulatorInstructions");
    menu().setAutoEnable(instructions, true);
    EXPECT_TRUE(menu().AutoEnable(instructions));
    // TearDown restores only the five Edit items, so this item's flag is left off here by the test
    // itself.
    menu().setAutoEnable(instructions, false);
    EXPECT_FALSE(menu().AutoEnable(instructions));
    for (const char* name : {"", "EditMenu"}) {
        menu().setAutoEnable(QLatin1String(name), true);
        EXPECT_FALSE(menu().hasItem(QLatin1String(name))) << name;
        EXPECT_FALSE(menu().AutoEnable(QLatin1String(name))) << name;
    }
}

TEST_F(MenuBarAsEditMenu, FocusHandlerComesBeforeTheWindowsAndEnablesItsItem) {
    auto* central = new QWidget(&window);
    auto* control = new FocusTakingControl(central);
    auto* field = new QLineEdit(QStringLiteral("storm"), central);
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(control);
    layout->addWidget(field);
    window.setCentralWidget(central);
    window.show();
    window.activateWindow();
    control->setFocus();
    QApplication::processEvents();
    if (QApplication::focusWidget() != control)
        GTEST_SKIP() << "the platform gives no focus";
    MenuBar1& bar = MenuBar1::instance();
    const QString clear = QStringLiteral("EditClear");
    bar.EnableMenuItems(&window);
    EXPECT_FALSE(bar.EditClear()->isEnabled()) << "nothing takes it yet";
    int controlClears = 0;
    menu().setFocusHandler(clear, control, [&controlClears] { ++controlClears; });
    bar.EnableMenuItems(&window);
    EXPECT_TRUE(bar.EditClear()->isEnabled()) << "the focused control takes it";

    int windowClears = 0;
    // Returning false means the handler declines: Invoke then goes on to the text field's own
    // Clear, and answers false itself when the focused widget has none. The counter thus shows
    // when the window was asked, whether or not it did the work.
    bar.addWindowHandler(&window, clear, [&windowClears] {
        ++windowClears;
        return false;
    });
    EXPECT_TRUE(bar.Invoke(clear, &window));
    EXPECT_EQ(controlClears, 1);
    EXPECT_EQ(windowClears, 0) << "the focus handler comes before the window's";
    EXPECT_FALSE(bar.Invoke(QStringLiteral("EditCopy"), &window)) << "bound for Clear only";

    field->setFocus();
    field->selectAll();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), field);
    EXPECT_TRUE(bar.Invoke(clear, &window));
    EXPECT_EQ(controlClears, 1) << "not while another widget has the focus";
    EXPECT_EQ(windowClears, 1);
    EXPECT_EQ(field->text(), QString()) << "the text field's own Clear";

    control->setFocus();
    QApplication::processEvents();
    menu().setFocusHandler(clear, control, {});
    EXPECT_FALSE(bar.Invoke(clear, &window)) << "unbound: the window's handler declines";
    EXPECT_EQ(windowClears, 2);
    // Adding 10 tells this handler from the earlier one: 1 + 10 gives 11, where the old one would
    // have given 2.
    menu().setFocusHandler(clear, control, [&controlClears] { controlClears += 10; });
    EXPECT_TRUE(bar.Invoke(clear, &window));
    EXPECT_EQ(controlClears, 11) << "bound again";
}

TEST_F(MenuBarAsEditMenu, EachControlHasItsOwnHandlerWhichIsLetGoWithIt) {
    auto* central = new QWidget(&window);
    auto* first = new FocusTakingControl(central);
    auto* second = new FocusTakingControl(central);
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(first);
    layout->addWidget(second);
    window.setCentralWidget(central);
    window.show();
    window.activateWindow();
    second->setFocus();
    QApplication::processEvents();
    if (QApplication::focusWidget() != second)
        GTEST_SKIP() << "the platform gives no focus";
    MenuBar1& bar = MenuBar1::instance();
    FakeBarWindow other;
    const QString clear = QStringLiteral("EditClear");
    QStringList ran;
    auto held = std::make_shared<int>(0); // what a handler keeps alive
    menu().setFocusHandler(clear, first, [&ran, held] { ran << QStringLiteral("first"); });
    menu().setFocusHandler(clear, second, [&ran, held] { ran << QStringLiteral("second"); });
    // One reference is the test's own and one sits in each stored handler, so the count shows how
    // many handlers the bar still keeps: 3 for two, 2 for one, 1 for none.
    EXPECT_EQ(held.use_count(), 3);

    EXPECT_TRUE(bar.Invoke(clear, &window));
    EXPECT_FALSE(bar.Invoke(clear, &other)) << "the control is not in the window in front";
    EXPECT_EQ(ran, QStringList{QStringLiteral("second")});

    delete second;
    EXPECT_EQ(held.use_count(), 2) << "the destroyed control's handler is let go at once";
    // The focused widget has just been destroyed, so the focus must be given to the other one
    // before its handler can be expected to run.
    first->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), first);
    EXPECT_TRUE(bar.Invoke(clear, &window));
    EXPECT_EQ(ran, (QStringList{QStringLiteral("second"), QStringLiteral("first")}));
    delete first;
    EXPECT_EQ(held.use_count(), 1);
    EXPECT_FALSE(bar.Invoke(clear, &window));
}

} // namespace
