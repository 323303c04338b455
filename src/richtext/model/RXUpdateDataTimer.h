#pragma once

#include "richtext/model/RXBaseTimer.h"

// Every 25 ms while it runs, one paragraph lets its pictures refresh the saved forms they
// cache (RTF and pixel data), so that a save finds them ready.
class RXUpdateDataTimer : public RXBaseTimer {
    Q_OBJECT
public:
    using RXBaseTimer::RXBaseTimer;

    void Action() override;
};
