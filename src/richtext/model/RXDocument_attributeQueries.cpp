// What the selection (or the caret) holds of each character and paragraph attribute.
#include "richtext/model/RXDocument.h"

#include "core/RuntimeException.h"
#include "richtext/model/IRichTextControl.h"
#include "richtext/model/RXCharacterStyle.h"
#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXObject.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXSegment.h"
#include "richtext/model/RXStyleRun.h"

#include <cmath>
#include <functional>
#include <limits>

namespace {

// Chooses which items take part in a query. Underline, strikethrough, marking and shadow are read
// from any RXObject, so those queries use EveryItem. Bold, italic, script level, fonts, colours,
// opacity and links are read from RXStyleRun, so they use StyleRuns and other objects in the
// selection cannot affect the answer.
enum class CountedItems { StyleRuns, EveryItem };

// Visits the items of the copy a character query counts, in order, until `visit` answers
// true (settled).
void visitCountedItems(const RXSegment& segment, CountedItems counted, const std::function<bool(RXObject&)>& visit) {
    for (const auto& paragraph : segment.items) {
        for (const auto& item : paragraph->items) {
            // Items of zero length are skipped, so an empty run left between two others cannot
            // make a uniform selection look mixed.
            if (!item || item->getLength() == 0)
                continue;
            if (counted == CountedItems::StyleRuns && !dynamic_cast<RXStyleRun*>(item.get()))
                continue;
            // Returns from both loops at once, so no later paragraph is visited after the answer
            // is settled.
            if (visit(*item))
                return;
        }
    }
}

// The static_cast holds only because StyleRuns has already filtered by dynamic_cast; with
// EveryItem it would be undefined for other objects.
void visitCountedRuns(const RXSegment& segment, const std::function<bool(RXStyleRun&)>& visit) {
    visitCountedItems(segment, CountedItems::StyleRuns,
                      [&visit](RXObject& item) { return visit(static_cast<RXStyleRun&>(item)); });
}

// `stop` at the first item that has it, else its negation (also when nothing counts).
bool stopValue(const RXSegment& segment, CountedItems counted, bool stop, const std::function<bool(RXObject&)>& value) {
    bool found = false;
    visitCountedItems(segment, counted, [&](RXObject& item) {
        // Overwriting `found` on each visit loses nothing, because the walk ends the first time it
        // becomes true.
        found = value(item) == stop;
        return found;
    });
    return found ? stop : !stop;
}

bool runStopValue(const RXSegment& segment, bool stop, const std::function<bool(const RXStyleRun&)>& value) {
    return stopValue(segment, CountedItems::StyleRuns, stop,
                     [&value](RXObject& item) { return value(static_cast<const RXStyleRun&>(item)); });
}

// The first run's value, and whether every later run has the same; `none` when no run
// counts (then consistent).
template <typename T>
T commonValue(const RXSegment& segment, bool& consistent, T none, const std::function<T(const RXStyleRun&)>& value) {
    // A separate flag is needed because `none` can also be a real value, such as the colour
    // 0x000000, and so cannot mark that no run was seen.
    bool held = false;
    T reference = none;
    consistent = true;
    visitCountedRuns(segment, [&](RXStyleRun& run) {
        const T current = value(run);
        if (!held) {
            reference = current;
            held = true;
            return false;
        }
        if (current != reference) {
            consistent = false;
            return true;
        }
        return false;
    });
    return reference;
}

// The zero-as-unset rule: `stop` when met before a difference; a value equal to `unset`
// never becomes the reference; a difference from the reference gives `unset`.
template <typename T> class SharedValue {
public:
    SharedValue(T stop, T unset, std::function<bool(const T&, const T&)> same)
        : mStop(stop), mUnset(unset), mReference(unset), mSame(std::move(same)) {}

    // True once the answer is settled.
    bool take(const T& value) {
        // Tested before the reference, so a value that equals `stop` wins even where it also
        // differs from the values before it: 12, 12, 14 with `stop` 14 gives 14, not `unset`.
        if (mSame(value, mStop)) {
            mAnswer = mStop;
            return mSettled = true;
        }
        // While the reference is still unset, the next value simply replaces it; storing another
        // unset value changes nothing.
        if (mSame(mReference, mUnset)) {
            mReference = value;
            return false;
        }
        if (!mSame(value, mReference)) {
            mAnswer = mUnset;
            return mSettled = true;
        }
        return false;
    }
    // `mAnswer` has meaning only once settled. Otherwise the reference is the shared value, or
    // `unset` if nothing was taken.
    T answer() const { return mSettled ? mAnswer : mReference; }

private:
    T mStop;
    T mUnset;
    T mReference;
    T mAnswer{};
    bool mSettled = false;
    std::function<bool(const T&, const T&)> mSame;
};

template <typename T> bool sameValue(const T& a, const T& b) {
    return a == b;
}

// Names that differ only in case count as one font. The spelling returned is then that of the
// reference run, or the caller's own when `stop` matched.
bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Cut toward zero and held within the integers: an opacity read from a file may be any
// double, and converting one beyond the range is undefined.
qint64 truncatedOpacity(double value) {
    // NaN fails both range comparisons below, so without this test it would reach the cast.
    if (std::isnan(value))
        return 0;
    // The largest qint64 has no exact double and rounds up to 2^63, one past the range, so the
    // comparison must include equality. The minimum, -2^63, is exact.
    if (value >= double(std::numeric_limits<qint64>::max()))
        return std::numeric_limits<qint64>::max();
    if (value <= double(std::numeric_limits<qint64>::min()))
        return std::numeric_limits<qint64>::min();
    return qint64(value);
}

} // namespace

// Returns the segment by value, so a caller that keeps pointers to its items must keep the segment
// too.
RXSegment RXDocument::getSelectedSegment() const {
    RXInsertionOffset start(selectStart.getDocument());
    RXInsertionOffset end(selectStart.getDocument());
    getSelectionRange(start, end);
    return getSegment(&start, &end);
}

namespace {

// The caret's answer for a switch the style binding may hold.
bool caretSwitch(const std::shared_ptr<RXCharacterStyle>& binding, const std::shared_ptr<RXStyleRun>& run,
                 const std::function<bool(const RXCharacterStyle&)>& fromBinding,
                 const std::function<bool(const RXStyleRun&)>& fromRun) {
    if (binding)
        return fromBinding(*binding);
    return run && fromRun(*run);
}

} // namespace

// `stop` matters only for a selection; at the caret there is a single value to report.
// selectionBold(true) tells whether some run is bold, selectionBold(false) whether no run is
// unbold.
bool RXDocument::selectionBold(bool stop) const {
    if (!isSelected())
        return caretSwitch(
            control().getCurrentStyleBinding(), getCurrentStyleRun(),
            [](const RXCharacterStyle& s) { return s.isBoldDefined() && s.getBold(); },
            [](const RXStyleRun& r) { return r.bold; });
    return runStopValue(getSelectedSegment(), stop, [](const RXStyleRun& r) { return r.bold; });
}

bool RXDocument::selectionItalic(bool stop) const {
    if (!isSelected())
        return caretSwitch(
            control().getCurrentStyleBinding(), getCurrentStyleRun(),
            [](const RXCharacterStyle& s) { return s.isItalicDefined() && s.getItalic(); },
            [](const RXStyleRun& r) { return r.italic; });
    return runStopValue(getSelectedSegment(), stop, [](const RXStyleRun& r) { return r.italic; });
}

// The sign of the script level separates the two queries: below zero is subscript, above zero
// superscript, and zero neither. For runs at -1 and 1, both queries give true with `stop` true and
// false with `stop` false.
bool RXDocument::selectionSubscript(bool stop) const {
    if (!isSelected())
        return caretSwitch(
            control().getCurrentStyleBinding(), getCurrentStyleRun(),
            [](const RXCharacterStyle& s) { return s.isScriptLevelDefined() && s.getScriptLevel() < 0; },
            [](const RXStyleRun& r) { return r.scriptLevel < 0; });
    return runStopValue(getSelectedSegment(), stop, [](const RXStyleRun& r) { return r.scriptLevel < 0; });
}

bool RXDocument::selectionSuperscript(bool stop) const {
    if (!isSelected())
        return caretSwitch(
            control().getCurrentStyleBinding(), getCurrentStyleRun(),
            [](const RXCharacterStyle& s) { return s.isScriptLevelDefined() && s.getScriptLevel() > 0; },
            [](const RXStyleRun& r) { return r.scriptLevel > 0; });
    return runStopValue(getSelectedSegment(), stop, [](const RXStyleRun& r) { return r.scriptLevel > 0; });
}

bool RXDocument::selectionStrikethrough(bool stop) const {
    if (!isSelected())
        return caretSwitch(
            control().getCurrentStyleBinding(), getCurrentStyleRun(),
            [](const RXCharacterStyle& s) { return s.isStrikeThroughDefined() && s.getStrikeThrough(); },
            [](const RXStyleRun& r) { return r.strikeThrough; });
    // Counts every item, so with `stop` false one object without strikethrough among struck runs
    // makes the answer false.
    return stopValue(getSelectedSegment(), CountedItems::EveryItem, stop,
                     [](const RXObject& item) { return item.strikeThrough; });
}

bool RXDocument::selectionUnderline(bool stop) const {
    if (!isSelected())
        return caretSwitch(
            control().getCurrentStyleBinding(), getCurrentStyleRun(),
            [](const RXCharacterStyle& s) { return s.isUnderlineDefined() && s.getUnderline(); },
            [](const RXStyleRun& r) { return r.underline; });
    return stopValue(getSelectedSegment(), CountedItems::EveryItem, stop,
                     [](const RXObject& item) { return item.underline; });
}

// Unlike the switches above, the caret's answer comes from the run alone and no style binding is
// asked.
bool RXDocument::selectionMarked(bool stop) const {
    if (!isSelected()) {
        const auto run = getCurrentStyleRun();
        return run && run->marked;
    }
    return stopValue(getSelectedSegment(), CountedItems::EveryItem, stop,
                     [](const RXObject& item) { return item.marked; });
}

// The outputs describe the last item examined: the one that settled the answer, or the final item
// if none did. With `stop` true and a true result that is the first item with a shadow. If there
// is no caret run or nothing counts, they keep the caller's values.
bool RXDocument::selectionShadow(quint32& color, double& blur, double& offset, double& angle, double& opacity,
                                 bool stop) const {
    const auto copyShadow = [&](const RXObject& item) {
        color = item.rare().shadowColor;
        blur = item.rare().shadowBlur;
        offset = item.rare().shadowOffset;
        angle = item.rare().shadowAngle;
        opacity = item.rare().shadowOpacity;
    };
    if (!isSelected()) {
        const auto run = getCurrentStyleRun();
        if (!run)
            return false;
        copyShadow(*run);
        return run->rare().hasShadow;
    }
    return stopValue(getSelectedSegment(), CountedItems::EveryItem, stop, [&](const RXObject& item) {
        // Copied before the value is returned, since the walk may end on this item.
        copyShadow(item);
        return item.rare().hasShadow;
    });
}

// Without a caret run the result is white and `consistent` is false; a selection without runs
// gives black and `consistent` true.
quint32 RXDocument::selectionBackgroundColor(bool& consistent) const {
    if (!isSelected()) {
        const auto run = getCurrentStyleRun();
        consistent = run != nullptr;
        return run ? run->getBackgroundColor() : 0xFFFFFF;
    }
    return commonValue<quint32>(getSelectedSegment(), consistent, 0x000000,
                                [](const RXStyleRun& r) { return r.getBackgroundColor(); });
}

quint32 RXDocument::selectionFontColor(bool& consistent) const {
    if (!isSelected()) {
        const auto run = getCurrentStyleRun();
        consistent = run != nullptr;
        return run ? run->textColor : 0x000000;
    }
    return commonValue<quint32>(getSelectedSegment(), consistent, 0x000000,
                                [](const RXStyleRun& r) { return r.textColor; });
}

// When `consistent` is false, the result tells only whether the first run uses a background
// colour.
bool RXDocument::selectionIsBackgroundColorDefined(bool& consistent) const {
    if (!isSelected()) {
        const auto run = getCurrentStyleRun();
        consistent = run != nullptr;
        return run && run->useBackgroundColor();
    }
    return commonValue<bool>(getSelectedSegment(), consistent, false,
                             [](const RXStyleRun& r) { return r.useBackgroundColor(); });
}

// Walks paragraphs directly, so an empty paragraph counts here although the run queries would find
// nothing in it. A result of 0 can mean mixed alignments, no paragraph or a shared value of 0.
qint64 RXDocument::selectionAlignment(qint64 stop) const {
    if (!isSelected()) {
        const RXParagraph* paragraph = insertionPoint->getCurrentParagraph();
        return paragraph ? paragraph->getAlignment() : 0;
    }
    SharedValue<qint64> shared(stop, 0, sameValue<qint64>);
    // Naming the data member `items` directly keeps the temporary segment alive for the whole
    // loop. Going through an accessor that returns a reference would not do so before C++23.
    for (const auto& paragraph : getSelectedSegment().items) {
        if (shared.take(paragraph->getAlignment()))
            break;
    }
    return shared.answer();
}

// A caret without a paragraph gives 1.0, while differing paragraphs give 0.0. Spacings are
// compared exactly, so even a tiny difference counts as mixed.
double RXDocument::selectionLineSpacing(double stop) const {
    if (!isSelected()) {
        const RXParagraph* paragraph = insertionPoint->getCurrentParagraph();
        return paragraph ? paragraph->getLineSpacing() : 1.0;
    }
    SharedValue<double> shared(stop, 0.0, sameValue<double>);
    for (const auto& paragraph : getSelectedSegment().items) {
        if (shared.take(paragraph->getLineSpacing()))
            break;
    }
    return shared.answer();
}

// A null string stands for both differing fonts and no run at all.
QString RXDocument::selectionFontName(const QString& stop) const {
    if (!isSelected()) {
        const auto run = getCurrentStyleRun();
        return run ? run->font() : QString();
    }
    SharedValue<QString> shared(stop, QString(), sameName);
    visitCountedRuns(getSelectedSegment(), [&shared](RXStyleRun& run) { return shared.take(run.font()); });
    return shared.answer();
}

qint64 RXDocument::selectionFontSize(qint64 stop) const {
    if (!isSelected()) {
        const auto run = getCurrentStyleRun();
        return run ? run->getFontSize() : 0;
    }
    SharedValue<qint64> shared(stop, 0, sameValue<qint64>);
    visitCountedRuns(getSelectedSegment(), [&shared](RXStyleRun& run) { return shared.take(run.getFontSize()); });
    return shared.answer();
}

qint64 RXDocument::selectionOpacity(qint64 stop) const {
    if (!isSelected()) {
        const auto run = getCurrentStyleRun();
        return run ? truncatedOpacity(run->rare().colorOpacity) : 0;
    }
    // Opacities are compared as doubles and cut only at the end: 50.2 and 50.7 differ and give 0,
    // though each alone would give 50. Likewise a `stop` of 50 matches 50.0 but not 50.5.
    SharedValue<double> shared(double(stop), 0.0, sameValue<double>);
    visitCountedRuns(getSelectedSegment(),
                     [&shared](RXStyleRun& run) { return shared.take(run.rare().colorOpacity); });
    return truncatedOpacity(shared.answer());
}

// Only the first counted run is asked, so a link that starts in a later run is not reported.
// `inNewWindow` is left untouched when there is no run.
QString RXDocument::selectionHyperLink(bool& inNewWindow) const {
    std::shared_ptr<RXStyleRun> caretRun;
    const RXStyleRun* first = nullptr;
    // Held in a local because `first` is a raw pointer to a run owned by the segment's items;
    // `caretRun` does the same for the caret's run.
    const RXSegment segment = isSelected() ? getSelectedSegment() : RXSegment();
    if (isSelected()) {
        visitCountedRuns(segment, [&first](RXStyleRun& run) {
            first = &run;
            return true;
        });
    } else {
        caretRun = getCurrentStyleRun();
        first = caretRun.get();
    }
    if (!first)
        return QString();
    inNewWindow = first->rare().inNewWindow;
    return first->rare().HyperLink;
}

// Passes over runs without a link and takes colours and underlines from the first linked one, so
// it can return true where selectionHyperLink gives an empty link. Later links are not compared.
// On false, none of the outputs is written.
bool RXDocument::selectionHyperLinkColor(quint32& normal, quint32& rollover, quint32& visited, quint32& disabled,
                                         bool& ulNormal, bool& ulRollover, bool& ulVisited, bool& ulDisabled) const {
    std::shared_ptr<RXStyleRun> caretRun;
    const RXStyleRun* linked = nullptr;
    const RXSegment segment = isSelected() ? getSelectedSegment() : RXSegment();
    if (isSelected()) {
        visitCountedRuns(segment, [&linked](RXStyleRun& run) {
            if (run.rare().HyperLink.isEmpty())
                return false;
            linked = &run;
            return true;
        });
    } else {
        caretRun = getCurrentStyleRun();
        if (caretRun && !caretRun->rare().HyperLink.isEmpty())
            linked = caretRun.get();
    }
    if (!linked)
        return false;
    linked->getHyperLinkColorAndUnderline(normal, rollover, visited, disabled, ulNormal, ulRollover, ulVisited,
                                          ulDisabled);
    return true;
}
