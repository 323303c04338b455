// A style run's character format: changing it, copying it, comparing it.
#include "richtext/model/RXStyleRun.h"

#include "core/RuntimeException.h"
#include "richtext/model/IRichTextControl.h"
#include "richtext/model/RXCharacterStyle.h"
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXParagraphStyle.h"
#include "richtext/model/RXUtilities.h"
#include "richtext/rtf/RTFStyleAttributes.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kScriptFactor = 0.66;
// Taken from the character style, so that runs and styles share the same limits.
constexpr qint64 kMinFontSize = RXCharacterStyle::kMinFontSize;
constexpr qint64 kMaxFontSize = RXCharacterStyle::kMaxFontSize;

// The fraction is cut off, not rounded: 12 points give 7.92 and so 7, 10 points give 6.
qint64 scriptSize(double originalFontSize) {
    return static_cast<qint64>(std::trunc(kScriptFactor * originalFontSize));
}

QString yesNo(bool value) {
    return RXUtilities::booleanToString(value);
}

// Only the low 24 bits are shown, padded to six digits: 0xFF becomes "&h0000FF".
QString colorText(quint32 color) {
    return QStringLiteral("&h") +
           QString::number(color & 0xFFFFFF, 16).rightJustified(6, QLatin1Char('0')).toUpper();
}

} // namespace

// Code 0 ignores value. Codes 3 and 4 have no case here, so the base call is the only one that
// sees them. The reset at the end is needed because weight, slant and size change the measured
// widths.
void RXStyleRun::changeStyle(qint64 code, bool value) {
    RXObject::changeStyle(code, value);
    switch (code) {
    case 0:
        bold = false;
        italic = false;
        scriptLevel = 0;
        break;
    case 1:
        bold = value;
        break;
    case 2:
        italic = value;
        break;
    case 5:
    // The original size is taken only while the run is neither super- nor subscript. Going from
    // superscript to subscript therefore starts from the full size again: 12 points become 7 both
    // times, where shrinking the 7 once more would give 4.
    case 6: {
        // The size is settled first, so that a run still on the control's default keeps it.
        if (scriptLevel == 0)
            originalFontSize = double(fontSize());
        if (value) {
            scriptLevel = code == 5 ? 1 : -1;
            // The field is written directly, without setFontSize; the reset after the switch
            // covers the measurements.
            mfontSize = scriptSize(originalFontSize);
        } else {
            // Switching off restores the size remembered at the first switch, so 7 points return
            // to 12. On a run that was plain already, the size was noted just above and comes back
            // unchanged.
            scriptLevel = 0;
            mfontSize = static_cast<qint64>(std::trunc(originalFontSize));
        }
        break;
    }
    default:
        break;
    }
    reset();
}

// setFont alone keeps the old measurements, so they are dropped here.
void RXStyleRun::changeFont(const QString& name) {
    setFont(name);
    reset();
}

// Only the upper limit is applied here; setFontSize turns 0 or less into the default.
void RXStyleRun::changeSize(qint64 size) {
    setFontSize(std::min(size, kMaxFontSize));
}

// Grows by one point and stays put at kMaxFontSize; the arithmetic starts from fontSize(), so a
// run without a size of its own grows from the control's default.
void RXStyleRun::makeFontBigger() {
    setFontSize(static_cast<qint64>(std::min(double(kMaxFontSize), double(fontSize()) + 1)));
}

void RXStyleRun::makeFontSmaller() {
    setFontSize(static_cast<qint64>(std::max(double(kMinFontSize), double(fontSize()) - 1)));
}

// The copy is made through font() and fontSize(), so a name or size not yet settled is fixed to
// the control's current answer before it is saved.
void RXStyleRun::saveDefaultCharacterStyle() {
    auto saved = std::make_shared<RXCharacterStyle>(parentControl, QString());
    copyStyleData(saved.get());
    setDefaultCharacterStyle(std::move(saved));
}

void RXStyleRun::changeCharacterStyle(qint64 styleId) {
    if (styleId != 0) {
        // Saving has to come before updateWithStyle, which overwrites the very attributes being
        // saved.
        saveDefaultCharacterStyle();
        const auto style = checked(control().getDoc(), "document")->getCharacterStyle(styleId);
        characterStyle = styleId;
        updateWithStyle(style.get());
        return;
    }
    // This must be a copy of the pointer: the getter returns a reference into the extras, and the
    // next call clears that field and may free the block. The copy keeps the saved style alive
    // until it has been applied. If nothing was saved it is null, updateWithStyle returns at once,
    // and only the style id is cleared.
    const std::shared_ptr<RXCharacterStyle> saved = defaultCharacterStyle();
    setDefaultCharacterStyle(nullptr);
    characterStyle = 0;
    updateWithStyle(saved.get());
}

// Background, mark and link are not handed over.
void RXStyleRun::copyStyleData(RXCharacterStyle* target) {
    checked(target, "character style");
    target->setBold(bold);
    target->setFontName(font());
    target->setFontSize(fontSize());
    target->setItalic(italic);
    target->setTextColor(textColor);
    target->setUnderline(underline);
    target->setStrikeThrough(strikeThrough);
    target->setScriptLevel(scriptLevel);
}

// Text and character style id stay the target's own. A target without text never ends up
// misspelled, because the last reset clears the flag at length 0.
void RXStyleRun::copyStyleData(RXStyleRun* target) {
    checked(target, "style run");
    target->bold = bold;
    target->setFont(font());
    target->setFontSize(fontSize());
    target->originalFontSize = originalFontSize;
    target->italic = italic;
    target->textColor = textColor;
    target->underline = underline;
    target->strikeThrough = strikeThrough;
    target->scriptLevel = scriptLevel;
    target->misspelled = misspelled;
    // The link, shadow and opacity; the target keeps its window flag and where its own
    // selection was drawn.
    Rare r = rare();
    // Here r is a copy of this run's values, while kept refers to the target's. What the target
    // keeps must be moved into r before assignRare replaces the whole set.
    const Rare& kept = target->rare();
    r.inNewWindow = kept.inNewWindow;
    r.selectX = kept.selectX;
    r.selectY = kept.selectY;
    r.selectWidth = kept.selectWidth;
    r.selectHeight = kept.selectHeight;
    r.emptySelect = kept.emptySelect;
    target->assignRare(r);
    target->reset();
}

// The size from the reader is the full size. A run with size 24 and script level 1 gets
// originalFontSize 24 and is then set to 15, since 0.66 of 24 is 15.84. A missing font entry leads
// to the control's check of an empty name.
void RXStyleRun::copyStyleData(const RTFStyleAttributes* attributes) {
    checked(attributes, "style attributes");
    bold = attributes->bold;
    characterStyle = attributes->characterStyle;
    setFont(attributes->font ? QString::fromUtf8(attributes->font->font) : QString());
    italic = attributes->italic;
    const qint64 size = std::min(attributes->fontSize, kMaxFontSize);
    setFontSize(size);
    originalFontSize = double(size);
    // Clamped before it is narrowed: a level of 300 becomes 127, whereas a bare cast to eight bits
    // would give 44.
    scriptLevel = narrowScriptLevel(attributes->scriptLevel);
    setRare(&Rare::HyperLink, QString::fromUtf8(attributes->hyperlink));
    if (scriptLevel != 0)
        setFontSize(scriptSize(originalFontSize));
    RXObject::copyStyleData(attributes);
}

void RXStyleRun::updateWithStyle(const RXCharacterStyle* style) {
    if (!style)
        return;
    // The base class goes first, so the assignments below have the last word on the fields they
    // set.
    RXObject::updateWithStyle(style);
    if (style->isBoldDefined())
        bold = style->getBold();
    if (style->isItalicDefined())
        italic = style->getItalic();
    if (style->isUnderlineDefined())
        underline = style->getUnderline();
    if (style->isStrikeThroughDefined())
        strikeThrough = style->getStrikeThrough();
    if (style->isScriptLevelDefined())
        scriptLevel = narrowScriptLevel(style->getScriptLevel());
    if (style->isFontNameDefined())
        setFont(style->getFontName());
    if (style->isFontSizeDefined())
        setFontSize(style->getFontSize());
    textColor = style->isTextColorDefined() ? style->getTextColor() : 0x000000;
    // Two answers come back: the return value says whether the style speaks about a mark, and
    // markOn whether that mark is on. A style can thus switch a mark off, while one that says
    // nothing leaves it alone.
    bool markOn = false;
    if (style->isMarkDefined(markOn)) {
        marked = markOn;
        markColor = style->getMarkColor();
    }
    reset();
}

// The cast picks the character style overload; without it this method would call itself without
// end. A null style stays null and changes nothing.
void RXStyleRun::updateWithStyle(const RXParagraphStyle* style) {
    updateWithStyle(static_cast<const RXCharacterStyle*>(style));
}

// The cast yields null for a null pointer or another kind of item, and the answer is then false.
bool RXStyleRun::isSame(RXObject* other) {
    auto* run = dynamic_cast<RXStyleRun*>(other);
    return run && isSameStyle(run) && text.compare(run->text, Qt::CaseInsensitive) == 0;
}

// Mark colours count only when both runs are marked; a colour left over on unmarked runs does not
// keep them apart.
bool RXStyleRun::isSameStyle(RXStyleRun* other) {
    checked(other, "style run");
    if (marked != other->marked || (marked && markColor != other->markColor))
        return false;
    // The getters are compared, not the fields, so a run without a size equals one given the
    // default size explicitly. Comparing misspelled keeps a flagged word from being joined with
    // its unflagged neighbours.
    if (bold != other->bold || font().compare(other->font(), Qt::CaseInsensitive) != 0 ||
        italic != other->italic || fontSize() != other->fontSize() || textColor != other->textColor ||
        underline != other->underline || scriptLevel != other->scriptLevel ||
        misspelled != other->misspelled || strikeThrough != other->strikeThrough ||
        getBackgroundColor() != other->getBackgroundColor())
        return false;
    // Runs that look different are never joined: a background, a link target or a link's
    // own colours given to part of a run must survive the paragraph's tidying.
    const Rare& mine = rare();
    const Rare& theirs = other->rare();
    if (useBackgroundColorFlag != other->useBackgroundColorFlag || mine.HyperLink != theirs.HyperLink ||
        mine.inNewWindow != theirs.inNewWindow ||
        mine.useCustomHyperLinkColor != theirs.useCustomHyperLinkColor)
        return false;
    // The flags are known to be equal by now, so checking one side is enough. Without custom
    // colours the four stored colours don't matter.
    if (mine.useCustomHyperLinkColor && (hyperLinkColor != other->hyperLinkColor ||
                                         hyperLinkColorRollover != other->hyperLinkColorRollover ||
                                         hyperLinkColorVisited != other->hyperLinkColorVisited ||
                                         hyperLinkColorDisabled != other->hyperLinkColorDisabled))
        return false;
    if (mine.noHyperlinkUlNormal != theirs.noHyperlinkUlNormal ||
        mine.noHyperlinkUlRollover != theirs.noHyperlinkUlRollover ||
        mine.noHyperlinkUlVisited != theirs.noHyperlinkUlVisited ||
        mine.noHyperlinkUlDisabled != theirs.noHyperlinkUlDisabled)
        return false;
    // Shadow details are compared even when neither run has a shadow, so runs that differ only in
    // an unused blur or angle count as different.
    return mine.hasShadow == theirs.hasShadow && mine.shadowBlur == theirs.shadowBlur &&
           mine.shadowColor == theirs.shadowColor && mine.shadowOffset == theirs.shadowOffset &&
           mine.shadowOpacity == theirs.shadowOpacity && mine.shadowAngle == theirs.shadowAngle &&
           mine.colorOpacity == theirs.colorOpacity;
}

// Only attributes the style defines are checked, so a style that defines none matches any run.
bool RXStyleRun::isSameCharacterStyle(const RXCharacterStyle* style) {
    checked(style, "character style");
    if (style->isBackgroundColorDefined() && getBackgroundColor() != style->getBackgroundColor())
        return false;
    if (style->isBoldDefined() && bold != style->getBold())
        return false;
    if (style->isFontNameDefined() && font().compare(style->getFontName(), Qt::CaseInsensitive) != 0)
        return false;
    if (style->isFontSizeDefined() && fontSize() != style->getFontSize())
        return false;
    if (style->isItalicDefined() && italic != style->getItalic())
        return false;
    bool markOn = false;
    if (style->isMarkDefined(markOn) && markColor != style->getMarkColor())
        return false;
    if (style->isScriptLevelDefined() && scriptLevel != style->getScriptLevel())
        return false;
    if (style->isStrikeThroughDefined() && strikeThrough != style->getStrikeThrough())
        return false;
    if (style->isTextColorDefined() && textColor != style->getTextColor())
        return false;
    // True when the style leaves the underline undefined or when both agree.
    return !(style->isUnderlineDefined() && underline != style->getUnderline());
}

// Equal attributes are listed too, this run's value first and the other's second, as in "fontSize:
// 12 14".
QString RXStyleRun::findDifference(RXStyleRun* other) {
    checked(other, "style run");
    const auto line = [](const char* label, const QString& mine, const QString& theirs) {
        return QLatin1String(label) + mine + QLatin1Char(' ') + theirs;
    };
    const QStringList lines = {
        line("bold: ", yesNo(bold), yesNo(other->bold)),
        line("font: ", font(), other->font()),
        line("italic: ", yesNo(italic), yesNo(other->italic)),
        line("fontSize: ", QString::number(fontSize()), QString::number(other->fontSize())),
        line("textColor: ", colorText(textColor), colorText(other->textColor)),
        line("underline: ", yesNo(underline), yesNo(other->underline)),
        line("scriptLevel: ", QString::number(scriptLevel), QString::number(other->scriptLevel)),
        line("misspelled: ", yesNo(misspelled), yesNo(other->misspelled)),
        line("strikeThrough: ", yesNo(strikeThrough), yesNo(other->strikeThrough)),
        line("backgroundColor: ", colorText(getBackgroundColor()), colorText(other->getBackgroundColor())),
        line("hyperlink: ", rare().HyperLink, other->rare().HyperLink),
        line("hyperlinkcolor: ", colorText(hyperLinkColor), colorText(other->hyperLinkColor)),
    };
    return lines.join(QLatin1Char('\n'));
}
