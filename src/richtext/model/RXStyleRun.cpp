/*
 * Holds one run's characters and edits them, and settles its font name and size on first use.
 * Indexes into the text count from 1, while insertText and deleteText take paragraph positions and
 * subtract startPosition. Apart from insertText and appendText, which grow the string in place,
 * the edits build a new string and pass it to setText, which drops the measurements, the
 * remembered insertions and the saved flag together. Rarely needed state sits in one block that is
 * allocated on demand and freed when nothing uses it.
 */
#include "richtext/model/RXStyleRun.h"

#include "richtext/model/IRichTextControl.h"
#include "richtext/model/RXCharacterStyle.h"
#include "richtext/model/RXTab.h"
#include "richtext/model/RXUtilities.h"

#include <QChar>

#include <algorithm>
#include <cmath>
#include <limits>

RXStyleRun::RXStyleRun(IRichTextControl* parent, bool newId) : RXObject(parent, newId) {
    reset();
}

RXStyleRun::RXStyleRun(IRichTextControl* parent, const QString& newText, bool newId, qint64 count)
    : RXObject(parent, newId) {
    setText(newText, count);
}

// A new run has length 0, and reset clears misspelled at that length, so the flag is set after
// setFontSize has run. setText resets height and ascent too, which is why those are copied after
// it. Measured widths and remembered insertions are not carried over.
std::shared_ptr<RXObject> RXStyleRun::clone() {
    auto run = std::make_shared<RXStyleRun>(parentControl, false);
    copy(run.get());
    run->bold = bold;
    run->setFont(font());
    run->setFontSize(fontSize());
    run->italic = italic;
    run->originalFontSize = originalFontSize;
    run->scriptLevel = scriptLevel;
    run->misspelled = misspelled;
    run->characterStyle = characterStyle;
    run->setText(text, length);
    run->textCacheScale = textCacheScale;
    run->textHeight = textHeight;
    run->textAscent = textAscent;
    if (const auto& saved = defaultCharacterStyle())
        run->setDefaultCharacterStyle(saved->clone());
    return run;
}

// Overwrites the entry of a known key, else appends. The room after the first entry grows 1, 2, 4,
// 8, 16, then 20, which with the first makes 21; after that a new key is dropped without notice.
void RXStyleRun::WidthCache::insert(quint64 key, double width) {
    for (quint8 i = 0; i < mSize; ++i) {
        Entry& entry = i == 0 ? mFirst : mRest[i - 1];
        if (entry.key == key) {
            entry.width = width;
            return;
        }
    }
    if (mSize == 0) {
        mFirst = {key, width};
        mSize = 1;
        return;
    }
    if (mSize - 1 == mRestCapacity) {
        const quint8 capacity = quint8(std::min<qsizetype>(kWidthCacheLimit - 1, std::max(1, 2 * mRestCapacity)));
        if (capacity == mRestCapacity)
            return;
        auto grown = std::make_unique<Entry[]>(capacity);
        std::copy_n(mRest.get(), mRestCapacity, grown.get());
        mRest = std::move(grown);
        mRestCapacity = capacity;
    }
    mRest[mSize - 1] = {key, width};
    ++mSize;
}

RXStyleRun::RunExtras& RXStyleRun::runExtras() {
    if (!mExtras)
        mExtras = std::make_unique<RunExtras>();
    return *mExtras;
}

// The shared empty pointer lets this return a reference even when there are no extras. Otherwise
// the reference reaches into the extras and does not outlive a call that frees them.
const std::shared_ptr<RXCharacterStyle>& RXStyleRun::defaultCharacterStyle() const {
    static const std::shared_ptr<RXCharacterStyle> kNone;
    return mExtras ? mExtras->defaultCharacterStyle : kNone;
}

// Clearing a style that was never saved allocates nothing; clearing a saved one may free the whole
// block.
void RXStyleRun::setDefaultCharacterStyle(std::shared_ptr<RXCharacterStyle> style) {
    if (style || mExtras)
        runExtras().defaultCharacterStyle = std::move(style);
    dropUnusedExtras();
}

void RXStyleRun::forgetInsertions() {
    if (!mExtras)
        return;
    mExtras->textCache.clear();
    mExtras->textCacheOffset = -1;
    dropUnusedExtras();
}

void RXStyleRun::dropUnusedExtras() {
    if (mExtras && !mExtras->defaultCharacterStyle && mExtras->textCacheOffset < 0)
        mExtras.reset();
}

// Height and ascent use -1 for not yet measured. Without this call after a change of font, size or
// weight, measuring would return the old values.
void RXStyleRun::reset() {
    textHeight = -1.0;
    textAscent = -1.0;
    widthCache.clear();
    if (length == 0)
        misspelled = false;
}

// The name is resolved on the first read and then kept, so this const getter writes a mutable
// field.
QString RXStyleRun::font() const {
    if (mfont.isEmpty())
        mfont = control().checkFontName(QString());
    return mfont;
}

// Leaves the measurements alone; the callers here reset them afterwards.
void RXStyleRun::setFont(const QString& name) {
    mfont = control().checkFontName(name);
}

// A stored 0 stands for no size yet. The control's default is stored at the first read, so a later
// change of that default does not reach this run.
qint64 RXStyleRun::fontSize() const {
    if (mfontSize <= 0)
        mfontSize = control().DefaultFontSize();
    return mfontSize;
}

void RXStyleRun::setFontSize(qint64 size) {
    mfontSize = size > 0 ? qint32(std::min<qint64>(size, std::numeric_limits<qint32>::max()))
                         : control().DefaultFontSize();
    reset();
}

// Both ends are included and a last beyond the text is cut off: characters 2 to 4 of "Hello" are
// mid(1, 3), "ell".
QString RXStyleRun::getText(qint64 first, qint64 last) const {
    first = std::max<qint64>(first, 1);
    if (last < first || first > length)
        return {};
    return text.mid(first - 1, last - first + 1);
}

QString RXStyleRun::getCharacter(qint64 index) const {
    index = std::max<qint64>(index, 1);
    if (index > text.size())
        return {};
    return text.mid(index - 1, 1);
}

// Strict asks for no characters at all; otherwise a run of nothing but white space also counts as
// empty.
bool RXStyleRun::isEmpty(bool strict) const {
    if (length == 0)
        return true;
    return !strict && text.trimmed().isEmpty();
}

void RXStyleRun::setText(const QString& newText, qint64 count) {
    text = newText;
    length = count >= 0 ? count : newText.size();
    reset();
    forgetInsertions();
    setSaveState(false);
}

void RXStyleRun::appendText(const QString& more) {
    // As setText(text + more, length + more.size()), but the text grows in place: runs
    // appended one by one to a run (a paragraph read from XML) cost their own characters,
    // not the run's whole text again each time.
    const qint64 count = length + more.size();
    text.append(more);
    length = count >= 0 ? count : text.size();
    reset();
    forgetInsertions();
    setSaveState(false);
}

// With startPosition 10 and offset 12, k is 3, so the text goes in after the run's third
// character. One inserted character leaves textCacheOffset at 4, which the next keystroke at
// offset 13 matches, so the tail is not copied again.
void RXStyleRun::insertText(qint64 offset, const QString& inserted) {
    // Offsets outside the run are the caller's fault; they insert at the nearer end.
    const qint64 k = std::clamp<qint64>(offset - startPosition + 1, 0, text.size());
    const qint64 n = inserted.size();
    // While the insertions follow one another the tail behind them is the text the cache
    // holds; the string is then grown in place, so typing does not copy the run at every
    // keystroke.
    RunExtras& tail = runExtras();
    if (k != tail.textCacheOffset)
        tail.textCache = text.mid(k);
    tail.textCacheOffset = k + n;
    text.insert(k, inserted);
    length += n;
}

// Drops what lies before index and keeps the character at it: index 3 turns "Hello" into "llo".
void RXStyleRun::deleteLeft(qint64 index) {
    if (index > 0 && length > 0)
        setText(index > text.size() ? QString() : text.mid(index - 1), -1);
}

// Removes first to last, both included: 2 to 3 turns "Hello" into "Hlo".
void RXStyleRun::deleteMid(qint64 first, qint64 last) {
    first = std::max<qint64>(first, 1);
    QString result = text.left(first - 1);
    // The max keeps a reversed range from repeating characters: for 4 to 1 the tail starts after
    // the third character and the text stays the same.
    if (last + 1 <= text.size())
        result += text.mid(std::max<qint64>(last, first - 1));
    setText(result, -1);
}

// The count is how many characters stay, so 2 leaves "He" of "Hello"; a negative count or one
// above length is ignored.
void RXStyleRun::deleteRight(qint64 count) {
    if (length > 0 && count >= 0 && count <= length)
        setText(text.left(count), count);
}

// A position before the run is pulled to its first character, one behind it does nothing. With
// startPosition 10, position 11 removes the second character.
void RXStyleRun::deleteText(qint64 position) {
    const qint64 k = std::max<qint64>(position - startPosition + 1, 1);
    if (k > text.size())
        return;
    setText(text.left(k - 1) + text.mid(k), length - 1);
}

void RXStyleRun::removeLineEndings() {
    QString result = text;
    result.remove(QLatin1Char('\r'));
    result.remove(QLatin1Char('\n'));
    setText(result, -1);
}

// The result has as many units as the source, which changeToTitleCase needs to read both converted
// strings at one index. An unpaired surrogate is mapped as a single unit.
QString RXStyleRun::mapCase(const QString& source, char32_t (*map)(char32_t)) const {
    QString result;
    result.reserve(source.size());
    for (qsizetype i = 0; i < source.size();) {
        const QChar c = source.at(i);
        const bool pair = c.isHighSurrogate() && i + 1 < source.size() && source.at(i + 1).isLowSurrogate();
        const char32_t code = pair ? QChar::surrogateToUcs4(c, source.at(i + 1)) : c.unicode();
        const char32_t mapped = map(code);
        // A mapping that would change the number of units keeps the character, so that
        // positions after it stay where they were.
        if (QChar::requiresSurrogates(mapped) == pair) {
            if (pair) {
                result.append(QChar(QChar::highSurrogate(mapped)));
                result.append(QChar(QChar::lowSurrogate(mapped)));
            } else {
                result.append(QChar(char16_t(mapped)));
            }
        } else {
            result.append(source.mid(i, pair ? 2 : 1));
        }
        i += pair ? 2 : 1;
    }
    return result;
}

void RXStyleRun::setTextKeepingLength(const QString& converted) {
    setText(converted, length);
}

void RXStyleRun::changeToLowerCase() {
    setTextKeepingLength(mapCase(text, [](char32_t c) { return QChar::toLower(c); }));
}

void RXStyleRun::changeToUpperCase() {
    setTextKeepingLength(mapCase(text, [](char32_t c) { return QChar::toUpper(c); }));
}

// The prefix is converted along with the text and cut off at the end: prefix "no" and text "TE"
// become "Note", of which the last two characters, "te", stay.
void RXStyleRun::changeToTitleCase(const QString& prefix) {
    const QString s = prefix + text;
    const QString lower = mapCase(s, [](char32_t c) { return QChar::toLower(c); });
    const QString title = mapCase(s, [](char32_t c) { return QChar::toTitleCase(c); });
    QString converted;
    converted.reserve(s.size());
    bool afterDivider = true;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QString ch = s.mid(i, 1);
        const bool divider = RXUtilities::isWordDivider(ch);
        converted.append(!divider && afterDivider ? title.at(i) : lower.at(i));
        // The second half of a pair belongs to the character before it.
        if (!s.at(i).isHighSurrogate())
            afterDivider = divider;
    }
    setTextKeepingLength(converted.right(length));
}

// Runs and tabs alternate, and the list starts and ends with a run, so a tab at either end or two
// side by side yield empty runs. A run without text gives one clone.
std::vector<std::shared_ptr<RXObject>> RXStyleRun::splitOnTabs() {
    std::vector<std::shared_ptr<RXObject>> result;
    if (text.isEmpty()) {
        result.push_back(clone());
        return result;
    }
    const QStringList pieces = text.split(QLatin1Char('\t'));
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        auto piece = std::static_pointer_cast<RXStyleRun>(clone());
        piece->setText(pieces.at(i), -1);
        result.push_back(piece);
        if (i + 1 < pieces.size())
            result.push_back(std::make_shared<RXTab>(parentControl, true));
    }
    return result;
}

qint64 RXStyleRun::seekEndPosition(qint64 start, qint64 width) {
    return RXUtilities::seekRunEnd(*this, start, width, nullptr);
}
