#pragma once

#include "core/EditMenu.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;
class QWidget;

// The one menu bar of the program. Its items are application-owned actions, built once from
// the table in MenuBar1.cpp; every window that carries the bar gets its own QMenuBar whose
// menus show those same actions, so a handler, a shortcut or an enabled state set on an item
// holds in every window at once.
//
// Commands reach code by item name: a handler bound for the focused widget runs first, then
// one bound by the active window; when there is none, or it reports the command as not
// handled, the application's handler runs.
class MenuBar1 : public QObject, public EditMenu {
    Q_OBJECT
public:
    enum class Kind { Menu, Plain, Separator, QuitItem, PrefsItem, ApplicationMenuItem };

    struct Item {
        QString menu; // name of the menu the item belongs to; a menu names itself
        QString name;
        QString caption;
        QString shortcut;
        Kind kind = Kind::Plain;
        bool autoEnable = true;
    };

    // Returns true when the command was handled.
    using Handler = std::function<bool()>;
    using Enabler = std::function<void()>;

    ~MenuBar1() override;

    // The shared instance; the first call builds the items.
    static MenuBar1& instance();
    // The bar's content in display order, captions for the current language.
    static QList<Item> Items();

    // Gives the window its own menu bar carrying the shared items; the window owns the bar.
    QMenuBar* installOn(QMainWindow* window);

    // The item of that name (menus excluded), or nullptr.
    QAction* item(const QString& name) const;
    QAction* WindowMinimize() const { return item(QStringLiteral("WindowMinimize")); }
    QAction* WindowZoom() const { return item(QStringLiteral("WindowZoom")); }
    QAction* UtilityShowSimulatorInstructions() const {
        return item(QStringLiteral("UtilityShowSimulatorInstructions"));
    }
    QAction* UtilityCustomTCPIPMessagesSetup() const {
        return item(QStringLiteral("UtilityCustomTCPIPMessagesSetup"));
    }
    QAction* EditUndo() const { return item(QStringLiteral("EditUndo")); }
    QAction* EditCut() const { return item(QStringLiteral("EditCut")); }
    QAction* EditCopy() const { return item(QStringLiteral("EditCopy")); }
    QAction* EditPaste() const { return item(QStringLiteral("EditPaste")); }
    QAction* EditClear() const { return item(QStringLiteral("EditClear")); }

    // Application-level handler of an item; it is dropped when `owner` is destroyed.
    void addApplicationHandler(const QString& name, QObject* owner, Handler handler);
    // Handler of an item while `window` is the active window; lasts as long as the window.
    void addWindowHandler(QWidget* window, const QString& name, Handler handler);
    // Code that takes part in the enabling pass while `window` is active (a window's or one
    // of its controls' enabling); runs in the order added.
    void addWindowEnabler(QWidget* window, Enabler enabler);
    // Forgets the window's handlers and enabling code (a window being destroyed).
    void removeWindow(QWidget* window);

    // The enabling pass that precedes a menu command, for the given active window (nullptr:
    // none). Runs before every menu opens and whenever the focus moves, so that shortcuts
    // find the same states as the menus.
    void EnableMenuItems(QWidget* activeWindow);
    // Carries out the command as choosing the item does. Exceptions pass to the caller.
    bool Invoke(const QString& name, QWidget* activeWindow);

    // The Edit menu as the controls reach it. An item whose auto-enable flag is off is
    // enabled only by the active window's enablers.
    bool hasItem(const QString& name) const override;
    bool AutoEnable(const QString& name) const override;
    void setAutoEnable(const QString& name, bool on) override;
    // A focus handler counts only while its object is the focus widget of the active window;
    // it handles the command whatever it does.
    void setFocusHandler(const QString& name, QObject* focus, std::function<void()> handler) override;

private:
    MenuBar1();
    void buildItems();
    void onTriggered(const QString& name);
    bool hasHandler(const QString& name, QWidget* activeWindow) const;
    bool autoEnabled(const QString& name, QWidget* activeWindow) const;
    void dropWindow(QObject* window);
    std::function<void()> focusHandler(const QString& name, QWidget* activeWindow) const;
    void dropFocusObject(QObject* focus);
    void scheduleEnabling();
    void fillWindowMenu(QMenu* menu);

    struct AppBinding {
        QPointer<QObject> owner;
        Handler handler;
    };
    struct FocusBinding {
        QPointer<QObject> focus;
        std::function<void()> handler;
    };
    struct WindowBindings {
        QHash<QString, Handler> handlers;
        QList<Enabler> enablers;
    };

    QHash<QString, QAction*> mItems;
    QHash<QString, bool> mAutoEnable;
    QHash<QString, AppBinding> mAppHandlers;
    QHash<QString, QList<FocusBinding>> mFocusHandlers;
    QHash<QObject*, WindowBindings> mWindows;
    bool mEnablingPending = false;
};
