#include "richtext/control/RichText.h"

#include "core/EventGuard.h"
#include "core/RuntimeException.h"
#include "platform/paint/SystemColors.h"
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXPage.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/modHiDPT.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <utility>

QRect RichText::windowGeometryOf(const QWidget* widget) const {
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

void RichText::adjustDisplayPicture() {
    const QWindow* shown = window() ? window()->windowHandle() : nullptr;
    IsHiDPT = modHiDPT::ScalingFactor(shown) != 1.0f;
    const QRect control = windowGeometryOf(this);
    const int rightInset =
        isBarVisible(vScrollbar) ? (control.left() + control.width()) - windowGeometryOf(vScrollbar).left() - 1 : 0;
    const int bottomInset =
        isBarVisible(hScrollbar) ? (control.top() + control.height()) - windowGeometryOf(hScrollbar).top() - 1 : 0;
    int width = std::max(control.width() - rightInset - 2, 1);
    int height = std::max(control.height() - bottomInset - 2, 1);
    if (IsHiDPT) {
        width *= 2;
        height *= 2;
    }
    // A picture of the same size keeps its content: only a change of size redraws whole.
    if (picDisplay.isNull() || picDisplay.width() != width || picDisplay.height() != height) {
        picDisplay = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
        picDisplay.fill(Qt::white);
        displayBehind = true;
    }
    if (doc)
        doc->adjustClippingPage();
}

QImage* RichText::getDisplay() {
    return picDisplay.isNull() ? nullptr : &picDisplay;
}

const QImage* RichText::getDisplayPicture() const {
    return picDisplay.isNull() ? nullptr : &picDisplay;
}

qint64 RichText::getDisplayWidth() const {
    return picDisplay.width();
}

qint64 RichText::getDisplayHeight() const {
    return picDisplay.height();
}

void RichText::paintEvent(QPaintEvent* /*e*/) {
    EventGuard::run([this] {
        QPainter g(this);
        Event_Paint(g);
    });
}

void RichText::Event_Paint(QPainter& g) {
    // The areas Qt asks for are not consulted: copying the one picture is the whole paint.
    QRect shown;
    if (!picDisplay.isNull()) {
        shown = IsHiDPT ? QRect(1, 1, picDisplay.width() / 2, picDisplay.height() / 2)
                        : QRect(QPoint(1, 1), picDisplay.size());
        g.drawImage(QRectF(shown), picDisplay);
    }
    // The widget paints opaquely: whatever the picture leaves (the rim inside the border,
    // the strip between the picture and a bar) would otherwise show what lay there before.
    for (const QRect& rest : QRegion(rect()).subtracted(QRegion(shown)))
        g.fillRect(rest, Qt::white);
    drawCorner(g);
    drawBorder(g);
    if (events.Paint)
        events.Paint(g);
}

void RichText::drawBorder(QPainter& g) {
    if (!mDrawControlBorder)
        return;
    g.save();
    g.setPen(QPen(SystemColors::fromSystemValue(mBorderColor), 1));
    g.setBrush(Qt::NoBrush);
    g.drawRect(0, 0, width() - 1, height() - 1);
    g.restore();
}

void RichText::drawCorner(QPainter& g) {
    if (!isBarVisible(hScrollbar) || !isBarVisible(vScrollbar))
        return;
    const QRect control = windowGeometryOf(this);
    const QRect horizontal = windowGeometryOf(hScrollbar);
    const QRect vertical = windowGeometryOf(vScrollbar);
    const int x = horizontal.left() - control.left() + horizontal.width();
    const int y = vertical.top() - control.top() + vertical.height();
    g.fillRect(x, y, width() - x, height() - y, Qt::white);
}

void RichText::drawMisspelledIndicator(QPainter& g, int x1, int y1, int x2, int y2) {
    drawMisspellingMark(g, x1, y1, x2, y2);
}

void RichText::drawBackground() {
    if (isPageViewMode() && !hasMoved)
        return;
    const QColor colour = isPageViewMode() ? SystemColors::fromSystemValue(mBackgroundColor) : QColor(Qt::white);
    picDisplay.fill(colour);
}

void RichText::draw() {
    const std::optional<ChangedRows> changed = std::exchange(changedRows, std::nullopt);
    repaintedArea = QRect();
    if (inhibitUpdates || !doc || picDisplay.isNull()) {
        displayBehind = true;
        return;
    }
    hasMoved = hasMoved || yDisplayPosition != lastYDisplayPosition || xDisplayPosition != lastXDisplayPosition;
    const bool rowsOnly = changed && mayRepaintChangedRowsOnly(*doc, *changed);
    if (!rowsOnly)
        drawBackground();
    // One painter at a time on the picture: the host's ends before the document's begins.
    if (events.PreDisplayDraw) {
        QPainter g(&picDisplay);
        events.PreDisplayDraw(g);
    }
    xDisplayAlignmentOffset = calculateDisplayAlignmentOffset(mDisplayAlignment);
    const qint64 x = isSingleViewMode() ? xDisplayAlignmentOffset : xDisplayPosition + xDisplayAlignmentOffset;
    // Until this drawing has gone through, the display is not what the document shows.
    displayBehind = true;
    // A typed key changes a few rows; the rest of the display stays as it was drawn.
    if (rowsOnly)
        doc->setRedrawRows(RXDocument::RedrawRows{changed->top, changed->end});
    try {
        doc->draw(x, yDisplayPosition, picDisplay.height());
    } catch (...) {
        doc->setRedrawRows(std::nullopt);
        throw;
    }
    doc->setRedrawRows(std::nullopt);
    if (events.PostDisplayDraw) {
        QPainter g(&picDisplay);
        events.PostDisplayDraw(g);
    }
    lastYDisplayPosition = yDisplayPosition;
    lastXDisplayPosition = xDisplayPosition;
    hasMoved = false;
    rememberDrawn(*doc);
    if (rowsOnly) {
        // The rows on the display, and a pixel more each side for the rounding of the
        // page's top; the picture lies one pixel in from the control's edge.
        const qint64 v = qint64(std::trunc(getDisplayScale() * doc->getTopMargin() * 72.0)) + yDisplayPosition;
        const qint64 top = std::clamp<qint64>(changed->top + v - 1, 0, picDisplay.height());
        const qint64 end = changed->end < 0 ? picDisplay.height()
                                            : std::clamp<qint64>(changed->end + v + 1, top, picDisplay.height());
        repaintedArea = QRect(0, int(top), width(), int(end - top) + 2);
    }
}

void RichText::rememberDrawn(const RXDocument& document) {
    displayBehind = false;
    drawnSelection = document.isSelected() || document.isInResizeMode();
    drawnCaretParagraph = document.getInsertionOffset().paragraph;
    drawnClippingPage = document.getClippingPage();
    drawnClippingKey = drawnClippingPage ? drawnClippingPage->cacheKey() >> 32 : 0;
}

// Only edit and normal view at full size, with nothing of the host's drawn on the display
// or the page: page view draws whole pages, and a zoom or a host may change any row.
std::optional<RichText::ChangedRows> RichText::paragraphsAboutToBeLaidOut(const RXDocument& document) const {
    if (isPageViewMode() || IsHiDPT || scale != 1.0 || getDisplayScale() != 1.0 || events.PreDisplayDraw ||
        events.PostDisplayDraw || events.PrePageDraw || events.PostPageDraw || !document.hasDirtyParagraphs())
        return std::nullopt;
    const std::shared_ptr<RXPage> page = document.getPage(0);
    const qint64 count = document.getParagraphCount();
    if (!page || document.getNumberOfPages() != 1 || page->getParagraphCount() != count)
        return std::nullopt;
    const QList<qint64> dirty = document.getDirtyIndexes();
    const auto [low, high] = std::minmax_element(dirty.begin(), dirty.end());
    if (*low < 0 || *high >= count)
        return std::nullopt;
    ChangedRows rows{*low, *high, 0, -1};
    // The rows below the last paragraph laid out keep their place when its end stays.
    if (*high + 1 < count)
        rows.end = page->findParagraphPosition(*high + 1);
    return rows;
}

void RichText::keepChangedRows(const RXDocument& document, const ChangedRows& laidOut) {
    const std::shared_ptr<RXPage> page = document.getPage(0);
    const qint64 count = document.getParagraphCount();
    if (!page || document.getNumberOfPages() != 1 || page->getParagraphCount() != count || laidOut.last >= count)
        return;
    ChangedRows rows = laidOut;
    rows.top = page->findParagraphPosition(laidOut.first);
    if (laidOut.end >= 0 && page->findParagraphPosition(laidOut.last + 1) != laidOut.end)
        rows.end = -1;
    changedRows = rows;
}

// The caret is drawn with its paragraph, and a selection anywhere: both the caret's place
// of the last draw and its place now lie among the changed paragraphs, and nothing was
// selected then or is now.
bool RichText::mayRepaintChangedRowsOnly(const RXDocument& document, const ChangedRows& changed) const {
    if (displayBehind || hasMoved || drawnSelection || document.isSelected() || document.isInResizeMode())
        return false;
    const qint64 caret = document.getInsertionOffset().paragraph;
    const auto among = [&](qint64 paragraph) { return paragraph >= changed.first && paragraph <= changed.last; };
    if (!among(caret) || !among(drawnCaretParagraph))
        return false;
    // The clipping page keeps the rows that are not drawn again: it must be the one drawn.
    const QImage* clipping = document.getClippingPage();
    return clipping && clipping == drawnClippingPage && (clipping->cacheKey() >> 32) == drawnClippingKey;
}

void RichText::invalidateBackground() {
    hasMoved = true;
}

void RichText::update() {
    if (!inhibitUpdates)
        updateFlag = true;
}

void RichText::update(bool compose, bool draw) {
    if (inhibitUpdates || !initialized)
        return;
    updateFlag = false;
    RXDocument* document = checked(doc.get(), "document");
    std::optional<ChangedRows> laidOut;
    if (document->getParagraphCount() - 1 != lastParagraphCount) {
        document->markAllPagesDirty();
        lastParagraphCount = document->getParagraphCount() - 1;
    } else if (compose && draw) {
        laidOut = paragraphsAboutToBeLaidOut(*document);
    }
    changedRows.reset();
    if (compose) {
        // What is composed and not drawn now is not on the display until a whole draw.
        if (!draw && document->hasDirtyParagraphs())
            displayBehind = true;
        document->compose();
        adjustScrollbarParameters();
        if (laidOut)
            keepChangedRows(*document, *laidOut);
    }
    if (draw)
        this->draw();
    if (draw && !repaintedArea.isEmpty())
        QWidget::update(repaintedArea);
    else
        QWidget::update();
}

void RichText::updateDraw() {
    if (inhibitUpdates || !doc)
        return;
    if (updateFlag)
        update(doc->hasDirtyParagraphs(), true);
    if (scrollToCaretFlag) {
        scrollToCaret();
        scrollToCaretFlag = false;
    }
}

void RichText::updateFull() {
    if (inhibitUpdates)
        return;
    hasMoved = true;
    checked(doc.get(), "document")->markAllParagraphsDirty();
    update(true, true);
}

void RichText::updatePages(bool compose, bool draw) {
    checked(doc.get(), "document")->markAllPagesDirty();
    update(compose, draw);
}

void RichText::updatePartial(qint64 before, qint64 after) {
    hasMoved = true;
    checked(doc.get(), "document")->markAllVisibleParagraphsDirty(before, after);
    update(true, true);
}

void RichText::Refresh(bool /*eraseBackground*/) {
    update(true, true);
}

void RichText::resize() {
    if (!initialized)
        return;
    adjustScrollbars();
    adjustDisplayPicture();
    RXDocument* document = checked(doc.get(), "document");
    if (!isPageViewMode() && !isNormalViewMode())
        document->addDefaultTabStops(1, mDefaultTabStop);
    if (isEditViewMode()) {
        document->setPageWidth(double(picDisplay.width()) / document->getResolution());
        update(true, true);
        return;
    }
    adjustScrollbarParameters();
    hasMoved = true;
    draw();
}

void RichText::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    EventGuard::run([this] { resize(); });
}

void RichText::resetImageSize() {
    RXDocument* document = checked(doc.get(), "document");
    if (!document->isInResizeMode())
        return;
    if (auto picture = document->getResizePicture())
        picture->resetSize();
    updateFull();
}
