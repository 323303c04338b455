/*
 * Wraps a list of owned layout items into lines. Measuring and placing share one routine,
 * arrange(): heightForWidth() runs it without moving anything and setGeometry() runs it for real,
 * so both break the lines alike for the same width. Hidden items stay in the list but take no
 * place.
 */
#include "platform/gui/FlowLayout.h"

#include <QStyle>
#include <QWidget>

#include <algorithm>

FlowLayout::FlowLayout(QWidget* parent) : QLayout(parent) {
}

FlowLayout::~FlowLayout() {
    // takeAt() gives null once the list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item) {
    mItems.append(item);
}

int FlowLayout::count() const {
    return int(mItems.size());
}

QLayoutItem* FlowLayout::itemAt(int index) const {
    return index >= 0 && index < count() ? mItems.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
    return index >= 0 && index < count() ? mItems.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const {
    return {};
}

bool FlowLayout::hasHeightForWidth() const {
    return true;
}

int FlowLayout::heightForWidth(int width) const {
    // The zero height does no harm: arrange() reads only the position and width.
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : mItems) {
        // As in arrange(): a hidden item takes no place, however wide it would choose to be.
        if (!item->isEmpty())
            size = size.expandedTo(QSize(itemWidth(item), item->minimumSize().height()));
    }
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const {
    return minimumSize();
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::itemWidth(const QLayoutItem* item) {
    const auto* sized = dynamic_cast<const FlowSizedItem*>(item->widget());
    if (!sized)
        return item->sizeHint().width();
    int width = sized->flowAutoWidth() ? sized->flowOptimalWidth() : item->sizeHint().width();
    if (sized->flowMaxWidth() > 0)
        width = std::min(width, sized->flowMaxWidth());
    // Applied last, so the minimum wins over a smaller maximum: bounds of 100 and 80 give 100.
    if (sized->flowMinWidth() > 0)
        width = std::max(width, sized->flowMinWidth());
    return width;
}

int FlowLayout::gap() const {
    if (spacing() >= 0)
        return spacing();
    // A style may answer with a negative spacing; held at 0, it cannot make items overlap.
    const QWidget* owner = parentWidget();
    return owner
               ? std::max(0, owner->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, owner))
               : 0;
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int space = gap();
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    for (QLayoutItem* item : mItems) {
        if (item->isEmpty())
            continue;
        // right() is the last pixel inside, hence the + 1 below. In a width of 100 with gaps of
        // 10, items 40, 40 and 30 wide would start at 0, 50 and 100; the third would end at 130,
        // so it wraps.
        const QSize size(itemWidth(item), item->sizeHint().height());
        // An item wider than the whole area still gets a line of its own.
        if (x > area.x() && x + size.width() > area.right() + 1) {
            x = area.x();
            y += lineHeight + space;
            lineHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), size));
        x += size.width() + space;
        lineHeight = std::max(lineHeight, size.height());
    }
    // y already counts the top margin through area, so only the bottom one is added.
    return y + lineHeight - rect.y() + contentsMargins().bottom();
}
