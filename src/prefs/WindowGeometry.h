#pragma once

// A window's place as the preferences store keeps it: the shell fills it from its widget
// (geometry() and isMinimized()), so that the store needs no widget library.
struct WindowGeometry {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool minimized = false;
};
