#pragma once

// Text measuring lives in the Gui-only paint library, so that code off the main thread can
// use it without Qt Widgets; this header keeps the older include path working.
#include "platform/paint/TextMeasurer.h"
