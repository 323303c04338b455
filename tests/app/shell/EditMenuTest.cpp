#include "MenuDoubles.h"

#include "app/core/EditMenu.h"
#include "app/shell/App.h"
#include "app/shell/MenuBar1.h"
#include "support/RecordingDialogService.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {

const char* const kEditItems[] = {"EditUndo", "EditCut", "EditCopy", "EditPaste", "EditClear"};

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
        QApplication::processEvents();
        editor->setText(QStringLiteral("lightning"));
        editor->selectAll();
        return QApplication::focusWidget() == editor;
    }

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
    bar.addWindowEnabler(&window, [&bar] { bar.EditCopy()->setEnabled(true); });
    bar.EnableMenuItems(&window);
    EXPECT_FALSE(bar.EditCut()->isEnabled());
    EXPECT_FALSE(bar.EditPaste()->isEnabled());
    EXPECT_TRUE(bar.EditCopy()->isEnabled());

    for (int i = 0; i < 5; ++i)
        menu().setAutoEnable(QLatin1String(kEditItems[i]), saved[i]);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(menu().AutoEnable(QLatin1String(kEditItems[i])), saved[i]) << kEditItems[i];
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
    if (QApplication::focusWidget() == &other) {
        EXPECT_TRUE(bar.Invoke(QStringLiteral("EditClear"), &window));
        EXPECT_EQ(cleared, 1);
    }

    // Removed, the field's own Clear runs again.
    editor->setFocus();
    QApplication::processEvents();
    menu().setFocusHandler(QStringLiteral("EditClear"), editor, {});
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

} // namespace
