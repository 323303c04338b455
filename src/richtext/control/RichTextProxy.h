#pragma once

#include "richtext/control/RichText.h"

#include <QPointer>

class QMenu;
class QPainter;

// A rich-text control that never shows itself: it lays out and draws its document like any
// editor control, but its picture goes into a painter somebody else owns, with its top-left
// corner at a stored position in that painter's pixels. A host canvas (`target`), when
// there is one, is asked to repaint on every internal update and gets the pointer shapes;
// Qt paints a widget only in its own paint pass, so the picture itself reaches a painter
// only through update(g, …). No mouse or menu input reaches the editor through the proxy.
class RichTextProxy : public RichText {
    Q_OBJECT
public:
    explicit RichTextProxy(QWidget* parent = nullptr);

    using RichText::update;

    // A host point becomes a control point in place; true when it lies in the control, its
    // right and bottom edges included.
    bool adjustCoordinates(int& x, int& y) const;
    bool isPointInControl(int x, int y) const;

    // Each converts its point and does nothing else; those with an answer answer false.
    bool callConstructContexualMenu(QMenu* base, int x, int y) override;
    bool callMouseDown(int x, int y);
    void callMouseDrag(int x, int y);
    void callMouseMove(int x, int y);
    void callMouseUp(int x, int y);
    bool callMouseWheel(int x, int y, int deltaX, int deltaY);

    // The control's own width and height.
    void setDimensions(int width, int height);
    // Where the picture goes in the host's pixels.
    void setPosition(int x, int y);
    int getXPos() const { return xPos; }
    int getYPos() const { return yPos; }
    // The host canvas; none is allowed.
    void setReferences(QWidget* canvas);
    QWidget* getTarget() const { return target; }

    // The target's pointer; without a target nothing. The proxy's own never changes.
    void setMouseCursor(std::optional<Qt::CursorShape> cursor) override;
    // The control's update, then a repaint request to the target.
    void update(bool compose, bool draw) override;
    // The control's update, then its display picture drawn whole into g at the position;
    // with no painter only the update.
    void update(QPainter* g, bool compose, bool draw);

private:
    QPointer<QWidget> target;
    int xPos = 100;
    int yPos = 100;
};
