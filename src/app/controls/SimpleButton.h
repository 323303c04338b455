#pragma once

#include "app/controls/BufferedCanvas.h"

// A push button drawn from two pictures: pImageOff at rest, pImageOn while the mouse
// button is held down on it. Action is raised when the mouse button is released, also
// when the pointer has left the button meanwhile.
// Its background is erased before each paint: Qt composes paints off screen, so that never
// flickers, and without it the pressed picture would stay wherever the rest picture is
// transparent or smaller than the button.
class SimpleButton : public BufferedCanvas {
    Q_OBJECT
public:
    explicit SimpleButton(QWidget* parent = nullptr);
    ~SimpleButton() override;

    // Set by the host; a null picture is not drawn.
    QImage pImageOff;
    QImage pImageOn;

signals:
    void Action();

protected:
    void Event_Paint(QPainter& g) override;

    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void showPicture(const QImage* picture);

    // Which of the two pictures is drawn; none until the first paint.
    const QImage* pCurrentImage = nullptr;
};
