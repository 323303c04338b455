#include "app/controls/modGlobals_popup.h"

#include "core/RuntimeException.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QTime>
#include <QTimeEdit>

namespace {
bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// QVariant would also call the text "2" equal to the number 2; a tag's kind matters.
bool tagEquals(const QVariant& tag, const QVariant& value) {
    if (isNumber(tag) || isNumber(value))
        return isNumber(tag) && isNumber(value) && tag == value;
    return tag.typeId() == value.typeId() && tag == value;
}
} // namespace

void modGlobals::AddRowAndTag(QComboBox* menu, const QString& text, const QVariant& tag) {
    checked(menu, "popup menu");
    // QComboBox selects the first row put into an empty menu. Hosts fill a menu and then
    // select the stored value; when no row carries it, the menu must still have no row
    // selected (GetTag nil), and filling must not look like a choice of the user.
    const bool noneSelected = menu->currentIndex() == -1;
    const QSignalBlocker quiet(menu);
    menu->addItem(text);
    menu->setItemData(menu->count() - 1, tag);
    if (noneSelected)
        menu->setCurrentIndex(-1);
}

QVariant modGlobals::GetTag(const QComboBox* menu) {
    const int selected = checked(menu, "popup menu")->currentIndex();
    if (selected == -1)
        return {};
    return menu->itemData(selected);
}

void modGlobals::SetFromRowTag(QComboBox* menu, const QVariant& value) {
    checked(menu, "popup menu");
    for (int row = 0; row < menu->count(); ++row) {
        if (tagEquals(menu->itemData(row), value)) {
            menu->setCurrentIndex(row);
            return;
        }
    }
}

void modGlobals::SetFromText(QComboBox* menu, const QString& text) {
    checked(menu, "popup menu");
    for (int row = 0; row < menu->count(); ++row) {
        if (menu->itemText(row).compare(text, Qt::CaseInsensitive) == 0) {
            menu->setCurrentIndex(row);
            return;
        }
    }
}

void modGlobals::SetText(QComboBox* menu, const QString& text) {
    SetFromText(menu, text);
}

void modGlobals::SetToMidnight(QTimeEdit* control) {
    checked(control, "time control")->setTime(QTime(0, 0, 0));
}

void modGlobals::SetToMidnight24(QTimeEdit* control) {
    checked(control, "time control")->setTime(QTime(23, 59, 59));
}
