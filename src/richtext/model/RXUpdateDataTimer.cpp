/*
 * Supplies the paragraph step, a call to updateData, that tick applies.
 */
#include "richtext/model/RXUpdateDataTimer.h"

#include "richtext/model/RXParagraph.h"

void RXUpdateDataTimer::Action() {
    tick([](RXParagraph& paragraph) { paragraph.updateData(); });
}
