#include "richtext/model/RXCharacterStyle.h"

#include "richtext/model/RXUtilities.h"

RXCharacterStyle::RXCharacterStyle(IRichTextControl* parent, const QString& name) : RXBase(parent) {
    styleName = name;
    id = RXUtilities::getNewID();
}

RXCharacterStyle::~RXCharacterStyle() = default;

std::shared_ptr<RXCharacterStyle> RXCharacterStyle::clone() const {
    auto copy = std::make_shared<RXCharacterStyle>(parentControl, styleName);
    copy->backgroundColor = backgroundColor;
    copy->backgroundColorDefined = backgroundColorDefined;
    copy->bold = bold;
    copy->boldDefined = boldDefined;
    copy->fontName = fontName;
    copy->fontNameDefined = fontNameDefined;
    copy->fontSize = fontSize;
    copy->fontSizeDefined = fontSizeDefined;
    copy->italic = italic;
    copy->italicDefined = italicDefined;
    copy->markColor = markColor;
    copy->markOn = markOn;
    copy->markColorDefined = markColorDefined;
    copy->scriptLevel = scriptLevel;
    copy->scriptLevelDefined = scriptLevelDefined;
    copy->strikeThrough = strikeThrough;
    copy->strikeThroughDefined = strikeThroughDefined;
    copy->textColor = textColor;
    copy->textColorDefined = textColorDefined;
    copy->underline = underline;
    copy->underlineDefined = underlineDefined;
    return copy;
}

bool RXCharacterStyle::isMarkDefined(bool& on) const {
    on = markOn;
    return markColorDefined;
}

void RXCharacterStyle::setBackgroundColor() {
    backgroundColor = kWhite;
    backgroundColorDefined = false;
}

void RXCharacterStyle::setBackgroundColor(quint32 color) {
    backgroundColor = color;
    backgroundColorDefined = true;
}

void RXCharacterStyle::setBold(bool value) {
    bold = value;
    boldDefined = true;
}

void RXCharacterStyle::setFontName(const QString& name) {
    fontName = name;
    fontNameDefined = true;
}

void RXCharacterStyle::setFontSize(qint64 size) {
    fontSize = size;
    fontSizeDefined = true;
}

void RXCharacterStyle::setItalic(bool value) {
    italic = value;
    italicDefined = true;
}

void RXCharacterStyle::setMarkColor() {
    markColor = kWhite;
    markOn = false;
    markColorDefined = true;
}

void RXCharacterStyle::setMarkColor(quint32 color) {
    markColor = color;
    markOn = true;
    markColorDefined = true;
}

void RXCharacterStyle::setScriptLevel(qint64 level) {
    scriptLevel = level;
    scriptLevelDefined = true;
}

void RXCharacterStyle::setStrikeThrough(bool value) {
    strikeThrough = value;
    strikeThroughDefined = true;
}

void RXCharacterStyle::setTextColor(quint32 color) {
    textColor = color;
    textColorDefined = true;
}

void RXCharacterStyle::setUnderline(bool value) {
    underline = value;
    underlineDefined = true;
}
