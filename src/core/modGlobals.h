#pragma once

// The shared helper module. Its routines are grouped by concern in the headers below.
#include "core/modGlobals_checks.h"
#include "core/modGlobals_dialogs.h"
#include "core/modGlobals_folders.h"
#include "core/modGlobals_text.h"
#include "core/modGlobals_time.h"
