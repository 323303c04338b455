#pragma once

#include <QPoint>
#include <QString>
#include <QVariant>

#include <vector>

// A pop-up menu shown at a screen point that blocks until the user chooses or dismisses it.
class PopupMenuAtPoint {
public:
    struct Item {
        QString text;
        QVariant tag;
        bool checked = false;
    };

    virtual ~PopupMenuAtPoint() = default;
    // The position of the chosen item in `items`, or -1 when nothing was chosen.
    virtual int choose(const std::vector<Item>& items, const QPoint& screenPoint) = 0;

    // The installed menu; QMenu::exec until another is installed.
    static PopupMenuAtPoint& instance();
    // Installs a menu (not owned); nullptr puts QMenu back.
    static void install(PopupMenuAtPoint* menu);
};
