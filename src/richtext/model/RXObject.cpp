/*
 * Holds the state that inline items share and the public calls that lead to their protected
 * handlers. Common attributes are plain fields of the item, while the rarer ones are read through
 * rare() and changed through setRare() for one value or assignRare() for several at once.
 * Measuring and painting calls pass straight to a virtual handler, so a subclass changes the
 * result by overriding the handler, not the call. drawForeground() also stores where it drew,
 * which getLastDrawnCoordinates() later hands back.
 */
#include "richtext/model/RXObject.h"

#include "core/RuntimeException.h"
#include "richtext/model/IRichTextControl.h"
#include "richtext/model/RXCharacterStyle.h"
#include "richtext/model/RXUtilities.h"
#include "richtext/rtf/RTFStyleAttributes.h"

// Without newId the id stays 0 until something assigns one, as copy() does with the source's id.
RXObject::RXObject(IRichTextControl* parent, bool newId) : RXBase(nullptr, nullptr) {
    // The id is drawn first: a missing control still uses up an id, as it always has.
    if (newId)
        id = RXUtilities::getNewID();
    RXBase::setParent(parent);
}

const RXObject::Rare RXObject::kRareDefaults;

// Defined here, where Rare is a complete type, because the unique_ptr needs that to delete the
// block.
RXObject::~RXObject() = default;

// Allocates even if the caller then writes a default value, and does not free a block that has
// gone back to defaults; assignRare() does that.
RXObject::Rare& RXObject::rareForWrite() {
    if (!mRare)
        mRare = std::make_unique<Rare>();
    return *mRare;
}

// Takes a full set of values, so callers start from a copy of rare(), edit it and hand it back. A
// block equal to the defaults is freed, which ends any reference taken from rare() before.
void RXObject::assignRare(const Rare& values) {
    if (values == kRareDefaults)
        mRare.reset();
    else if (mRare)
        *mRare = values;
    else
        mRare = std::make_unique<Rare>(values);
}

std::shared_ptr<RXObject> RXObject::clone() {
    // The item must already be held by a shared_ptr, otherwise this throws std::bad_weak_ptr. The
    // result is the same object, so a change through one holder shows in the other.
    return shared_from_this();
}

// The paragraph pointer and the last drawn place are not assigned here, and reset() is not called
// on the target.
void RXObject::copy(RXObject* target) const {
    checked(target, "copy target");
    RXBase::copy(target);
    target->endPosition = endPosition;
    target->startPosition = startPosition;
    target->backgroundColor = backgroundColor;
    target->useBackgroundColorFlag = useBackgroundColorFlag;
    target->id = id;
    target->trimSide = trimSide;
    target->markColor = markColor;
    target->marked = marked;
    target->strikeThrough = strikeThrough;
    target->textColor = textColor;
    target->underline = underline;
    target->hyperLinkColor = hyperLinkColor;
    target->hyperLinkColorDisabled = hyperLinkColorDisabled;
    target->hyperLinkColorRollover = hyperLinkColorRollover;
    target->hyperLinkColorVisited = hyperLinkColorVisited;
    // A copy of the block, so the copy's link or shadow changes apart from this item's; the
    // target keeps whether its own selection was empty.
    Rare r = rare();
    r.emptySelect = target->rare().emptySelect;
    target->assignRare(r);
}

// The handlers are protected, so these call... methods are the way in for code outside the class
// hierarchy.
bool RXObject::callConstructContextualMenu(QMenu* base, qint64 x, qint64 y) {
    return ConstructContextualMenu(base, x, y);
}

bool RXObject::callContextualMenuAction(QAction* item) {
    return ContextualMenuAction(item);
}

void RXObject::callScaleChanged() {
    ScaleChanged();
}

void RXObject::changeBackgroundColor() {
    // Only the flag drops; getBackgroundColor() still returns the old colour, so readers must ask
    // useBackgroundColor() first.
    useBackgroundColorFlag = false;
}

void RXObject::changeBackgroundColor(quint32 color) {
    backgroundColor = color;
    useBackgroundColorFlag = true;
}

void RXObject::changeColor(quint32 color) {
    textColor = color;
}

void RXObject::ChangeHyperLink(const QString& target, bool newWindow) {
    // setRare() compares before writing, so an empty target on an item without a link allocates
    // nothing.
    setRare(&Rare::HyperLink, target);
    setRare(&Rare::inNewWindow, newWindow);
}

void RXObject::ChangeHyperLinkColor(quint32 normal, quint32 rollover, quint32 visited, quint32 disabled,
                                    bool ulNormal, bool ulRollover, bool ulVisited, bool ulDisabled) {
    Rare r = rare();
    if (normal != hyperLinkColor || rollover != hyperLinkColorRollover || visited != hyperLinkColorVisited ||
        disabled != hyperLinkColorDisabled) {
        r.useCustomHyperLinkColor = true;
        hyperLinkColor = normal;
        hyperLinkColorRollover = rollover;
        hyperLinkColorVisited = visited;
        hyperLinkColorDisabled = disabled;
    } else {
        r.useCustomHyperLinkColor = false;
    }
    // The block stores the underlines negated, so that false, the value of a new item, means
    // underlined and an ordinary link needs no stored flags.
    r.noHyperlinkUlNormal = !ulNormal;
    r.noHyperlinkUlRollover = !ulRollover;
    r.noHyperlinkUlVisited = !ulVisited;
    r.noHyperlinkUlDisabled = !ulDisabled;
    assignRare(r);
}

void RXObject::changeMark() {
    // markColor keeps its last value; only the flag decides whether drawMark() paints.
    marked = false;
}

void RXObject::changeMark(quint32 color) {
    marked = true;
    markColor = color;
}

void RXObject::ChangeOpacity(double value) {
    // A percentage: drawHyperLink() divides it by 100, and treats 0 as no opacity given.
    setRare(&Rare::colorOpacity, value);
}

void RXObject::ChangeShadow(bool on, quint32 color, double offset, double blur, double opacity,
                            double angle) {
    // All six values are gathered in a copy and stored once, so a shadow equal to a new item's
    // leaves no block behind.
    Rare r = rare();
    r.hasShadow = on;
    r.shadowColor = color;
    r.shadowOffset = offset;
    r.shadowBlur = blur;
    r.shadowOpacity = opacity;
    r.shadowAngle = angle;
    assignRare(r);
}

void RXObject::changeStyle(qint64 code, bool value) {
    switch (code) {
    // Plain ignores value. It leaves the mark, the background and the link as they are.
    case 0:
        underline = false;
        strikeThrough = false;
        textColor = 0x000000;
        break;
    case 3:
        underline = value;
        break;
    case 4:
        strikeThrough = value;
        break;
    // Other codes, such as 1 for bold, have no field here and are left to overrides.
    default:
        break;
    }
}

void RXObject::clearLines() {
    underline = false;
    strikeThrough = false;
    marked = false;
}

void RXObject::copyStyleData(const RTFStyleAttributes* attributes) {
    checked(attributes, "style attributes");
    // Both line flags are overwritten whatever the source holds, while the two colours change only
    // when the source says it uses them. A background set earlier therefore survives a source
    // without one.
    strikeThrough = attributes->strikeThrough;
    underline = attributes->underline;
    if (attributes->useForegroundColor)
        changeColor(attributes->textColor);
    if (attributes->useBackgroundColor)
        changeBackgroundColor(attributes->backgroundColor);
    // Comes last so that an override of reset() sees the new attributes.
    reset();
}

void RXObject::updateWithStyle(const RXCharacterStyle* style) {
    checked(style, "character style");
    // Only the background is taken from the style here, and an undefined one leaves the item's own
    // in place.
    if (style->isBackgroundColorDefined())
        changeBackgroundColor(style->getBackgroundColor());
}

void RXObject::drawBackground(QPainter* g, qint64 x, qint64 y, qint64 left, qint64 right, double top,
                              double lineHeight, bool printing, double scale) {
    PaintBackground(*checked(g, "graphics"), x, y, left, right, top, lineHeight, printing, scale);
}

void RXObject::drawForeground(QPainter* g, qint64 page, qint64 x, qint64 y, qint64 left, qint64 right,
                              double beforeSpace, double afterSpace, bool printing, double scale,
                              bool withoutDecorations) {
    QPainter& painter = *checked(g, "graphics");
    // Restored even when a handler throws, so the next drawing shows the decorations again.
    struct LeaveOut {
        bool& flag;
        ~LeaveOut() { flag = false; }
    } leaveOut{mDecorationsLeftOut};
    mDecorationsLeftOut = withoutDecorations;
    PaintForeground(painter, x, y, left, right, beforeSpace, afterSpace, printing, scale);
    // Recorded after painting, so a handler that throws leaves the previous place standing.
    lastDrawnPage = RXUtilities::narrowed(page);
    lastDrawnX = RXUtilities::narrowed(x);
    lastDrawnY = RXUtilities::narrowed(y);
}

double RXObject::getAscent(double scale) {
    return Ascent(scale);
}

double RXObject::getDescent(double scale) {
    // Derived from the two handlers, so height and ascent must be measured at the same scale: a
    // height of 20 with an ascent of 15 gives 5.
    return getHeight(scale) - getAscent(scale);
}

double RXObject::getHeight(double scale) {
    return Height(scale);
}

double RXObject::getWidth(double scale, double x) {
    return Width(scale, x);
}

double RXObject::getWidth(qint64 first, qint64 last, double scale, double x) {
    return PartialWidth(first, last, scale, x);
}

QString RXObject::getCharacter(qint64) const {
    return QStringLiteral("@");
}

// States are 0 normal, 1 rollover, 2 visited and 3 disabled; other values give black. The control
// is asked only when the item has no colours of its own in force.
quint32 RXObject::getHyperLinkColor(qint64 state) const {
    const Rare& r = rare();
    if (r.useCustomHyperLinkColor) {
        switch (state) {
        case 0:
            return hyperLinkColor;
        case 1:
            return hyperLinkColorRollover;
        case 2:
            return hyperLinkColorVisited;
        case 3:
            return hyperLinkColorDisabled;
        default:
            return 0x000000;
        }
    }
    const IRichTextControl& c = control();
    switch (state) {
    case 0:
        return c.defaultHyperLinkColor();
    case 1:
        return c.defaultHyperLinkColorRollover();
    case 2:
        return c.defaultHyperLinkColorVisited();
    case 3:
        return c.defaultHyperLinkColorDisabled();
    default:
        return 0x000000;
    }
}

void RXObject::getHyperLinkColorAndUnderline(quint32& normal, quint32& rollover, quint32& visited,
                                             quint32& disabled, bool& ulNormal, bool& ulRollover,
                                             bool& ulVisited, bool& ulDisabled) const {
    const Rare& r = rare();
    // These are the item's own fields whatever useCustomHyperLinkColor says, so with that flag off
    // they can differ from what getHyperLinkColor() answers.
    normal = hyperLinkColor;
    rollover = hyperLinkColorRollover;
    visited = hyperLinkColorVisited;
    disabled = hyperLinkColorDisabled;
    ulNormal = !r.noHyperlinkUlNormal;
    ulRollover = !r.noHyperlinkUlRollover;
    ulVisited = !r.noHyperlinkUlVisited;
    ulDisabled = !r.noHyperlinkUlDisabled;
}

void RXObject::getLastDrawnCoordinates(qint64& page, qint64& x, qint64& y) const {
    page = lastDrawnPage;
    x = lastDrawnX;
    y = lastDrawnY;
}

QString RXObject::getText(bool search) const {
    // Either way the text is one character long, matching getLength(), so offsets in the joined
    // text stay in step with positions.
    return search ? QString(QChar(0)) : QStringLiteral(" ");
}

QString RXObject::getText(qint64, qint64) const {
    return QStringLiteral(" ");
}

void RXObject::removeHyperlinks() {
    // The link goes even when there is no control to give the colours.
    setRare(&Rare::HyperLink, QString());
    const IRichTextControl& c = control();
    hyperLinkColor = c.defaultHyperLinkColor();
    hyperLinkColorDisabled = c.defaultHyperLinkColorDisabled();
    hyperLinkColorRollover = c.defaultHyperLinkColorRollover();
    hyperLinkColorVisited = c.defaultHyperLinkColorVisited();
    // Copied after the link was cleared above; an earlier copy would bring the link back when
    // assigned. inNewWindow is left as it was.
    Rare r = rare();
    r.useCustomHyperLinkColor = false;
    r.noHyperlinkUlNormal = false;
    r.noHyperlinkUlRollover = false;
    r.noHyperlinkUlVisited = false;
    r.noHyperlinkUlDisabled = false;
    assignRare(r);
}

void RXObject::setPosition(qint64 position) {
    startPosition = position;
    // The end is inclusive: position 5 with length 3 gives 7, and an empty item ends one before
    // its start. Nothing updates the end when the length changes, so this must be called again
    // after an edit.
    endPosition = position + getLength() - 1;
}

void RXObject::setTrimSide(qint64 code) {
    // Stored in eight bits, which is ample for the codes 0 to 3.
    trimSide = static_cast<qint8>(code);
    reset();
}
