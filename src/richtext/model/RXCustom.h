#pragma once

#include "richtext/model/RXPicture.h"

#include <memory>
#include <optional>

class QMimeData;
class RXCustomTimer;

// An inline object drawn by the host: a host subclasses it and implements its events. It
// sits in a paragraph like a picture, paints itself into its picture on request, gets
// input in its own coordinates ((0, 0) is the top-left of its picture as last drawn) and,
// while it has the focus, idle calls at the period it asks for.
//
// An event that returns a value answers "none" (an empty optional) when the subclass does
// not implement it, so that the object can tell that from an answer of 0 or False.
class RXCustom : public RXPicture {
public:
    // Sides below 3 pixels are raised to 3. The object is complete only after open():
    // make() does both.
    RXCustom(IRichTextControl* parent, qint64 width, qint64 height, bool newId);
    ~RXCustom() override;

    // A new host object of type T, opened.
    template <typename T, typename... Args> static std::shared_ptr<T> make(Args&&... args) {
        auto object = std::make_shared<T>(std::forward<Args>(args)...);
        object->open();
        return object;
    }
    // Raises Open, then has the object paint its source picture at scale 1. Called once,
    // when the subclass is complete: a base constructor cannot reach the host's events.
    void open();

    void callDropObject(const QMimeData* obj, qint64 action) { DropObject(obj, action); }
    bool callKeyDown(const QString& key) override { return KeyDown(key).value_or(false); }
    void callGotFocus() override;
    void callLostFocus() override;
    void callIdle();
    void callMouseDown(qint64 x, qint64 y) override;
    bool callMouseDrag(qint64 x, qint64 y) override;
    // x and y in the control's display coordinates.
    void callMouseMovement(qint64 x, qint64 y) override;
    void callMouseUp(qint64 x, qint64 y) override;
    bool callMouseWheel(qint64 x, qint64 y, qint64 deltaX, qint64 deltaY) override;
    // Fills the picture white, then lets the object paint.
    void callPaint(QPainter& g, bool printing, double scale) override;
    void callResize() override;
    void callResized() override;

    void convertToLocalCoordinates(qint64& x, qint64& y) const;
    bool isPointOnSamePage(qint64 x, qint64 y) const;
    bool isMouseInsideControl() const { return mouseInside; }
    // Back to the source picture's size, repainted.
    void resetSize();
    // Repaints the source picture and has the control show it.
    void updateContents();

    RXCustomTimer* getIdleTimer() const { return idleTimer.get(); }

    qint64 iLastClickTime = 0;
    bool mouseInside = false;

protected:
    // The host's events.
    virtual void DropObject(const QMimeData* obj, qint64 action) {}
    // The idle period in milliseconds; 0 or less asks for no idle calls.
    virtual std::optional<qint64> GotFocus() { return std::nullopt; }
    // The next idle period; 0 or less keeps the current one.
    virtual std::optional<qint64> Idle() { return std::nullopt; }
    virtual std::optional<bool> KeyDown(const QString& key) { return std::nullopt; }
    virtual void LostFocus() {}
    virtual void MouseDown(qint64 x, qint64 y) {}
    virtual std::optional<bool> MouseDrag(qint64 x, qint64 y) { return std::nullopt; }
    virtual void MouseEnter() {}
    virtual void MouseExit() {}
    virtual void MouseMove(qint64 x, qint64 y) {}
    virtual void MouseUp(qint64 x, qint64 y) {}
    virtual std::optional<bool> MouseWheel(qint64 x, qint64 y, qint64 deltaX, qint64 deltaY) {
        return std::nullopt;
    }
    virtual void Open() {}
    virtual void Paint(QPainter& g, bool printing, double scale) {}
    // Unimplemented resize events leave the picture as it is: false.
    virtual bool Resize(QPainter& g) { return false; }
    virtual bool Resized(QPainter& g) { return false; }

    // The picture item's events.
    bool PaintForegroundEvent(QPainter& g, qint64 x, qint64 y, qint64 left, qint64 right, double beforeSpace,
                              double afterSpace, bool printing, double scale) override;
    bool printsItself() const override { return true; }
    // The host paints the object, not the item: no background of its own.
    void PaintBackground(QPainter&, qint64, qint64, qint64, qint64, double, double, bool, double) override {}

private:
    // The timer's owner; a timer outlives no object.
    std::unique_ptr<RXCustomTimer> idleTimer;
};
