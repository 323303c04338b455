/*
 * Draws a strip of tabs and handles its mouse input. The tabs are owned in index order, while a
 * second list of bare pointers keeps the drawing order, and its last entry is the selection. Mouse
 * events offer their point to the more-tabs button and the tabs, and a completed click ends in
 * setValue or removeTab. Painting goes through a back buffer and decides which tabs fit; the next
 * layout builds on that result. Layout in turn sets lengths, positions and indexes.
 */
#pragma once

#include "ui/tabstrip/CustomTab.h"
#include "ui/tabstrip/LittleMiscButton.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QStackedWidget;

// A drawn strip of tabs along one edge. The selected tab is drawn in front; tabs that do
// not fit are hidden and offered in a menu behind a small more-tabs button; an attached
// page panel follows the selection.
class CustomTabPanelTabs : public QWidget {
    Q_OBJECT

public:
    explicit CustomTabPanelTabs(QWidget* parent = nullptr);
    ~CustomTabPanelTabs() override;

    void appendTab(const QString& caption);
    void appendTab(const QString& caption, const MaskedPicture& icon, bool closeBox, const QVariant& tag);
    void attachPanel(QStackedWidget* panel);
    void detachPanel();
    void clear();
    void removeTab(qint64 index);
    void Repaint();
    qint64 tabCount() const { return qint64(tabs.size()); }

    QString caption(qint64 index) const;
    void setCaption(qint64 index, const QString& text);
    bool closeBox(qint64 index) const;
    void setCloseBox(qint64 index, bool on);
    MaskedPicture icon(qint64 index) const;
    void setIcon(qint64 index, const MaskedPicture& picture);
    bool enabled(qint64 index) const;
    void setEnabled(qint64 index, bool on);
    QVariant Tag(qint64 index) const;
    void setTag(qint64 index, const QVariant& tag);
    using QWidget::setEnabled;

    qint64 Facing() const { return tabFacing; }
    void setFacing(qint64 facing);
    qint64 value() const;
    void setValue(qint64 requested);

    // Answers CancelRemoveTab; True stops a removal. Without one nothing is stopped.
    void setCancelRemoveTab(std::function<bool(qint64 index)> handler) {
        cancelRemoveTab = std::move(handler);
    }

    // State for tests and benchmarks.
    const CustomTab* tab(qint64 index) const;
    qint64 hiddenTabIndex() const { return hiddenIndex; }
    const LittleMiscButton* moreTabsButton() const { return scrollRightIcn.get(); }
    const CustomTab* actionTab() const { return currentActionTab; }
    const QImage& backBuffer() const { return mBackBuffer; }

    // The grey of the separator band's end lines, and the wash's mask.
    static constexpr QRgb kEndLineColour = 0xAAAAAA;
    static constexpr int kWashMask = 0x88;
    // Serves as both the number of frames and the divisor of the distance, so the steps add up to
    // nearly the whole way.
    static constexpr int kAnimationFrames = 7;

signals:
    // Emitted at the first show, once the size is fixed and the more-tabs button exists.
    void Open();
    void PanelPageAdded(QStackedWidget* panel, qint64 index);
    // Emitted by appendTab as well as by a change through setValue, but not by a removal.
    void TabChanged(qint64 index);
    // The index is the one the tab had; the remaining tabs are already renumbered.
    void TabRemoved(qint64 index);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    friend class CustomTabPanelTabsProbe;

    void Event_Open();
    void Event_Paint(QPainter& g);
    bool Event_MouseDown(int px, int py);
    void Event_MouseDrag(int px, int py);
    void Event_MouseMove(int px, int py);
    void Event_MouseUp(int px, int py);
    void Event_MouseExit();

    void appendTab(std::unique_ptr<CustomTab> tab);
    void CheckBackBuffer();
    void Repaint(QPainter& g);
    void animateTabsLeft(qint64 start, qint64 target);
    void animateTabsUp(qint64 start, qint64 target);
    void doContextualMissingTabs();
    void doTabChange(qint64 index);
    void doTabRemove(qint64 index);
    qint64 drawIndex(qint64 index) const;
    void fitSize();
    void fixLocations();
    void moveTabToFront(qint64 index);
    void sizeChanged();
    bool tabFits(const CustomTab& tab) const;
    bool validIndex(qint64 index) const { return index >= 0 && index < tabCount(); }
    qint64 lengthOf(const CustomTab& tab) const;
    bool moreTabsShown() const { return scrollRightIcn && scrollRightIcn->visible; }

    // Owns the tabs. A tab's place here equals its index() after each fixLocations.
    std::vector<std::unique_ptr<CustomTab>> tabs;
    // The same tabs from back to front. An entry must leave this list before its tab is freed.
    std::vector<CustomTab*> drawOrder;
    qint64 tabFacing = 0;
    qint64 nextLoc = 0;
    // Lowest index that did not fit at the last paint, or the last index when all fitted, so it
    // tells of hidden tabs only while the more-tabs button is visible.
    qint64 hiddenIndex = 0;
    // Null until the first show, so each use tests it.
    std::unique_ptr<LittleMiscButton> scrollRightIcn;
    // Becomes null by itself when the panel is destroyed elsewhere.
    QPointer<QStackedWidget> panel;
    // The tab that took the last press, to which drags and the release go. It stays set after a
    // release until the next press, a clear or the tab's removal.
    CustomTab* currentActionTab = nullptr;
    QImage mBackBuffer;
    // Set by Event_Open and read by showEvent, so that opening happens once.
    bool mDoubleBuffer = false;
    bool pressTaken = false;
    std::function<bool(qint64)> cancelRemoveTab;
};
