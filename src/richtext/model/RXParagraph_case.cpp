// Letter case of a paragraph's runs, the misspelling marks the host's spell checker asks
// for, and the pictures' background refresh.
#include "richtext/model/RXParagraph.h"

#include "richtext/model/IRichTextControl.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/RXSpellCheckWord.h"
#include "richtext/model/RXStyleRun.h"

namespace {
RXStyleRun* caseRun(const std::shared_ptr<RXObject>& item) {
    return dynamic_cast<RXStyleRun*>(item.get());
}
} // namespace

void RXParagraph::changeRunsCase(void (*convert)(RXStyleRun&)) {
    for (const auto& item : items) {
        if (RXStyleRun* run = caseRun(item))
            convert(*run);
    }
    makeDirty();
}

void RXParagraph::changeRunsCase(qint64 first, qint64 last, void (*convert)(RXStyleRun&)) {
    qint64 firstItem = 0;
    qint64 lastItem = -1;
    if (!setupChange(first, last, firstItem, lastItem))
        return;
    for (qint64 index = firstItem; index <= lastItem; ++index) {
        if (RXStyleRun* run = caseRun(getItem(index)))
            convert(*run);
    }
}

void RXParagraph::changeToLowerCase() {
    changeRunsCase([](RXStyleRun& run) { run.changeToLowerCase(); });
}

void RXParagraph::changeToLowerCase(qint64 first, qint64 last) {
    changeRunsCase(first, last, [](RXStyleRun& run) { run.changeToLowerCase(); });
}

void RXParagraph::changeToUpperCase() {
    changeRunsCase([](RXStyleRun& run) { run.changeToUpperCase(); });
}

void RXParagraph::changeToUpperCase(qint64 first, qint64 last) {
    changeRunsCase(first, last, [](RXStyleRun& run) { run.changeToUpperCase(); });
}

void RXParagraph::changeToTitleCase() {
    // Each run on its own: a run always begins a word here.
    changeRunsCase([](RXStyleRun& run) { run.changeToTitleCase(QString()); });
}

void RXParagraph::changeToTitleCase(qint64 first, qint64 last) {
    qint64 firstItem = 0;
    qint64 lastItem = -1;
    if (!setupChange(first, last, firstItem, lastItem))
        return;
    for (qint64 index = firstItem; index <= lastItem; ++index) {
        RXStyleRun* run = caseRun(getItem(index));
        if (!run)
            continue;
        QString prefix;
        // Only the range's first item looks back: the last character of the run in front,
        // usually the head that setupChange cut off, says whether a word goes on.
        if (index == firstItem && index >= 1) {
            if (const RXStyleRun* before = caseRun(getItem(index - 1)); before && !before->text.isEmpty())
                prefix = before->text.right(1);
        }
        run->changeToTitleCase(prefix);
    }
}

void RXParagraph::changeMisspelledWord(qint64 first, qint64 last, bool value) {
    updatePositions(false);
    qint64 index = -1;
    qint64 offset = -1;
    findRunItem(first, index, offset);
    if (index < 0)
        return;
    // Runs are split only when some flag would change: marking a word that carries the mark
    // already leaves the runs as they are.
    bool differs = false;
    for (qint64 i = index; i < getItemCount() && !differs; ++i) {
        if (const RXStyleRun* run = caseRun(getItem(i)))
            differs = run->misspelled != value;
    }
    if (!differs)
        return;
    qint64 firstItem = 0;
    qint64 lastItem = -1;
    if (!setupChange(first, last, firstItem, lastItem))
        return;
    for (qint64 i = firstItem; i <= lastItem; ++i) {
        if (RXStyleRun* run = caseRun(getItem(i)))
            run->changeMisspelledWord(value);
    }
    // The split runs hold no positions yet: a range read next (the next word's check)
    // would find nothing.
    updatePositions(false);
}

void RXParagraph::clearMisspelledIndicators() {
    clearMisspelledFlags();
    makeDirty();
}

void RXParagraph::clearMisspelledFlags() {
    for (const auto& item : items) {
        if (RXStyleRun* run = caseRun(item))
            run->changeMisspelledWord(false);
    }
}

void RXParagraph::spellCheckParagraph(bool update) {
    if (getLength() == 0)
        return;
    spellingDirty = false;
    const QString text = getText(false);
    if (text.trimmed().isEmpty())
        return;
    clearMisspelledFlags();
    // The host's handler runs here, between clearing the old marks and setting new ones;
    // an exception it throws reaches the caller.
    const auto words = control().callSpellCheckParagraphEvent(text);
    bool marked = false;
    for (const auto& word : words) {
        if (!word)
            continue;
        changeMisspelledWord(word->wordStart, word->wordEnd, true);
        marked = true;
    }
    if (!marked)
        return;
    optimizeParagraph();
    makeDirty();
    if (update)
        control().update(true, true);
}

void RXParagraph::updateData() {
    if (!control().AllowBackgroundUpdates())
        return;
    // A copy: refreshing a picture may reach back into the paragraph through the document.
    const auto current = items;
    for (const auto& item : current) {
        if (auto* picture = dynamic_cast<RXPicture*>(item.get()))
            picture->updateData(false);
    }
}
