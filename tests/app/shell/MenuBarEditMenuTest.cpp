/*
 * Checks the program's one menu bar as a focused control sees it, with no App made, so the results
 * rest on the bar, its windows and the widgets in them. The fixture holds the bar under two names:
 * as the EditMenu interface for flags and focus handlers, and as itself for enabling passes,
 * Invoke and window hooks. Flags are saved before a test and restored after it, and an item's
 * state is read only after a new pass.
 */
#include "MenuDoubles.h"

#include "app/core/EditMenu.h"
#include "app/shell/MenuBar1.h"

#include <QAction>
#include <QApplication>
#include <QHash>
#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {
// Stands for a control that binds an Edit item to itself while it has the focus, as the
// rich-text control binds Clear.
class FocusTakingControl : public QWidget {
public:
    explicit FocusTakingControl(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }
};

// The bar as the controls see it. The bar lives as long as the test program, so every flag a
// test changes is put back.
class MenuBarEditMenuTest : public ::testing::Test {
protected:
    // Saves the flags of the whole table, not just the Edit items, so a test may change one
    // without caring what it was. Rows that are menus read as false, and setting them again later
    // has no effect.
    void SetUp() override {
        for (const MenuBar1::Item& row : MenuBar1::Items())
            savedFlags.insert(row.name, bar.AutoEnable(row.name));
    }
    // Restoring here and not at the end of a test covers the early exits too: TearDown also runs
    // after a failed ASSERT or a GTEST_SKIP.
    void TearDown() override {
        for (auto it = savedFlags.cbegin(); it != savedFlags.cend(); ++it)
            bar.setAutoEnable(it.key(), it.value());
    }

    // The window shown and active with `widget` focused; false where the platform gives no
    // focus.
    static bool focusOn(FakeBarWindow& window, QWidget* widget) {
        window.show();
        window.activateWindow();
        widget->setFocus();
        // Showing, activating and focusing may take effect through events, so the answer is read
        // only after they have been handled.
        QApplication::processEvents();
        return QApplication::focusWidget() == widget;
    }
    bool enabledAfterPass(FakeBarWindow& window, const char* name) {
        // The action's state is refreshed by a pass, not by changing a flag or a selection, so
        // reading it without one would give the old state. The name must be one of the bar's
        // items, since item() gives null for others.
        bar.EnableMenuItems(&window);
        return bar.item(QLatin1String(name))->isEnabled();
    }

    // Declared before menu, which is bound to it: members are initialized in the order of their
    // declaration.
    MenuBar1& bar = MenuBar1::instance();
    EditMenu& menu = bar;
    QHash<QString, bool> savedFlags;
};

TEST_F(MenuBarEditMenuTest, FlagsAreReadAndSetByItemNameAndUnknownItemsAreSkipped) {
    for (const MenuBar1::Item& row : MenuBar1::Items()) {
        SCOPED_TRACE(row.name.toStdString());
        EXPECT_EQ(menu.hasItem(row.name), row.kind != MenuBar1::Kind::Menu) << "menus are no items";
        if (row.kind != MenuBar1::Kind::Menu) {
            EXPECT_EQ(menu.AutoEnable(row.name), row.autoEnable) << "as the table starts them";
        }
    }
    for (const char* name : {"EditUndo", "EditCut", "EditCopy", "EditPaste", "EditClear"}) {
        SCOPED_TRACE(name);
        menu.setAutoEnable(QLatin1String(name), false);
        EXPECT_FALSE(menu.AutoEnable(QLatin1String(name)));
        menu.setAutoEnable(QLatin1String(name), true);
        EXPECT_TRUE(menu.AutoEnable(QLatin1String(name)));
    }
    menu.setAutoEnable(QStringLiteral("UtilityShowSimulatorInstructions"), true);
    EXPECT_TRUE(menu.AutoEnable(QStringLiteral("UtilityShowSimulatorInstructions")));

    for (const char* name : {"EditNothing", "", "EditMenu"}) {
        SCOPED_TRACE(name);
        // The three names cover an item that does not exist, an empty name and a menu. All are
        // skipped without an error, and flag, presence and action are then checked one by one.
        menu.setAutoEnable(QLatin1String(name), true);
        EXPECT_FALSE(menu.hasItem(QLatin1String(name)));
        EXPECT_FALSE(menu.AutoEnable(QLatin1String(name)));
        EXPECT_EQ(bar.item(QLatin1String(name)), nullptr) << "no item made by setting its flag";
    }
}

TEST_F(MenuBarEditMenuTest, WhileAFlagIsOffTheItemIsWhatTheWindowsEnablerMakesIt) {
    FakeBarWindow window;
    auto* field = new QLineEdit(QStringLiteral("lightning"), &window);
    window.setCentralWidget(field);
    if (!focusOn(window, field))
        GTEST_SKIP() << "the platform gives no focus";
    field->selectAll();
    bool hostEnablesCopy = false;
    // The enabler reads hostEnablesCopy at each pass, so the test can switch it without adding
    // another. Copy goes through four states: flag on gives enabled by the selection, flag off
    // gives disabled, flag off with the host's consent gives enabled, and flag on without it gives
    // enabled again.
    bar.addWindowEnabler(&window, [this, &hostEnablesCopy] {
        if (hostEnablesCopy)
            bar.EditCopy()->setEnabled(true);
    });

    EXPECT_TRUE(enabledAfterPass(window, "EditCopy")) << "a selection to copy";
    menu.setAutoEnable(QStringLiteral("EditCopy"), false);
    EXPECT_FALSE(enabledAfterPass(window, "EditCopy"));
    EXPECT_TRUE(enabledAfterPass(window, "EditCut")) << "the other items keep their flags";
    hostEnablesCopy = true;
    EXPECT_TRUE(enabledAfterPass(window, "EditCopy"));
    hostEnablesCopy = false;
    menu.setAutoEnable(QStringLiteral("EditCopy"), true);
    EXPECT_TRUE(enabledAfterPass(window, "EditCopy"));
}

TEST_F(MenuBarEditMenuTest, AFocusHandlerRunsFirstAndOnlyWhileItsWidgetHasTheFocus) {
    FakeBarWindow window;
    auto* central = new QWidget(&window);
    auto* control = new FocusTakingControl(central);
    auto* field = new QLineEdit(QStringLiteral("storm"), central);
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(control);
    layout->addWidget(field);
    window.setCentralWidget(central);
    if (!focusOn(window, control))
        GTEST_SKIP() << "the platform gives no focus";
    const QString clear = QStringLiteral("EditClear");
    int controlClears = 0;
    EXPECT_FALSE(enabledAfterPass(window, "EditClear")) << "nothing takes it yet";
    menu.setFocusHandler(clear, control, [&controlClears] { ++controlClears; });
    EXPECT_TRUE(enabledAfterPass(window, "EditClear")) << "the focused control takes it";
    int windowClears = 0;
    // The window's handler counts and then declines by returning false. So with the text field
    // focused, windowClears goes to 1 and the field still clears itself, while with the unbound
    // control focused it goes to 2 and Invoke answers false.
    bar.addWindowHandler(&window, clear, [&windowClears] {
        ++windowClears;
        return false;
    });
    EXPECT_TRUE(bar.Invoke(clear, &window));
    EXPECT_EQ(controlClears, 1);
    EXPECT_EQ(windowClears, 0) << "the focus handler comes before the window's";
    EXPECT_FALSE(bar.Invoke(QStringLiteral("EditCopy"), &window)) << "bound for Clear only";
    // Asking for Copy must not set off the handler bound for Clear, although the same control has
    // the focus.
    EXPECT_EQ(controlClears, 1);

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
    menu.setFocusHandler(clear, control, {});
    EXPECT_FALSE(bar.Invoke(clear, &window)) << "unbound: the window's handler declines";
    EXPECT_EQ(controlClears, 1);
    EXPECT_EQ(windowClears, 2);
    menu.setFocusHandler(clear, control, [&controlClears] { controlClears += 10; });
    EXPECT_TRUE(bar.Invoke(clear, &window));
    EXPECT_EQ(controlClears, 11) << "bound again";
}

TEST_F(MenuBarEditMenuTest, EachControlHasItsOwnHandlerWhichGoesWithIt) {
    FakeBarWindow window;
    auto* central = new QWidget(&window);
    auto* first = new FocusTakingControl(central);
    auto* second = new FocusTakingControl(central);
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(first);
    layout->addWidget(second);
    window.setCentralWidget(central);
    FakeBarWindow other;
    if (!focusOn(window, second))
        GTEST_SKIP() << "the platform gives no focus";
    const QString clear = QStringLiteral("EditClear");
    QStringList ran;
    auto held = std::make_shared<int>(0); // what a handler keeps alive
    menu.setFocusHandler(clear, first, [&ran, held] { ran << QStringLiteral("first"); });
    menu.setFocusHandler(clear, second, [&ran, held] { ran << QStringLiteral("second"); });
    // The test holds one reference and each stored handler one more, which makes 3. The count
    // falls by one with each deleted control, without any call to unbind it.
    EXPECT_EQ(held.use_count(), 3);

    EXPECT_TRUE(bar.Invoke(clear, &window));
    EXPECT_FALSE(bar.Invoke(clear, &other)) << "the control is not in the window in front";
    EXPECT_EQ(ran, QStringList{QStringLiteral("second")});

    delete second;
    EXPECT_EQ(held.use_count(), 2) << "the destroyed control's handler is let go";
    first->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), first);
    EXPECT_TRUE(bar.Invoke(clear, &window));
    EXPECT_EQ(ran, (QStringList{QStringLiteral("second"), QStringLiteral("first")}));
    delete first;
    EXPECT_EQ(held.use_count(), 1);
    // With both controls gone no handler is left to take Clear, and no text field is there to do
    // it by itself.
    EXPECT_FALSE(bar.Invoke(clear, &window));
}

} // namespace
