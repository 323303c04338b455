#pragma once

// The guard lives in app core, so that libraries without Qt Widgets (the rich-text editor
// among them) use the one boundary without linking the controls; this header keeps the
// older include path working.
#include "core/EventGuard.h"
