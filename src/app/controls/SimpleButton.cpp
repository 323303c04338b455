/*
 * Swaps a canvas between two pictures as the mouse presses, releases or leaves, and raises Action
 * on release. The current picture is a pointer to one of the object's own image members, so an
 * image the host assigns later shows at the next paint.
 */
#include "app/controls/SimpleButton.h"

#include "app/controls/EventGuard.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

SimpleButton::SimpleButton(QWidget* parent) : BufferedCanvas(parent) {
}

SimpleButton::~SimpleButton() = default;

void SimpleButton::Event_Paint(QPainter& g) {
    if (!pCurrentImage)
        pCurrentImage = &pImageOff;
    if (!pCurrentImage->isNull())
        g.drawImage(0, 0, *pCurrentImage);
}

void SimpleButton::showPicture(const QImage* picture) {
    pCurrentImage = picture;
    Refresh(false);
}

void SimpleButton::enterEvent(QEnterEvent*) {
    setCursor(Qt::PointingHandCursor);
}

void SimpleButton::leaveEvent(QEvent*) {
    showPicture(&pImageOff);
    unsetCursor();
}

void SimpleButton::mousePressEvent(QMouseEvent* e) {
    showPicture(&pImageOn);
    e->accept();
}

void SimpleButton::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    // A host may close the window that holds the button in its Action handler.
    const QPointer<SimpleButton> alive(this);
    EventGuard::run([this] { emit Action(); });
    // The rest picture returns only after the Action handlers have finished.
    if (alive)
        showPicture(&pImageOff);
}
