/*
 * Shifts host points into the control's own space and paints the control's picture at the stored
 * position. Both directions share xPos and yPos: adjustCoordinates subtracts them from incoming
 * points, and the painter overload of update adds them back as the drawing origin. The
 * two-argument update goes through that overload without a painter, then asks the target to
 * repaint.
 */
#include "richtext/control/RichTextProxy.h"

#include <QPainter>

RichTextProxy::RichTextProxy(QWidget* parent) : RichText(parent) {
}

bool RichTextProxy::adjustCoordinates(int& x, int& y) const {
    x -= xPos;
    y -= yPos;
    return x >= 0 && x <= width() && y >= 0 && y <= height();
}

// x and y are copies here, so the caller's point stays unshifted, unlike with adjustCoordinates
// itself.
bool RichTextProxy::isPointInControl(int x, int y) const {
    return adjustCoordinates(x, y);
}

bool RichTextProxy::callConstructContexualMenu(QMenu*, int x, int y) {
    adjustCoordinates(x, y);
    return false;
}

bool RichTextProxy::callMouseDown(int x, int y) {
    adjustCoordinates(x, y);
    return false;
}

void RichTextProxy::callMouseDrag(int x, int y) {
    adjustCoordinates(x, y);
}

void RichTextProxy::callMouseMove(int x, int y) {
    adjustCoordinates(x, y);
}

void RichTextProxy::callMouseUp(int x, int y) {
    adjustCoordinates(x, y);
}

bool RichTextProxy::callMouseWheel(int x, int y, int, int) {
    adjustCoordinates(x, y);
    return false;
}

void RichTextProxy::setDimensions(int width, int height) {
    QWidget::resize(width, height);
}

void RichTextProxy::setPosition(int x, int y) {
    xPos = x;
    yPos = y;
}

void RichTextProxy::setReferences(QWidget* canvas) {
    target = canvas;
}

void RichTextProxy::setMouseCursor(std::optional<Qt::CursorShape> cursor) {
    if (!target)
        return;
    if (cursor)
        target->setCursor(*cursor);
    else
        target->unsetCursor();
}

void RichTextProxy::update(bool compose, bool draw) {
    update(nullptr, compose, draw);
    if (target)
        target->update();
}

void RichTextProxy::update(QPainter* g, bool compose, bool draw) {
    // The qualified call keeps this from dispatching back to the proxy's own override, which calls
    // this method and would recurse without end.
    RichText::update(compose, draw);
    const QImage* picture = getDisplayPicture();
    if (g && picture && !picture->isNull())
        g->drawImage(QPointF(xPos, yPos), *picture);
}
