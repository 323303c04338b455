/*
 * Cuts one row that is too high into a run of lower rows. Each wrapped text cell is laid out into
 * lines once and keeps a cursor at the first line not yet placed. Each pass builds a new row,
 * takes from the wrapped cells the lines that fit and moves the cursors on, until no line is left.
 * The source row is only read, so a row that cannot be cut goes back as the same group.
 */
#include "reports/cReportBase.h"

#include "reports/engine/model/GroupItem.h"
#include "reports/engine/model/RectItem.h"
#include "reports/engine/model/TextItem.h"
#include "reports/engine/text/TextLineLayout.h"

#include <algorithm>
#include <cmath>

using namespace PXR_Pagrin;

namespace {
// What an auto-height text item adds below its measured text.
constexpr double kTextMargin = 5;

// The font a text item is measured in: its own style over the engine's defaults, as the
// item measures itself.
QFont measuringFont(const TextItem& item) {
    const StyleSet* s = item.Style().get();
    auto value = [s](const QString& key) {
        return s ? s->Lookup(key, Variant()) : Variant();
    };
    return TextLineLayout::pointFont(styleText(value(StyleKey::TextFont), StyleDefault::TextFont),
                                     styleDouble(value(StyleKey::TextSize), StyleDefault::TextSize),
                                     styleBool(value(StyleKey::TextBold), StyleDefault::TextBold),
                                     styleBool(value(StyleKey::TextItalic), StyleDefault::TextItalic),
                                     styleBool(value(StyleKey::TextUnderline), StyleDefault::TextUnderline));
}

// `lines` stays empty unless `wrapped` is set, so `next` moves only in cells that can be cut.
struct Cell {
    std::shared_ptr<TextItem> item;
    bool wrapped = false;
    std::vector<TextLineLayout::Line> lines;
    size_t next = 0; // first line not yet placed
};

std::shared_ptr<TextItem> copyCell(const TextItem& cell, const QString& text) {
    auto copy =
        std::make_shared<TextItem>(text, cell.Left(), cell.Top(), cell.Width(), cell.Height(), cell.Style());
    // The constructor takes text, frame and style only. Without these two flags a piece would not
    // wrap as its source did.
    copy->WrapLines(cell.WrapLines());
    copy->AutoAdjustHeight(cell.AutoAdjustHeight());
    return copy;
}

// How many lines from `from` on fit in `room` points of cell height (at least one).
size_t linesThatFit(const Cell& cell, double room) {
    const double setHeight = cell.item->Height();
    double total = 0;
    size_t count = 0;
    for (size_t i = cell.next; i < cell.lines.size(); ++i) {
        total += cell.lines[i].height;
        // The set height is a floor for the cell. With a set height of 40, lines of 10 and a room
        // of 100, nine lines need 95 and fit, ten need 105 and do not. The first line is taken
        // even without room, or SplitRow would never get past it.
        if (count > 0 && std::max(setHeight, std::ceil(total)) + kTextMargin > room)
            break;
        ++count;
    }
    return count;
}
} // namespace

std::vector<cReportBase::GroupPtr> cReportBase::SplitRow(const GroupPtr& row, double space) const {
    std::shared_ptr<RectItem> background;
    std::vector<Cell> cells;
    bool anyWrapped = false;
    for (const ItemPtr& item : row->Items()) {
        // Only the first rectangle is the background. A second one reaches the last branch and
        // leaves the row whole.
        if (auto rect = std::dynamic_pointer_cast<RectItem>(item); rect && !background) {
            background = rect;
        } else if (auto text = std::dynamic_pointer_cast<TextItem>(item)) {
            Cell cell{text, text->WrapLines() && text->AutoAdjustHeight(), {}, 0};
            if (cell.wrapped) {
                cell.lines =
                    TextLineLayout::layout(text->Text(), measuringFont(*text), std::trunc(text->Width()))
                        .lines;
                anyWrapped = true;
            }
            cells.push_back(std::move(cell));
        } else {
            return {row}; // a row of other items is not ours to cut
        }
    }
    if (!anyWrapped || !background)
        return {row};

    std::vector<GroupPtr> pieces;
    bool first = true;
    auto remaining = [&cells] {
        return std::any_of(cells.begin(), cells.end(),
                           [](const Cell& c) { return c.wrapped && c.next < c.lines.size(); });
    };
    // `first` forces one piece even when the wrapped cells hold no lines, so that the text of the
    // other cells is kept.
    while (first || remaining()) {
        std::shared_ptr<RectItem> rect;
        GroupPtr piece = NewRow(&rect);
        piece->Style(row->Style());
        double height = rect->Height();
        for (Cell& cell : cells) {
            QString text;
            if (cell.wrapped) {
                if (cell.next < cell.lines.size()) {
                    const size_t count = linesThatFit(cell, space - cell.item->Top());
                    // Cutting from the start of the first line to the end of the last keeps the
                    // breaks between them and drops what follows the last.
                    const auto& a = cell.lines[cell.next];
                    const auto& b = cell.lines[cell.next + count - 1];
                    text = cell.item->Text().mid(a.start, b.start + b.length - a.start);
                    cell.next += count;
                }
            } else if (first) {
                text = cell.item->Text();
            }
            // A cell with nothing left to show is still added, with empty text, so each piece has
            // the same cells in the same order.
            auto copy = copyCell(*cell.item, text);
            height = std::max(height, copy->Bounds().Height());
            piece->Append(copy);
        }
        // The background is already in the piece, but its height is known only after the highest
        // cell.
        rect->Height(height);
        pieces.push_back(piece);
        first = false;
        Yield(cReportCheckPoint::RowPiece);
    }
    return pieces;
}
