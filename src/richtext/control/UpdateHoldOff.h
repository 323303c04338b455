#pragma once

#include "richtext/control/RichText.h"

// Holds a control's updates back for its lifetime and then gives the previous setting
// back, also when the work in between throws: a failed step must never leave the display
// frozen for good.
class UpdateHoldOff {
public:
    explicit UpdateHoldOff(RichText& control) : control(control), previous(control.setInhibitUpdates(true)) {}
    ~UpdateHoldOff() { control.setInhibitUpdates(previous); }
    UpdateHoldOff(const UpdateHoldOff&) = delete;
    UpdateHoldOff& operator=(const UpdateHoldOff&) = delete;

private:
    RichText& control;
    const bool previous;
};
