/*
 * Builds a fresh QMenu for each call and runs it modally, unless an installed replacement takes
 * the call instead.
 */
#include "platform/gui/PopupMenuAtPoint.h"

#include <QAction>
#include <QMenu>

namespace {
class QtPopupMenu final : public PopupMenuAtPoint {
public:
    int choose(const std::vector<Item>& items, const QPoint& screenPoint) override {
        QMenu menu;
        for (const Item& item : items) {
            QAction* action = menu.addAction(item.text);
            action->setCheckable(item.checked);
            action->setChecked(item.checked);
        }
        const QAction* chosen = menu.exec(screenPoint);
        // One action was added per item, in order, so an action's index is its item's: the second
        // of three gives 1.
        return chosen ? int(menu.actions().indexOf(const_cast<QAction*>(chosen))) : -1;
    }
};

// Read at each instance() call, so an installed menu must stay alive until it is replaced or reset
// with nullptr.
PopupMenuAtPoint* gInstalledMenu = nullptr;
} // namespace

PopupMenuAtPoint& PopupMenuAtPoint::instance() {
    static QtPopupMenu qtMenu;
    return gInstalledMenu ? *gInstalledMenu : qtMenu;
}

void PopupMenuAtPoint::install(PopupMenuAtPoint* menu) {
    gInstalledMenu = menu;
}
