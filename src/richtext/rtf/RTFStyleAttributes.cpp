#include "richtext/rtf/RTFStyleAttributes.h"

#include "core/RuntimeException.h"

RTFStyleAttributes::RTFStyleAttributes(const RTFStyleAttributes* model) : font(std::make_shared<RTFFont>()) {
    if (model)
        setStyle(model);
}

void RTFStyleAttributes::setStyle(const RTFStyleAttributes* model) {
    checked(model, "RTFStyleAttributes");
    backgroundColor = model->backgroundColor;
    bold = model->bold;
    characterStyle = model->characterStyle;
    font = model->font ? model->font->clone() : std::make_shared<RTFFont>();
    fontSize = model->fontSize;
    hyperlink = model->hyperlink;
    italic = model->italic;
    scriptLevel = model->scriptLevel;
    strikeThrough = model->strikeThrough;
    textColor = model->textColor;
    underline = model->underline;
    unicodeSkipCount = model->unicodeSkipCount;
    useBackgroundColor = model->useBackgroundColor;
    useForegroundColor = model->useForegroundColor;
}

void RTFStyleAttributes::reset() {
    backgroundColor = RTFUtilities::kWhite;
    textColor = RTFUtilities::kBlack;
    bold = false;
    italic = false;
    strikeThrough = false;
    underline = false;
    useBackgroundColor = false;
    useForegroundColor = false;
    characterStyle = 0;
    fontSize = 0;
    scriptLevel = 0;
    hyperlink.clear();
    // A fresh empty font rather than emptying the one in place: after "\f" that object is
    // the font table's own entry, and "\plain" must not erase the table.
    font = std::make_shared<RTFFont>();
}
