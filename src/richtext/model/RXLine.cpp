/*
 * Builds a line item by item, measures it, trims the decorations off its end blanks and answers
 * questions about its content. Items and `length` grow together in addObject, and the metrics then
 * walk the items from left to right, so what an item adds depends on where the ones before it end.
 * Ascent, height and the width at 1.0 are kept once measured, so all items must be in place before
 * the first request. Trimming may split runs and then renumbers the items, while the character
 * count stays as it was.
 */
#include "richtext/model/RXLine.h"

#include "richtext/model/IRichTextControl.h"
#include "richtext/model/RXObject.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/RXStyleRun.h"
#include "richtext/model/RXTab.h"
#include "richtext/model/RXUtilities.h"

#include <algorithm>

namespace {

constexpr double kLineSpacePointsPerInch = 72.0;

// The blank trimming looks for; other white space counts as text.
constexpr QChar kTrimBlank = QLatin1Char(' ');

// True for empty text as well, so callers test for that first.
bool blanksOnly(const QString& text) {
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c == kTrimBlank; });
}

} // namespace

// The empty run goes through addObject like any other item, so the list has a first item from the
// start; getOffsetAscent and getOffsetDecent count on that when they fall back to `items.front()`.
RXLine::RXLine(IRichTextControl* parent, RXParagraph* paragraph, qint64 paragraphOffset, double lineSpacing)
    : RXBase(parent), paragraph(paragraph), paragraphOffset(paragraphOffset) {
    id = RXUtilities::getNewID();
    lineType = kMiddleLine;
    addObject(std::make_shared<RXStyleRun>(parent, true));
    setLineSpacing(lineSpacing);
}

RXLine::~RXLine() = default;

void RXLine::addObject(const std::shared_ptr<RXObject>& item) {
    if (!item)
        return;
    // Only a lone empty item gives way, and `length` restarts with it, so that the position given
    // below is the line's start again.
    if (items.size() == 1 && items.front()->isEmpty(true)) {
        items.clear();
        length = 0;
    }
    item->setParagraph(paragraph);
    // Uses `length` before the item is counted: on a line starting at 11 with 4 characters so far,
    // the item gets position 15.
    item->setPosition(paragraphOffset + length);
    items.push_back(item);
    length += item->getLength();
}

void RXLine::setLineType(qint64 type, double before, double after) {
    lineType = qint8(type);
    beforeSpace = before;
    afterSpace = after;
}

void RXLine::setLineSpacing(double spacing) {
    lineSpacing = spacing;
}

double RXLine::getAscent(double scale) {
    // A negative ascent means not measured yet. The scale must match exactly, and a request at
    // another scale replaces the kept value.
    if (ascent >= 0.0 && scale == ascentScale)
        return ascent;
    ascentScale = scale;
    ascent = 0.0;
    for (const auto& item : items)
        ascent = std::max(ascent, item->getAscent(scale));
    return ascent;
}

double RXLine::getHeight(double scale) {
    if (!(height >= 0.0 && scale == heightScale)) {
        heightScale = scale;
        height = 0.0;
        for (const auto& item : items)
            height = std::max(height, item->getHeight(scale));
    }
    // The cache holds the height without line spacing, so setLineSpacing takes effect at the next
    // call without measuring again.
    return height * lineSpacing;
}

double RXLine::getDescent(double scale) {
    // Extra line spacing falls below the baseline: ascent 10, height 14 and spacing 1.5 give 21 -
    // 10 = 11. With a spacing of 0.5 the difference would be -3, hence the floor of 0.
    return std::max(getHeight(scale) - getAscent(scale), 0.0);
}

double RXLine::getLineHeight(bool includeBeforeSpace, double scale) {
    double result = getHeight(scale);
    if (includeBeforeSpace)
        result += RXUtilities::getScaledLength(beforeSpace, scale, kLineSpacePointsPerInch);
    return result + RXUtilities::getScaledLength(afterSpace, scale, kLineSpacePointsPerInch);
}

double RXLine::getWidth(double scale) {
    // Answering from the cache leaves the runs at whatever scale they were last measured at, so
    // code that goes on to use their widths must call measureRunsAt itself.
    if (scale == 1.0 && width >= 0.0)
        return width;
    measureRunsAt(scale);
    double sum = 0.0;
    for (const auto& item : items)
        sum += item->getWidth(scale, sum);
    if (scale == 1.0)
        width = sum;
    return sum;
}

double RXLine::getOffsetWidth(qint64 offset, double scale) {
    if (offset < 1)
        return 0.0;
    // Lets callers ask one past the end: findOffset measures `mid + 1` without a check of its own.
    offset = std::min<qint64>(offset, length);
    measureRunsAt(scale);
    double sum = 0.0;
    qint64 before = 0;
    for (const auto& item : items) {
        const qint64 end = before + item->getLength();
        // Strictly less, so an item ending exactly at the offset is measured by the partial call
        // below. With runs of 5 and 4 characters, offset 7 adds the first run whole and 2
        // characters of the second; offset 5 measures 5 characters of the first and stops.
        if (end < offset) {
            sum += item->getWidth(scale, sum);
            before = end;
            continue;
        }
        sum += item->getWidth(1, offset - before, scale, sum);
        break;
    }
    return sum;
}

double RXLine::getOffsetAscent(qint64 offset, double scale) {
    qint64 total = 0;
    for (const auto& item : items) {
        total += item->getLength();
        // At a border between two items the earlier one answers: with lengths 3 and 2, offset 3
        // takes the first item and offset 4 the second.
        if (total >= offset)
            return item->getAscent(scale);
    }
    return items.front()->getAscent(scale);
}

double RXLine::getOffsetDecent(qint64 offset, double scale) {
    qint64 total = 0;
    for (const auto& item : items) {
        total += item->getLength();
        if (total >= offset)
            return item->getDescent(scale);
    }
    return items.front()->getDescent(scale);
}

void RXLine::measureRunsAt(double scale) {
    for (const auto& item : items) {
        if (auto* run = dynamic_cast<RXStyleRun*>(item.get()))
            run->checkScale(scale);
    }
}

// Needs two passes, since the deepest text descent is known only after the whole line has been
// seen. A line with a 200 high picture and no text descent gives 0.05 * 200 = 10.
void RXLine::computeDecent() {
    const double scale = control().getDisplayScale();
    double textDescent = 0.0;
    qint64 pictureHeight = 0;
    for (const auto& item : items) {
        if (auto* run = dynamic_cast<RXStyleRun*>(item.get()))
            textDescent = std::max(textDescent, run->getDescent(scale));
        else if (auto* picture = dynamic_cast<RXPicture*>(item.get()))
            pictureHeight = std::max(pictureHeight, picture->getPictureHeight());
    }
    const double descent = textDescent != 0.0 ? textDescent : 0.05 * double(pictureHeight);
    for (const auto& item : items) {
        if (auto* picture = dynamic_cast<RXPicture*>(item.get()))
            picture->setDescent(descent);
    }
}

void RXLine::trim(qint64 alignmentCode) {
    // The code is kept in 8 bits; clamping keeps a larger one from wrapping round to another
    // value.
    alignment = qint8(std::clamp<qint64>(alignmentCode, -128, 127));
    const qint64 lastAtStart = qint64(items.size()) - 1;
    for (qint64 index = 0; index <= lastAtStart && index < qint64(items.size()); ++index) {
        if (handleLeadingSpaces(index))
            break;
    }
    // The size is read afresh, as the first walk may have inserted a run. On a line of blanks
    // only, the runs met here have already lost their lines, which ends this walk at once.
    for (qint64 index = qint64(items.size()) - 1; index >= 0; --index) {
        if (handleTrailingSpaces(index))
            break;
    }
    // Pieces split off by the walks have no position of their own in this line until this call.
    updateLinePositions();
}

void RXLine::undecorate(const std::shared_ptr<RXObject>& item) {
    if (dynamic_cast<RXStyleRun*>(item.get())) {
        item->clearLines();
        return;
    }
    // Both walks can reach the same tab, on a line of nothing but tabs for example; it is noted
    // once.
    if (isUndecorated(item.get()))
        return;
    if (!mUndecorated)
        mUndecorated = std::make_unique<std::vector<const RXObject*>>();
    mUndecorated->push_back(item.get());
}

bool RXLine::isUndecorated(const RXObject* item) const {
    return mUndecorated && std::find(mUndecorated->cbegin(), mUndecorated->cend(), item) != mUndecorated->cend();
}

bool RXLine::handleLeadingSpaces(qint64 index) {
    const auto item = items[size_t(index)];
    // A tab counts as blank here, so the walk goes on to the item after it.
    if (dynamic_cast<RXTab*>(item.get())) {
        undecorate(item);
        return false;
    }
    auto* run = dynamic_cast<RXStyleRun*>(item.get());
    if (!run || !run->hasLines())
        return false;
    const QString& runText = run->text;
    if (runText.isEmpty() || runText.front() != kTrimBlank)
        return true;
    if (blanksOnly(runText)) {
        undecorate(item);
        return false;
    }
    qint64 blanks = 0;
    // Stops inside the text, because blanksOnly has ruled out a run without any other character.
    while (runText[blanks] == kTrimBlank)
        ++blanks;
    // The blanks become a run of their own without lines, and the rest keeps its decoration. For
    // two blanks before "ab", `blanks` is 2: the copy is cut after character 2 and the run begins
    // at character 3. The copy must be taken before the run is shortened.
    auto lead = std::static_pointer_cast<RXStyleRun>(run->clone());
    lead->deleteRight(blanks);
    lead->clearLines();
    lead->setParagraph(paragraph);
    run->deleteLeft(blanks + 1);
    items.insert(items.begin() + index, lead);
    return true;
}

bool RXLine::handleTrailingSpaces(qint64 index) {
    const auto item = items[size_t(index)];
    if (auto* run = dynamic_cast<RXStyleRun*>(item.get())) {
        if (!run->hasLines())
            return true;
        const QString& runText = run->text;
        if (runText.isEmpty() || runText.back() != kTrimBlank)
            return true;
        if (blanksOnly(runText)) {
            undecorate(item);
            return false;
        }
        // Ends as the count of characters up to the last one that is no blank: "ab" with two
        // blanks after it goes from 4 to 2, so the tail starts at character 3. `lastText` cannot
        // reach 0, as the run holds some other character.
        qint64 lastText = runText.size();
        while (runText[lastText - 1] == kTrimBlank)
            --lastText;
        auto tail = std::static_pointer_cast<RXStyleRun>(run->clone());
        tail->deleteLeft(lastText + 1);
        tail->clearLines();
        tail->setParagraph(paragraph);
        run->deleteRight(lastText);
        items.insert(items.begin() + index + 1, tail);
        return true;
    }
    if (dynamic_cast<RXPicture*>(item.get()))
        return false;
    // Tabs and the other remaining kinds count as blank, so the walk moves on to the item before
    // them.
    undecorate(item);
    return false;
}

// Positions follow from the item lengths alone: from offset 11, items of 4 and 3 characters start
// at 11 and 15. Call it after any change to the order or length of the items, since
// getItemFromOffset searches by these positions.
void RXLine::updateLinePositions() {
    qint64 position = paragraphOffset;
    for (const auto& item : items) {
        item->setPosition(position);
        position += item->getLength();
    }
}

bool RXLine::containsPicture(const RXPicture* picture) const {
    if (!picture)
        return false;
    // Compares ids, not pointers, so another object with the same id matches too.
    return std::any_of(items.cbegin(), items.cend(),
                       [picture](const auto& item) { return item->getId() == picture->getId(); });
}

std::shared_ptr<RXObject> RXLine::getItem(qint64 index) const {
    if (index < 0 || index >= qint64(items.size()))
        return nullptr;
    return items[size_t(index)];
}

// `position` counts in the paragraph, not in the line. Both ends are included, and where two items
// would match the earlier one wins.
std::shared_ptr<RXObject> RXLine::getItemFromOffset(qint64 position) const {
    for (const auto& item : items) {
        if (item->getStartPosition() <= position && position <= item->getEndPosition())
            return item;
    }
    return nullptr;
}

QString RXLine::getText() {
    // Built at each call: lines are rebuilt by every composition, and a copy of the text
    // kept in each would cost more than the rare call.
    QString result;
    for (const auto& item : items)
        result += item->getText(false);
    return result;
}

bool RXLine::isEmpty(bool strict) const {
    // A line without characters is empty whatever `strict` says, even when it holds items of no
    // length.
    if (length == 0)
        return true;
    return std::all_of(items.cbegin(), items.cend(), [strict](const auto& item) { return item->isEmpty(strict); });
}

bool RXLine::hasTabs() const {
    return std::any_of(items.cbegin(), items.cend(),
                       [](const auto& item) { return dynamic_cast<const RXTab*>(item.get()) != nullptr; });
}

QString RXLine::dump() {
    const double scale = control().getDisplayScale();
    QString result;
    for (const auto& item : items) {
        if (dynamic_cast<RXTab*>(item.get()))
            result += QStringLiteral("<tab-") + QString::number(item->getWidth(scale, 0.0)) + QLatin1Char('>');
        else if (dynamic_cast<RXPicture*>(item.get()))
            result += QStringLiteral("<picture>");
        else
            result += item->getText(false);
    }
    return result;
}

void RXLine::dumpRuns(QStringList& out) const {
    out << QStringLiteral("Paragraph offset: ") + QString::number(paragraphOffset) << QString();
    for (const auto& item : items)
        item->dump(out);
}
