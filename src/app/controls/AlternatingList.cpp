/*
 * Paints table cells through a delegate that asks the list for the fill, lets the host draw
 * through two hooks and leaves the rest to the style. The hooks raise signals by default, and a
 * subclass may override them. The first polish event resets the tint and row choice before raising
 * Open, so a host's own values last only if set in Open or later.
 */
#include "app/controls/AlternatingList.h"

#include "app/controls/EventGuard.h"
#include "app/controls/qovColors.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

class AlternatingListDelegate final : public QStyledItemDelegate {
public:
    explicit AlternatingListDelegate(AlternatingList* list) : QStyledItemDelegate(list), mList(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        const int row = index.row();
        const int column = index.column();

        // Each hook runs between its own save and restore, so a pen, clip or transform left set by
        // the host does not reach the text or the next cell.
        painter->save();
        const QColor fill = mList->cellFill(row, selected);
        if (fill.isValid())
            painter->fillRect(option.rect, fill);
        EventGuard::run([&] { mList->Event_cellBackgroundPaint(*painter, row, column); });
        painter->restore();

        bool handled = false;
        painter->save();
        EventGuard::run([&] {
            handled = mList->Event_CellTextPaint(*painter, row, column, option.rect.x(), option.rect.y());
        });
        painter->restore();

        QStyleOptionViewItem cell(option);
        initStyleOption(&cell, index);
        // The background is painted above; the style must add neither selection nor hover.
        cell.state &= ~(QStyle::State_Selected | QStyle::State_MouseOver | QStyle::State_HasFocus);
        cell.backgroundBrush = Qt::NoBrush;
        if (handled) {
            // Clearing just the text lets the style still draw the item's other parts, such as an
            // icon.
            cell.text.clear();
        } else {
            cell.font.setBold(selected);
            const QColor text = selected ? QColor(0xFF, 0xFF, 0xFF) : QColor(0, 0, 0);
            cell.palette.setColor(QPalette::Text, text);
            // Both roles get the same colour, so the result does not depend on which one the style
            // picks.
            cell.palette.setColor(QPalette::HighlightedText, text);
        }
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
    }

private:
    AlternatingList* mList;
};

AlternatingList::AlternatingList(QWidget* parent) : QTableWidget(parent), mAlternateColor(kAlternateColor) {
    // The view does not own its delegate; the list deletes it as its parent.
    setItemDelegate(new AlternatingListDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setShowGrid(false);
    verticalHeader()->hide();
}

AlternatingList::~AlternatingList() = default;

void AlternatingList::SetAlternatingColor(const QColor& color) {
    mAlternateColor = color;
    viewport()->update();
}

void AlternatingList::SetAlternatingRows(bool value) {
    mAlternateRows = value;
}

QColor AlternatingList::cellFill(int row, bool selected) const {
    if (selected)
        return qovColors::iAppsHighLightColor();
    // Rows count from 0: with alternation on, rows 0 and 2 are tinted and row 1 gets an invalid
    // colour, which paint skips. With it off, every unselected row is tinted.
    if (!mAlternateRows || row % 2 == 0)
        return mAlternateColor;
    return {};
}

void AlternatingList::Event_Open() {
    emit Open();
}

void AlternatingList::Event_cellBackgroundPaint(QPainter& g, int row, int column) {
    emit cellBackgroundPaint(g, row, column);
}

bool AlternatingList::Event_CellTextPaint(QPainter& g, int row, int column, int x, int y) {
    bool handled = false;
    // A slot answers through the reference, so it must be connected directly; a queued one would
    // run too late.
    emit CellTextPaint(g, row, column, x, y, handled);
    return handled;
}

bool AlternatingList::event(QEvent* e) {
    if (e->type() == QEvent::Polish && !mOpened) {
        // Set before the hook runs, so another polish event cannot raise Open again.
        mOpened = true;
        mAlternateRows = true;
        mAlternateColor = QColor(kAlternateColor);
        EventGuard::run([this] { Event_Open(); });
    }
    return QTableWidget::event(e);
}
