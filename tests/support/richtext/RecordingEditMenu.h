#pragma once

#include "core/EditMenu.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

// An Edit menu for the rich-text control's tests: the five Edit items with the auto-enable
// flags a test gives them, every flag change in order, and the focus handlers registered.
// Installed for its lifetime.
class RecordingEditMenu final : public EditMenu {
public:
    RecordingEditMenu() {
        for (const char* name : {"EditUndo", "EditCut", "EditCopy", "EditPaste", "EditClear"})
            flags.insert(QLatin1String(name), true);
        EditMenu::install(this);
    }
    ~RecordingEditMenu() override { EditMenu::install(nullptr); }

    bool hasItem(const QString& name) const override { return flags.contains(name); }
    bool AutoEnable(const QString& name) const override { return flags.value(name, false); }
    void setAutoEnable(const QString& name, bool on) override {
        if (!flags.contains(name))
            return;
        flags[name] = on;
        changes.append(QStringLiteral("%1=%2").arg(name).arg(on ? 1 : 0));
    }
    void setFocusHandler(const QString& name, QObject* focus, std::function<void()> handler) override {
        handlers[name] = {QPointer<QObject>(focus), std::move(handler)};
    }

    // The items the menu has, with their flags; a test removes one to leave it out.
    QMap<QString, bool> flags;
    QStringList changes;
    QMap<QString, std::pair<QPointer<QObject>, std::function<void()>>> handlers;
};
