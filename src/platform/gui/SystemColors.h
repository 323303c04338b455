#pragma once

// The colour conversions live in the Gui-only paint library, so that code off the main
// thread can use them without Qt Widgets; this header keeps the older include path working.
#include "platform/paint/SystemColors.h"
