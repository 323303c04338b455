#pragma once

#include <QString>

class cSystemSettings;

// What the settings object and the mode controllers need of the monitor container, which
// implements it. Tests use a small double.
class itrMain {
public:
    virtual ~itrMain() = default;

    // The station location key under which settings and history rows are kept.
    virtual QString Location() const = 0;
    // The container's current settings object; null before the container has one. Callers
    // ask afresh at each use, since the container replaces it when it re-initializes.
    virtual cSystemSettings* GetSysSettings() const = 0;
};
