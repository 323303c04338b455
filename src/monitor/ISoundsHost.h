#pragma once

class cSystemSettings;

// What the monitor sounds need of the container that owns them.
class ISoundsHost {
public:
    virtual ~ISoundsHost() = default;

    // The current station mode: 0 All Clear, 1 Alarm, 2 Warning, 3 Caution, -1 System Failure.
    virtual int SystemMode() const = 0;
    // The container's current settings object; null before it has one.
    virtual cSystemSettings* GetSysSettings() const = 0;
    // Redraws the whole container without erasing its background first.
    virtual void RefreshWithoutErase() = 0;
};
