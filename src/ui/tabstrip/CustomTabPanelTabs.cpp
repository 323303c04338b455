// The strip's tabs, selection, removal, layout and overflow menu.
#include "ui/tabstrip/CustomTabPanelTabs.h"

#include "platform/gui/PopupMenuAtPoint.h"
#include "ui/tabstrip/TabStripPictures.h"

#include <QStackedWidget>

#include <cmath>

namespace {
int pictureWidth(const char* name) {
    return TabStripPictures::picture(QLatin1String(name))->width();
}
int pictureHeight(const char* name) {
    return TabStripPictures::picture(QLatin1String(name))->height();
}
} // namespace

CustomTabPanelTabs::CustomTabPanelTabs(QWidget* parent) : QWidget(parent) {
    // Without tracking, Qt reports moves only while a button is held, and the hover handling in
    // mouseMoveEvent would not run.
    setMouseTracking(true);
}

CustomTabPanelTabs::~CustomTabPanelTabs() = default;

void CustomTabPanelTabs::appendTab(const QString& caption) {
    appendTab(std::make_unique<CustomTab>(caption, MaskedPicture(), false, QVariant(), tabFacing,
                                          devicePixelRatioF()));
}

void CustomTabPanelTabs::appendTab(const QString& caption, const MaskedPicture& icon, bool closeBox,
                                   const QVariant& tag) {
    appendTab(std::make_unique<CustomTab>(caption, icon, closeBox, tag, tabFacing, devicePixelRatioF()));
}

// Puts the tab at nextLoc, the running end of the strip, and makes it the selected one. Layout and
// painting come before the page and the signals, so listeners find the strip complete.
void CustomTabPanelTabs::appendTab(std::unique_ptr<CustomTab> tab) {
    // The position across the strip leaves room for the separator band, which Repaint draws at the
    // top for facing 1 and at the left for facing 2. For 0 and 3 the band is on the far side, so
    // tabs start at 0.
    switch (tabFacing) {
    case 0:
        tab->setY(0);
        break;
    case 1:
        tab->setY(pictureHeight("tabSeparatorS"));
        break;
    case 2:
        tab->setX(pictureWidth("tabSeparatorW"));
        break;
    case 3:
        tab->setX(0);
        break;
    default:
        break;
    }
    if (tabFacing == 0 || tabFacing == 1)
        tab->setX(nextLoc);
    else
        tab->setY(nextLoc);
    // Read before the push, so the index equals the tab's place in `tabs`: the first tab gets 0.
    tab->setIndex(tabCount());
    // The bare pointer has to be taken before the move below empties `tab`. Being last in
    // drawOrder is what selects the tab.
    drawOrder.push_back(tab.get());
    tabs.push_back(std::move(tab));
    sizeChanged();
    Repaint();
    if (panel) {
        // Page numbers are taken to equal tab indexes, so an empty panel should be attached before
        // the first tab is appended.
        panel->addWidget(new QWidget(panel));
        emit PanelPageAdded(panel, value());
    }
    doTabChange(value());
}

// A null panel is ignored; detachPanel is the way to let go of one.
void CustomTabPanelTabs::attachPanel(QStackedWidget* newPanel) {
    if (newPanel)
        panel = newPanel;
}

void CustomTabPanelTabs::detachPanel() {
    panel = nullptr;
}

void CustomTabPanelTabs::clear() {
    currentActionTab = nullptr; // it would point at a freed tab
    // drawOrder holds bare pointers, so it is emptied before `tabs` frees what they point at.
    drawOrder.clear();
    tabs.clear();
    Repaint();
}

const CustomTab* CustomTabPanelTabs::tab(qint64 index) const {
    return validIndex(index) ? tabs[size_t(index)].get() : nullptr;
}

QString CustomTabPanelTabs::caption(qint64 index) const {
    return validIndex(index) ? tabs[size_t(index)]->caption() : QString();
}

// The tab may come out at another length, so the strip is laid out again before it is painted.
// setCloseBox and setIcon follow the same order.
void CustomTabPanelTabs::setCaption(qint64 index, const QString& text) {
    if (!validIndex(index))
        return;
    tabs[size_t(index)]->setCaption(text);
    sizeChanged();
    Repaint();
}

bool CustomTabPanelTabs::closeBox(qint64 index) const {
    return validIndex(index) && tabs[size_t(index)]->closeBox();
}

void CustomTabPanelTabs::setCloseBox(qint64 index, bool on) {
    if (!validIndex(index))
        return;
    tabs[size_t(index)]->setCloseBox(on);
    sizeChanged();
    Repaint();
}

MaskedPicture CustomTabPanelTabs::icon(qint64 index) const {
    return validIndex(index) ? tabs[size_t(index)]->icon() : MaskedPicture();
}

void CustomTabPanelTabs::setIcon(qint64 index, const MaskedPicture& picture) {
    if (!validIndex(index))
        return;
    tabs[size_t(index)]->setIcon(picture);
    sizeChanged();
    Repaint();
}

bool CustomTabPanelTabs::enabled(qint64 index) const {
    return validIndex(index) && tabs[size_t(index)]->enabled;
}

// Disabling changes no length, so no layout is needed. A selected tab stays selected when
// disabled; setValue only refuses to move to it.
void CustomTabPanelTabs::setEnabled(qint64 index, bool on) {
    if (!validIndex(index))
        return;
    tabs[size_t(index)]->enabled = on;
    Repaint();
}

QVariant CustomTabPanelTabs::Tag(qint64 index) const {
    return validIndex(index) ? tabs[size_t(index)]->tag : QVariant();
}

void CustomTabPanelTabs::setTag(qint64 index, const QVariant& tag) {
    if (validIndex(index))
        tabs[size_t(index)]->tag = tag;
}

// Set the facing before appending tabs: a tab takes its facing when it is made and offers no
// setter for it.
void CustomTabPanelTabs::setFacing(qint64 facing) {
    if (facing == tabFacing)
        return;
    tabFacing = facing;
    fitSize();
}

// The selection has no field of its own; it is the last tab in drawing order, or -1 for an empty
// strip.
qint64 CustomTabPanelTabs::value() const {
    return drawOrder.empty() ? -1 : drawOrder.back()->index();
}

// Requests beyond either end wrap round. With tabs 0 to 4 and 2 selected, 3 selects 3, 7 selects
// 0, -1 selects 4, and 2 returns at once.
void CustomTabPanelTabs::setValue(qint64 requested) {
    const qint64 last = tabCount() - 1;
    qint64 target = 0;
    if (requested >= 0 && requested <= last && requested != value())
        target = requested;
    else if (requested > last)
        target = 0;
    else if (requested < 0 && requested != value())
        target = last;
    else
        return;
    // This also guards the range, as enabled() is false for an index without a tab, for instance
    // on an empty strip. A disabled target is not skipped for the next one; the selection stays.
    if (enabled(target)) {
        moveTabToFront(target);
        doTabChange(target);
    }
    Repaint();
}

// Needs a valid index. The other tabs keep their order: bringing 1 forward in 0, 1, 2 gives 0, 2,
// 1, so the former selection lies just beneath.
void CustomTabPanelTabs::moveTabToFront(qint64 index) {
    if (tabs.empty())
        return;
    drawOrder.erase(drawOrder.begin() + drawIndex(index));
    drawOrder.push_back(tabs[size_t(index)].get());
}

// Searches by the index stored in each tab, which fixLocations keeps in step with `tabs`. An
// unknown index also gives 0, so ask only for tabs that exist.
qint64 CustomTabPanelTabs::drawIndex(qint64 index) const {
    for (size_t i = 0; i < drawOrder.size(); ++i)
        if (drawOrder[i]->index() == index)
            return qint64(i);
    return 0;
}

// The page is switched first, so listeners to the signal already see the new one.
void CustomTabPanelTabs::doTabChange(qint64 index) {
    if (panel)
        panel->setCurrentIndex(int(index));
    emit TabChanged(index);
}

void CustomTabPanelTabs::removeTab(qint64 index) {
    // The handler is asked before the range check, so it must cope with an index that has no tab.
    if (cancelRemoveTab && cancelRemoveTab(index))
        return;
    if (!validIndex(index))
        return;
    CustomTab* removed = tabs[size_t(index)].get();
    // Must run while the tabs still carry their old indexes. If the selected tab goes, the one
    // drawn just beneath it becomes the selection.
    drawOrder.erase(drawOrder.begin() + drawIndex(index));
    // Keeps the tab alive through the repaints of the slide; it is freed by the reset below.
    std::unique_ptr<CustomTab> owned = std::move(tabs[size_t(index)]);
    tabs.erase(tabs.begin() + index);
    // A click on a close box arrives here with currentActionTab set to this very tab, and a later
    // mouse event must not reach it once freed.
    if (currentActionTab == removed)
        currentActionTab = nullptr;

    // Where the following tab should come to rest, by the same rule as fixLocations: a tab before
    // it at 90, 100 long with an overlap of 10, gives 180. With none before it, 0.
    qint64 target = 0;
    if (index > 0) {
        const CustomTab& before = *tabs[size_t(index - 1)];
        const int overlap = pictureWidth("rightTabOutline");
        target = (tabFacing == 0 || tabFacing == 1) ? before.x() + before.width() - overlap
                                                    : before.y() + before.height() - overlap;
    }
    // The removed tab is out of the lists already, so the slide moves the tabs that
    // followed it, now starting at the removed index.
    if (tabFacing == 0 || tabFacing == 1)
        animateTabsLeft(index, target);
    else
        animateTabsUp(index, target);
    owned.reset();
    doTabRemove(index);
}

void CustomTabPanelTabs::doTabRemove(qint64 index) {
    if (panel) {
        if (QWidget* page = panel->widget(int(index))) {
            // removeWidget only takes the page out of the stack. Deleting it later, from the event
            // loop, lets code of the page that is still running finish.
            panel->removeWidget(page);
            page->deleteLater();
        }
    }
    // Renumbers the tabs, so it has to precede value(): with 3 selected, removing tab 1 makes the
    // selection 2, which is also its page's new number.
    sizeChanged();
    if (panel)
        panel->setCurrentIndex(int(value()));
    emit TabRemoved(index);
}

// Fixes only the side across the strip and leaves the length to the surrounding layout.
void CustomTabPanelTabs::fitSize() {
    const int thickness = pictureHeight("tabBackground") + pictureHeight("tabSeparator");
    if (tabFacing == 0 || tabFacing == 1)
        setFixedHeight(thickness);
    else if (tabFacing == 2 || tabFacing == 3)
        setFixedWidth(thickness);
}

qint64 CustomTabPanelTabs::lengthOf(const CustomTab& t) const {
    return (tabFacing == 2 || tabFacing == 3) ? t.height() : t.width();
}

// Lays the tabs end to end, each overlapping the one before, and renumbers them. Three tabs of 100
// with an overlap of 10 start at 0, 90 and 180 and leave nextLoc at 270.
void CustomTabPanelTabs::fixLocations() {
    nextLoc = 0;
    const int overlap = pictureWidth("rightTabOutline");
    for (size_t i = 0; i < tabs.size(); ++i) {
        CustomTab& t = *tabs[i];
        if (tabFacing == 2 || tabFacing == 3)
            t.setY(nextLoc);
        else
            t.setX(nextLoc);
        t.setIndex(qint64(i));
        nextLoc += lengthOf(t) - overlap;
    }
}

// Stretches or shrinks the shown tabs to fill the strip. With 500 to fill and three tabs of 100
// overlapping by 10, the last ends at 280, free is 210 and delta 70; tabs of 170 then end at 490,
// one overlap short of the edge.
void CustomTabPanelTabs::sizeChanged() {
    // Before the strip has opened there is no button, and every tab counts as shown.
    qint64 last = tabCount() - 1;
    // Relies on what the last paint found: tabs from hiddenIndex on keep their length.
    if (moreTabsShown())
        last = std::min(hiddenIndex - 1, tabCount() - 1);
    if (last < 0) {
        fixLocations();
        return;
    }
    const CustomTab& lastTab = *tabs[size_t(last)];
    const bool horizontal = !(tabFacing == 2 || tabFacing == 3);
    const qint64 stripLength = horizontal ? width() : height();
    const qint64 position = horizontal ? lastTab.x() : lastTab.y();
    const qint64 free = stripLength - (position + lengthOf(lastTab) + pictureWidth("rightTabOutline"));
    // Negative when the tabs run past the end, which shrinks them. tabCount() cannot be 0 here,
    // because `last` is at least 0.
    const qint64 delta = std::lround(double(free) / double(tabCount()));
    if (delta != 0) {
        for (qint64 i = 0; i <= last; ++i) {
            CustomTab& t = *tabs[size_t(i)];
            if (horizontal)
                t.setWidth(t.width() + delta);
            else
                t.setHeight(t.height() + delta);
        }
    }
    fixLocations();
}

bool CustomTabPanelTabs::tabFits(const CustomTab& t) const {
    if (t.picture().isNull())
        return false; // a tab without pictures (a facing outside 0 to 3) is never shown
    if (tabFacing == 2 || tabFacing == 3)
        return t.y() + t.height() <= height();
    return t.x() + t.width() <= width();
}

void CustomTabPanelTabs::doContextualMissingTabs() {
    std::vector<PopupMenuAtPoint::Item> items;
    // The tag carries the tab's index because menu positions start at 0: with hiddenIndex 3, the
    // second item has position 1 and tag 4.
    for (qint64 i = hiddenIndex; i < tabCount(); ++i)
        items.push_back({caption(i), QVariant(i), i == value()});
    const QPoint point = mapToGlobal(QPoint(width(), scrollRightIcn ? scrollRightIcn->y : 0));
    const int chosen = PopupMenuAtPoint::instance().choose(items, point);
    // A result outside the list leaves the selection alone.
    if (chosen >= 0 && size_t(chosen) < items.size())
        setValue(items[size_t(chosen)].tag.toLongLong());
}
