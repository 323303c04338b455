#include "richtext/control/RichText.h"

#include "core/EventGuard.h"
#include "core/RuntimeException.h"
#include "platform/paint/SystemColors.h"
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/modHiDPT.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <QWindow>

#include <algorithm>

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
        g.drawImage(shown, picDisplay);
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
    if (inhibitUpdates || !doc || picDisplay.isNull())
        return;
    hasMoved = hasMoved || yDisplayPosition != lastYDisplayPosition || xDisplayPosition != lastXDisplayPosition;
    drawBackground();
    // One painter at a time on the picture: the host's ends before the document's begins.
    if (events.PreDisplayDraw) {
        QPainter g(&picDisplay);
        events.PreDisplayDraw(g);
    }
    xDisplayAlignmentOffset = calculateDisplayAlignmentOffset(mDisplayAlignment);
    const qint64 x = isSingleViewMode() ? xDisplayAlignmentOffset : xDisplayPosition + xDisplayAlignmentOffset;
    doc->draw(x, yDisplayPosition, picDisplay.height());
    if (events.PostDisplayDraw) {
        QPainter g(&picDisplay);
        events.PostDisplayDraw(g);
    }
    lastYDisplayPosition = yDisplayPosition;
    lastXDisplayPosition = xDisplayPosition;
    hasMoved = false;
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
    if (document->getParagraphCount() - 1 != lastParagraphCount) {
        document->markAllPagesDirty();
        lastParagraphCount = document->getParagraphCount() - 1;
    }
    if (compose) {
        document->compose();
        adjustScrollbarParameters();
    }
    if (draw)
        this->draw();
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
