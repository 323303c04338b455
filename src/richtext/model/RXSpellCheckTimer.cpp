/*
 * Each Action passes tick a callback that runs spellCheckParagraph(true) on the paragraph it
 * receives.
 */
#include "richtext/model/RXSpellCheckTimer.h"

#include "richtext/model/RXParagraph.h"

void RXSpellCheckTimer::Action() {
    tick([](RXParagraph& paragraph) { paragraph.spellCheckParagraph(true); });
}
