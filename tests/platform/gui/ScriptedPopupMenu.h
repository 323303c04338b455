#pragma once

#include "platform/gui/PopupMenuAtPoint.h"

#include <functional>
#include <vector>

// Records what each pop-up offered and where, and answers with a scripted choice (-1 for a
// dismissed menu). Installed for the fixture's lifetime.
class ScriptedPopupMenu final : public PopupMenuAtPoint {
public:
    ScriptedPopupMenu() { PopupMenuAtPoint::install(this); }
    ~ScriptedPopupMenu() override { PopupMenuAtPoint::install(nullptr); }
    ScriptedPopupMenu(const ScriptedPopupMenu&) = delete;
    ScriptedPopupMenu& operator=(const ScriptedPopupMenu&) = delete;

    // Picks the item whose text equals `text`; nothing when none does.
    void pickText(const QString& text) {
        mPick = [text](const std::vector<Item>& items) {
            for (size_t i = 0; i < items.size(); ++i)
                if (items[i].text == text)
                    return int(i);
            return -1;
        };
    }
    void dismiss() {
        mPick = [](const std::vector<Item>&) {
            return -1;
        };
    }

    int choose(const std::vector<Item>& items, const QPoint& screenPoint) override {
        shown.push_back(items);
        points.push_back(screenPoint);
        return mPick ? mPick(items) : -1;
    }

    std::vector<std::vector<Item>> shown;
    std::vector<QPoint> points;

private:
    std::function<int(const std::vector<Item>&)> mPick;
};
