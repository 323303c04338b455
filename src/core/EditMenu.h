#pragma once

#include <QString>

#include <functional>

class QObject;

// The application's Edit menu as the controls see it, without linking the shell that owns
// it: an item by name, its auto-enable flag (whether the menu's enabling pass enables the
// item by itself), and handlers that run an item while a given widget has the focus.
// The program installs the shell's menu at start-up; tests install a recording one.
class EditMenu {
public:
    virtual ~EditMenu();

    virtual bool hasItem(const QString& name) const = 0;
    // False for an item the menu lacks.
    virtual bool AutoEnable(const QString& name) const = 0;
    // Nothing for an item the menu lacks.
    virtual void setAutoEnable(const QString& name, bool on) = 0;
    // Runs `handler` for the item while `focus` has the keyboard focus, before the menu's
    // own handling; an empty handler removes it. The handler goes with the object.
    virtual void setFocusHandler(const QString& name, QObject* focus, std::function<void()> handler) = 0;

    // The installed menu, or none before one is installed (the controls then skip it).
    static EditMenu* installed();
    // Installs a menu (not owned); nullptr removes it.
    static void install(EditMenu* menu);
};
