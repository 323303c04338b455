/*
 * Raises Open at the first polish event, ahead of the base class's handling; the flag is set
 * beforehand, so later polishes raise nothing.
 */
#include "app/controls/PopupMenuPXR.h"

#include "app/controls/EventGuard.h"

#include <QEvent>

PopupMenuPXR::PopupMenuPXR(QWidget* parent) : QComboBox(parent) {
}

PopupMenuPXR::~PopupMenuPXR() = default;

void PopupMenuPXR::Event_Open() {
    emit Open();
}

bool PopupMenuPXR::event(QEvent* e) {
    if (e->type() == QEvent::Polish && !mOpened) {
        mOpened = true;
        EventGuard::run([this] { Event_Open(); });
    }
    return QComboBox::event(e);
}
