#pragma once

// The shared helper module. Its routines are grouped by concern in the headers below.
#include "app/core/modGlobals_checks.h"
#include "app/core/modGlobals_dialogs.h"
#include "app/core/modGlobals_folders.h"
#include "app/core/modGlobals_text.h"
#include "app/core/modGlobals_time.h"
