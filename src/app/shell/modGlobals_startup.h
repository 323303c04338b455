#pragma once

#include "core/modGlobals_time.h"

// The start-up steps of the shared helper module.
namespace modGlobals {
// Loads the preferences and opens the data file and the main window (App::AppInit_InDemo).
// False only when a step asked the program to quit, so the caller must not go on.
bool StandardInitialize(bool unused);

// Tests the preferences location, then the data location (both the data folder); tells the
// user and returns false when the folder is missing and cannot be made.
bool CheckDataPefsLocations();
} // namespace modGlobals
