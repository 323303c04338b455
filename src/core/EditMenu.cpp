/*
 * Keeps one process-wide menu pointer, which install overwrites without deleting the previous
 * menu.
 */
#include "core/EditMenu.h"

namespace {

EditMenu* installedEditMenu = nullptr;

} // namespace

EditMenu::~EditMenu() = default;

EditMenu* EditMenu::installed() {
    return installedEditMenu;
}

void EditMenu::install(EditMenu* menu) {
    installedEditMenu = menu;
}
