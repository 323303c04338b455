#pragma once

#include "richtext/model/RXBaseTimer.h"

// Every millisecond while it runs, one paragraph is checked for spelling through the
// host, which marks the words it names and updates the control.
class RXSpellCheckTimer : public RXBaseTimer {
    Q_OBJECT
public:
    using RXBaseTimer::RXBaseTimer;

    void Action() override;
};
