#pragma once

#include "richtext/model/RXScrollbar.h"

#include <QPointer>
#include <QScrollBar>

#include <functional>

class RichText;

// A scroll bar that a host hands to the rich-text control: the widget behind the model's
// RXScrollbar, so that the document's line and page moves set this very bar and no
// position is kept twice. The host makes it like any QScrollBar and gives it its size
// before handing it over, since whether it scrolls across or down is judged from that
// size when it opens (its first polish): across when it is wider than high.
//
// A change of its value, whoever makes it (the user, the control, the document), moves
// its control's display; bound to no control, a change is an error, reported through the
// application's unhandled-exception handling.
class RXCScrollbar : public QScrollBar, public RXScrollbar {
    Q_OBJECT
public:
    // The bar's own events for its host; each optional.
    struct Events {
        std::function<void()> Close;
        std::function<void()> Open;
        std::function<void()> ValueChanged;
    };

    explicit RXCScrollbar(QWidget* parent = nullptr);
    explicit RXCScrollbar(Qt::Orientation orientation, QWidget* parent = nullptr);
    ~RXCScrollbar() override;

    Events events;

    // Set when the bar opens: true when it was wider than high then.
    bool horizontalScroll = false;
    // The control the bar scrolls, from setTarget until the bar closes.
    QPointer<RichText> target;

    // Binds the bar to `control`, replacing any earlier one.
    void setTarget(RichText* control);

    // The model's side: the QScrollBar's own maximum and value, which Qt keeps within
    // 0 … maximum. Values beyond an int are cut to it.
    qint64 Maximum() const override { return maximum(); }
    void setMaximum(qint64 value) override;
    qint64 Value() const override { return value(); }
    void setValue(qint64 position) override;
    // The slider's own names, which the model's side would otherwise make ambiguous.
    using QAbstractSlider::maximum;
    using QAbstractSlider::setMaximum;
    using QAbstractSlider::setValue;
    using QAbstractSlider::value;

    // The framework's open and close of the bar, each run once.
    void Event_Open();
    void Event_Close();
    void Event_ValueChanged();
    bool isOpen() const { return opened; }

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void watchWindow();

    QPointer<QWidget> watchedWindow;
    bool opened = false;
    bool closed = false;
};
