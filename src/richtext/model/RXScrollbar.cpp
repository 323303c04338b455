/*
 * Defines the virtual destructor out of line, giving the vtable one home.
 */
#include "richtext/model/RXScrollbar.h"

RXScrollbar::~RXScrollbar() = default;
