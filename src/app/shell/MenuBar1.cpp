/*
 * Builds one set of menu actions from a table, shows them in the menu bar of each window that asks
 * for one, and decides which code carries out a command and whether its item is enabled. The
 * constructor makes the actions; installOn() reads the same table again and places them by name in
 * a window's own menus. Opening a menu or moving the focus leads to EnableMenuItems(), while
 * choosing an item or pressing its shortcut leads to Invoke(). Both look for a focus handler, then
 * a window handler, then an application handler, before the built-in behaviour for quitting and
 * text fields. Bindings stop counting once the object they belong to is destroyed.
 */
#include "app/shell/MenuBar1.h"

#include "app/shell/App.h"
#include "app/shell/WindowMenuItem.h"
#include "app/shell/WindowMenuManager.h"
#include "strings/mStrings.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWindow>

namespace {
using Kind = MenuBar1::Kind;
using namespace Qt::StringLiterals;

const QString kSeparatorCaption = QStringLiteral("-");

// Becomes null by itself when the application object deletes the bar, so instance() can't return a
// dangling pointer.
QPointer<MenuBar1> gMenuBar;

// The commands FocusedText can carry out without a handler. EditPreferences sits in the Edit menu
// too but is not among them, so without a handler the default pass leaves it disabled.
bool isEditItem(const QString& name) {
    static const QStringList names{QStringLiteral("EditUndo"),     QStringLiteral("EditRedo"),
                                   QStringLiteral("EditCut"),      QStringLiteral("EditCopy"),
                                   QStringLiteral("EditPaste"),    QStringLiteral("EditClear"),
                                   QStringLiteral("EditSelectAll")};
    return names.contains(name);
}

// The text field the editing items act on: the focused line edit or text editor.
struct FocusedText {
    // At most one of the three is set, because none of these classes derives from another. All
    // stay null when the focus is on some other kind of widget or in another window.
    QLineEdit* line = nullptr;
    QTextEdit* rich = nullptr;
    QPlainTextEdit* plain = nullptr;

    // A null activeWindow lifts the window check: the focus widget then counts whichever window it
    // is in.
    explicit FocusedText(QWidget* activeWindow) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus || (activeWindow && focus->window() != activeWindow))
            return;
        line = qobject_cast<QLineEdit*>(focus);
        rich = qobject_cast<QTextEdit*>(focus);
        plain = qobject_cast<QPlainTextEdit*>(focus);
    }
    bool any() const { return line || rich || plain; }
    // With no field at all the answer is true, so callers that ask only this question find nothing
    // to edit.
    bool readOnly() const {
        return line ? line->isReadOnly() : rich ? rich->isReadOnly() : plain ? plain->isReadOnly() : true;
    }
    bool hasSelection() const {
        return line    ? line->hasSelectedText()
               : rich  ? rich->textCursor().hasSelection()
               : plain ? plain->textCursor().hasSelection()
                       : false;
    }
    bool undoAvailable() const {
        return line    ? line->isUndoAvailable()
               : rich  ? rich->document()->isUndoAvailable()
               : plain ? plain->document()->isUndoAvailable()
                       : false;
    }
    bool redoAvailable() const {
        return line    ? line->isRedoAvailable()
               : rich  ? rich->document()->isRedoAvailable()
               : plain ? plain->document()->isRedoAvailable()
                       : false;
    }
    bool empty() const {
        return line    ? line->text().isEmpty()
               : rich  ? rich->document()->isEmpty()
               : plain ? plain->document()->isEmpty()
                       : true;
    }

    // Works out the state from the field itself, without changing it. Paste depends only on the
    // field being writable; the clipboard is not looked at, so the item stays enabled when there
    // is nothing to paste.
    bool available(const QString& name) const {
        if (!any())
            return false;
        if (name == u"EditUndo")
            return !readOnly() && undoAvailable();
        if (name == u"EditRedo")
            return !readOnly() && redoAvailable();
        if (name == u"EditCut" || name == u"EditClear")
            return !readOnly() && hasSelection();
        if (name == u"EditCopy")
            return hasSelection();
        if (name == u"EditPaste")
            return !readOnly();
        if (name == u"EditSelectAll")
            return !empty();
        return false;
    }

    // Does not ask available() first. A disabled action never triggers, but a direct call of
    // Invoke() gets here whatever the item's state.
    void run(const QString& name) const {
        if (line) {
            if (name == u"EditUndo")
                line->undo();
            else if (name == u"EditRedo")
                line->redo();
            else if (name == u"EditCut")
                line->cut();
            else if (name == u"EditCopy")
                line->copy();
            else if (name == u"EditPaste")
                // By name, so that a field with a paste slot of its own (one that filters what
                // is pasted) gets to run it; QLineEdit::paste is not virtual.
                QMetaObject::invokeMethod(line, "paste");
            else if (name == u"EditClear")
                line->del();
            else if (name == u"EditSelectAll")
                line->selectAll();
            return;
        }
        if (rich)
            runOn(*rich, name);
        else if (plain)
            runOn(*plain, name);
    }

    // A template because QTextEdit and QPlainTextEdit offer the same calls without a common base
    // class that declares them.
    template <typename Editor> static void runOn(Editor& editor, const QString& name) {
        if (name == u"EditUndo") {
            editor.undo();
        } else if (name == u"EditRedo") {
            editor.redo();
        } else if (name == u"EditCut") {
            editor.cut();
        } else if (name == u"EditCopy") {
            editor.copy();
        } else if (name == u"EditPaste") {
            editor.paste();
        } else if (name == u"EditClear") {
            // The editor's clear() would empty the whole document, so only the selection is
            // removed. textCursor() returns a copy; setting it back leaves the editor's own cursor
            // where the text was taken out.
            QTextCursor cursor = editor.textCursor();
            cursor.removeSelectedText();
            editor.setTextCursor(cursor);
        } else if (name == u"EditSelectAll") {
            editor.selectAll();
        }
    }
};

// Quitting closes the windows first, as the window system does, and gives up when one of
// them refuses to close.
void quitApplication() {
    QApplication::closeAllWindows();
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        if (w->isVisible() && w->isWindow() && !(w->windowFlags() & Qt::Popup))
            return;
    }
    QCoreApplication::quit();
}
} // namespace

// Names are the keys under which buildItems() stores the actions, so they must be unique, those of
// separators included: a second row of the same name would replace the first action. Each call
// makes the captions afresh, but the shared actions keep the text they were built with. The last
// field is the starting auto-enable flag; UtilityShowSimulatorInstructions starts with it off, so
// each enabling pass disables it until an enabler turns it on again.
QList<MenuBar1::Item> MenuBar1::Items() {
    const QString none;
    // clang-format off
    return {
        {u"FileMenu"_s, u"FileMenu"_s, mStrings::File(), none, Kind::Menu, true},
        {u"FileMenu"_s, u"FilePrinterSetup"_s, mStrings::Printer_Setup(), u"Ctrl+Shift+P"_s, Kind::Plain, true},
        {u"FileMenu"_s, u"FilePrint"_s, mStrings::Print(), u"Ctrl+P"_s, Kind::Plain, true},
        {u"FileMenu"_s, u"FileQuit"_s, u"E&xit"_s, none, Kind::QuitItem, true},

        {u"EditMenu"_s, u"EditMenu"_s, mStrings::Edit(), none, Kind::Menu, true},
        {u"EditMenu"_s, u"EditUndo"_s, mStrings::Undo(), u"Ctrl+Z"_s, Kind::Plain, true},
        {u"EditMenu"_s, u"EditRedo"_s, mStrings::Redo(), u"Ctrl+Shift+Z"_s, Kind::Plain, true},
        {u"EditMenu"_s, u"UntitledMenu1"_s, kSeparatorCaption, none, Kind::Separator, true},
        {u"EditMenu"_s, u"EditCut"_s, mStrings::Cut(), u"Ctrl+X"_s, Kind::Plain, true},
        {u"EditMenu"_s, u"EditCopy"_s, mStrings::Copy(), u"Ctrl+C"_s, Kind::Plain, true},
        {u"EditMenu"_s, u"EditPaste"_s, mStrings::Paste(), u"Ctrl+V"_s, Kind::Plain, true},
        {u"EditMenu"_s, u"EditClear"_s, u"&Delete"_s, none, Kind::Plain, true},
        {u"EditMenu"_s, u"UntitledMenu0"_s, kSeparatorCaption, none, Kind::Separator, true},
        {u"EditMenu"_s, u"EditSelectAll"_s, mStrings::Select_All(), u"Ctrl+A"_s, Kind::Plain, true},
        {u"EditMenu"_s, u"EditPreferences"_s, App::Prefs(), u"Ctrl+H"_s, Kind::PrefsItem, true},

        {u"ReportsMenu"_s, u"ReportsMenu"_s, mStrings::Reports(), none, Kind::Menu, true},
        {u"ReportsMenu"_s, u"ReportsReportManager"_s, mStrings::Report_Manager(), u"Ctrl+R"_s, Kind::Plain, true},

        {u"UtilityMenu"_s, u"UtilityMenu"_s, mStrings::Utility(), none, Kind::Menu, true},
        {u"UtilityMenu"_s, u"UtilityShowSimulatorInstructions"_s, mStrings::Show_Demo_Simulator_Inst(), none, Kind::Plain, false},
        {u"UtilityMenu"_s, u"UtilityCustomTCPIPMessagesSetup"_s, mStrings::Custom_TCP_IP_Messages_S(), none, Kind::Plain, true},
        {u"UtilityMenu"_s, u"UntitledSeparator2"_s, kSeparatorCaption, none, Kind::Separator, true},
        {u"UtilityMenu"_s, u"HelpShowDataFile"_s, mStrings::Show_Data_File(), none, Kind::Plain, true},
        {u"UtilityMenu"_s, u"UtilityClearLogFile"_s, mStrings::Clear_Log_File(), none, Kind::Plain, true},

        {u"WindowMenu"_s, u"WindowMenu"_s, mStrings::Window(), none, Kind::Menu, true},
        {u"WindowMenu"_s, u"WindowMinimize"_s, mStrings::Minimize(), u"Ctrl+M"_s, Kind::Plain, true},
        {u"WindowMenu"_s, u"WindowZoom"_s, mStrings::Zoom(), none, Kind::Plain, true},
        {u"WindowMenu"_s, u"UntitledSeparator"_s, kSeparatorCaption, none, Kind::Separator, true},

        {u"HelpMenu"_s, u"HelpMenu"_s, mStrings::Help(), none, Kind::Menu, true},
        {u"HelpMenu"_s, u"HelpAboutFulgara"_s, mStrings::About_Fulgara_Simula(), none, Kind::ApplicationMenuItem, true},
        {u"HelpMenu"_s, u"OfficialHelpDivider"_s, kSeparatorCaption, none, Kind::Separator, true},
        {u"HelpMenu"_s, u"HelpUserGuide"_s, mStrings::Users_Guide(), none, Kind::ApplicationMenuItem, true},
        {u"HelpMenu"_s, u"HelpWebsite"_s, mStrings::Website(), none, Kind::Plain, true},
    };
    // clang-format on
}

// Call this only once the application object exists: the bar becomes its child and is deleted with
// it.
MenuBar1& MenuBar1::instance() {
    if (!gMenuBar)
        gMenuBar = new MenuBar1;
    return *gMenuBar;
}

MenuBar1::~MenuBar1() {
    // The bar goes with the application object; a control asking the Edit menu afterwards
    // must find none rather than a destroyed one.
    if (EditMenu::installed() == this)
        EditMenu::install(nullptr);
}

MenuBar1::MenuBar1() : QObject(QCoreApplication::instance()) {
    buildItems();
    // Shortcuts fire without a menu opening: keep the states current for the window in front.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // focusChanged reports widgets only. The second signal also catches a change of window in
        // which no widget gains or loses the focus.
        connect(app, &QApplication::focusChanged, this, &MenuBar1::scheduleEnabling);
        connect(app, &QGuiApplication::focusWindowChanged, this, &MenuBar1::scheduleEnabling);
    }
}

// Makes one action for each row that is not a menu. The menus are left to installOn(), since every
// window needs its own.
void MenuBar1::buildItems() {
    const QList<Item> items = Items();
    for (const Item& row : items) {
        if (row.kind == Kind::Menu)
            continue;
        auto* action = new QAction(this);
        action->setObjectName(row.name);
        mAutoEnable.insert(row.name, row.autoEnable);
        action->setVisible(true);
        switch (row.kind) {
        case Kind::Separator:
            // The "-" caption only marks the row as a separator; some styles would print a
            // separator's text beside its line.
            action->setSeparator(true);
            break;
        // The roles matter on macOS, where Qt moves items with such a role into the application
        // menu.
        case Kind::QuitItem:
            action->setMenuRole(QAction::QuitRole);
            break;
        case Kind::PrefsItem:
            action->setMenuRole(QAction::PreferencesRole);
            break;
        case Kind::ApplicationMenuItem:
            action->setMenuRole(row.name == u"HelpAboutFulgara" ? QAction::AboutRole
                                                                : QAction::ApplicationSpecificRole);
            break;
        // Without an explicit NoRole, Qt on macOS guesses the role from the caption, and an item
        // with a word like "setup" in it could leave its menu.
        default:
            action->setMenuRole(QAction::NoRole);
            break;
        }
        if (row.kind != Kind::Separator) {
            action->setText(row.caption);
            // PortableText reads "Ctrl+P" the same way in every user language. An empty string
            // gives an empty sequence, which means no shortcut.
            action->setShortcut(QKeySequence(row.shortcut, QKeySequence::PortableText));
            // The lambda needs a copy of its own, because the row belongs to a list that is gone
            // by the time the action is triggered.
            const QString name = row.name;
            connect(action, &QAction::triggered, this, [this, name] { onTriggered(name); });
        }
        mItems.insert(row.name, action);
    }
}

// Only the menu bar and its menus are new here; the actions in them are the shared ones. On a
// second call for the same window, setMenuBar() makes Qt delete the earlier bar.
QMenuBar* MenuBar1::installOn(QMainWindow* window) {
    auto* bar = new QMenuBar(window);
    bar->setObjectName(QStringLiteral("MenuBar1"));
    const QList<Item> items = Items();
    QHash<QString, QMenu*> menus;
    for (const Item& row : items) {
        if (row.kind == Kind::Menu) {
            QMenu* menu = bar->addMenu(row.caption);
            menu->setObjectName(row.name);
            menu->menuAction()->setObjectName(row.name);
            menus.insert(row.name, menu);
            // The pass runs for the window that carries this menu, not for whichever one is
            // active. Should that window be gone, the pointer is null and the pass treats it as no
            // window.
            QPointer<QWidget> owner = window;
            connect(menu, &QMenu::aboutToShow, this, [this, owner, menu, name = row.name] {
                // An exception must not travel through Qt's signal code, so it is dealt with here.
                try {
                    EnableMenuItems(owner);
                    if (name == u"WindowMenu")
                        fillWindowMenu(menu);
                } catch (...) {
                    App::HandleCurrentException();
                }
            });
            continue;
        }
        // The menu is looked up among those made so far, so a Menu row has to come before its
        // items in the table; otherwise the pointer is null. addAction() does not take ownership,
        // so closing one window leaves the actions intact for the others.
        menus.value(row.menu)->addAction(mItems.value(row.name));
    }
    window->setMenuBar(bar);
    return bar;
}

QAction* MenuBar1::item(const QString& name) const {
    return mItems.value(name);
}

// There is one binding per name, and a later call replaces the earlier one even if the owner
// differs. When the owner dies the entry remains, but its null owner makes hasHandler() and
// Invoke() pass over it. For the same reason a handler added with a null owner never runs.
void MenuBar1::addApplicationHandler(const QString& name, QObject* owner, Handler handler) {
    mAppHandlers.insert(name, AppBinding{owner, std::move(handler)});
}

// The connection is made only with the window's first binding. The check has to come before
// mWindows[window], which creates the entry. A second handler for the same name replaces the
// first.
void MenuBar1::addWindowHandler(QWidget* window, const QString& name, Handler handler) {
    if (!mWindows.contains(window))
        connect(window, &QObject::destroyed, this, &MenuBar1::dropWindow);
    mWindows[window].handlers.insert(name, std::move(handler));
}

// Shares its entry and connection with addWindowHandler(), so either may be called first. Unlike
// handlers, enablers add up: one added twice runs twice per pass.
void MenuBar1::addWindowEnabler(QWidget* window, Enabler enabler) {
    if (!mWindows.contains(window))
        connect(window, &QObject::destroyed, this, &MenuBar1::dropWindow);
    mWindows[window].enablers.append(std::move(enabler));
}

// When destroyed arrives, the QWidget part of the object no longer exists. The pointer serves only
// as a key here, which is why mWindows is keyed by QObject*.
void MenuBar1::dropWindow(QObject* window) {
    mWindows.remove(window);
}

// The disconnect matters for a window that lives on: without it, binding the window again would
// add a second connection.
void MenuBar1::removeWindow(QWidget* window) {
    if (mWindows.remove(window))
        disconnect(window, &QObject::destroyed, this, &MenuBar1::dropWindow);
}

void MenuBar1::scheduleEnabling() {
    // Queued: focus moves while windows and their controls are being destroyed, and their
    // enabling code must not run then. One pass serves any number of moves.
    if (mEnablingPending)
        return;
    // Set until the queued call runs, so three focus moves in a row still lead to one pass.
    mEnablingPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the pass, so that a focus move caused by the pass can queue another,
            // and so that an exception can't leave the flag set and stop later passes.
            mEnablingPending = false;
            try {
                // The active window is read when the queued call runs, not when the focus moved,
                // so the pass fits the final state.
                EnableMenuItems(QApplication::activeWindow());
            } catch (...) {
                App::HandleCurrentException();
            }
        },
        Qt::QueuedConnection);
}

// Follows the search order of Invoke() but checks only that a handler exists. One that would
// return false when run still enables its item.
bool MenuBar1::hasHandler(const QString& name, QWidget* activeWindow) const {
    if (focusHandler(name, activeWindow))
        return true;
    if (activeWindow) {
        const auto it = mWindows.constFind(activeWindow);
        if (it != mWindows.constEnd() && it->handlers.contains(name))
            return true;
    }
    const auto app = mAppHandlers.constFind(name);
    return app != mAppHandlers.constEnd() && app->owner;
}

// For example, with the focus in a read-only field with selected text and no handlers bound,
// EditCopy comes out enabled and EditCut disabled.
bool MenuBar1::autoEnabled(const QString& name, QWidget* activeWindow) const {
    if (hasHandler(name, activeWindow))
        return true;
    // Print has nothing to print in these windows, yet it stays available and does nothing;
    // the quit item quits by itself.
    if (name == u"FilePrint" || name == u"FileQuit")
        return true;
    if (isEditItem(name))
        return FocusedText(activeWindow).available(name);
    return false;
}

// The steps run from general to particular, and a later one can overrule an earlier one: default
// states, then the application's event, then the active window's enablers, then the window
// entries. As the first step resets each item, an enabler has to set its states anew in every
// pass.
void MenuBar1::EnableMenuItems(QWidget* activeWindow) {
    for (auto it = mItems.cbegin(); it != mItems.cend(); ++it) {
        if (it.value()->isSeparator())
            continue;
        it.value()->setEnabled(mAutoEnable.value(it.key()) && autoEnabled(it.key(), activeWindow));
    }
    if (App* app = App::instance())
        app->Event_EnableMenuItems();
    if (activeWindow) {
        // Copy: an enabler may bind further handlers of its window.
        const QList<Enabler> enablers = mWindows.value(activeWindow).enablers;
        for (const Enabler& enable : enablers)
            enable();
    }
    WindowMenuManager::EnableEntries();
}

// Menus have no entry in mItems, so "EditMenu" gives false, while separators are found by their
// names.
bool MenuBar1::hasItem(const QString& name) const {
    return mItems.contains(name);
}

// Reports the flag, not whether the item is enabled at the moment. Unknown names give false.
bool MenuBar1::AutoEnable(const QString& name) const {
    return mItems.contains(name) && mAutoEnable.value(name);
}

// The item itself changes only at the next enabling pass; none is requested here.
void MenuBar1::setAutoEnable(const QString& name, bool on) {
    if (mItems.contains(name))
        mAutoEnable[name] = on;
}

// An object has at most one handler per command: its old binding goes first, and an empty handler
// just removes it. If two fields bind EditCopy and one then passes an empty handler, the other's
// binding stays. A null object is ignored.
void MenuBar1::setFocusHandler(const QString& name, QObject* focus, std::function<void()> handler) {
    if (!focus)
        return;
    QList<FocusBinding>& bindings = mFocusHandlers[name];
    bindings.removeIf([focus](const FocusBinding& b) { return !b.focus || b.focus == focus; });
    if (handler) {
        bindings.append(FocusBinding{focus, std::move(handler)});
        // The handler may hold on to its object; it must not outlive it.
        connect(focus, &QObject::destroyed, this, &MenuBar1::dropFocusObject, Qt::UniqueConnection);
    }
    if (bindings.isEmpty())
        mFocusHandlers.remove(name);
}

// Returns a copy of the handler, or an empty function when there is none. The bound object must be
// the focus widget itself; binding a parent of it has no effect.
std::function<void()> MenuBar1::focusHandler(const QString& name, QWidget* activeWindow) const {
    const auto it = mFocusHandlers.constFind(name);
    if (it == mFocusHandlers.constEnd())
        return {};
    // The same rule as the text fields': a control of a window in the background does not
    // take the commands of the window in front.
    QWidget* focus = QApplication::focusWidget();
    if (!focus || (activeWindow && focus->window() != activeWindow))
        return {};
    for (const FocusBinding& binding : *it) {
        if (binding.focus == focus)
            return binding.handler;
    }
    return {};
}

// Qt clears QPointers before it sends destroyed, so the binding is found by its null pointer.
// Names left without bindings are erased, with erase() supplying the next position in the loop.
void MenuBar1::dropFocusObject(QObject* focus) {
    for (auto it = mFocusHandlers.begin(); it != mFocusHandlers.end();) {
        it->removeIf([focus](const FocusBinding& b) { return !b.focus || b.focus == focus; });
        it = it->isEmpty() ? mFocusHandlers.erase(it) : std::next(it);
    }
}

// Returns false when nobody took the command. FilePrint without a handler ends that way: the item
// is enabled, but choosing it does nothing. Whether the item is enabled is not checked here.
bool MenuBar1::Invoke(const QString& name, QWidget* activeWindow) {
    if (const std::function<void()> handler = focusHandler(name, activeWindow)) {
        handler();
        return true;
    }
    if (activeWindow) {
        const auto it = mWindows.constFind(activeWindow);
        if (it != mWindows.constEnd()) {
            // Copied because the handler may close its window or change the bindings, which would
            // otherwise destroy the function while it is running.
            const Handler handler = it->handlers.value(name);
            if (handler && handler())
                return true;
        }
    }
    const AppBinding app = mAppHandlers.value(name);
    if (app.owner && app.handler && app.handler())
        return true;
    // Reached only when no handler has claimed the command, so a handler for FileQuit can prevent
    // the quit by returning true.
    if (name == u"FileQuit") {
        quitApplication();
        return true;
    }
    if (isEditItem(name)) {
        // The focus is read only now, after any handlers that declined, so the command goes to the
        // field that has it at this point.
        const FocusedText text(activeWindow);
        if (text.any()) {
            text.run(name);
            return true;
        }
    }
    return false;
}

// The shared action does not tell which window's menu it was chosen from, so the active window
// decides whose handlers count.
void MenuBar1::onTriggered(const QString& name) {
    try {
        Invoke(name, QApplication::activeWindow());
    } catch (...) {
        App::HandleCurrentException();
    }
}

// Rebuilds the variable part at each opening. The three fixed items keep their place at the top,
// and the current entries are added after the separator. removeAction() only detaches an action
// and does not delete it, so entries can be shown again here and in other windows.
void MenuBar1::fillWindowMenu(QMenu* menu) {
    const QList<QAction*> fixed{WindowMinimize(), WindowZoom(), item(QStringLiteral("UntitledSeparator"))};
    const QList<QAction*> present = menu->actions();
    for (QAction* action : present) {
        if (!fixed.contains(action))
            menu->removeAction(action);
    }
    const QList<WindowMenuItem*> entries = WindowMenuManager::Entries();
    for (WindowMenuItem* entry : entries)
        menu->addAction(entry);
}
