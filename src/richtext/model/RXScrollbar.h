#pragma once

#include <QtGlobal>

// A scroll bar of the control as the document moves it: its largest value and its
// position. A plain pair here; the control puts its own scroll bar behind it.
class RXScrollbar {
public:
    virtual ~RXScrollbar();

    virtual qint64 Maximum() const { return maximum; }
    virtual void setMaximum(qint64 value) { maximum = value; }
    virtual qint64 Value() const { return value; }
    virtual void setValue(qint64 position) { value = position; }

private:
    qint64 maximum = 0;
    qint64 value = 0;
};
