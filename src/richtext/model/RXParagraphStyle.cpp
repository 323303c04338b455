#include "richtext/model/RXParagraphStyle.h"

RXParagraphStyle::RXParagraphStyle(IRichTextControl* parent, const QString& name)
    : RXCharacterStyle(parent, name) {
}

RXParagraphStyle::~RXParagraphStyle() = default;

void RXParagraphStyle::setAfterSpace(double value) {
    afterSpace = value;
    afterSpaceDefined = true;
}

void RXParagraphStyle::setAlignment(qint64 value) {
    alignment = value;
    alignmentDefined = true;
}

void RXParagraphStyle::setBeforeSpace(double value) {
    beforeSpace = value;
    beforeSpaceDefined = true;
}

void RXParagraphStyle::setFirstIndent(double value) {
    firstIndent = value;
    firstIndentDefined = true;
}

void RXParagraphStyle::setLeftMargin(double value) {
    leftMargin = value;
    leftMarginDefined = true;
}

void RXParagraphStyle::setLineSpacing(double value) {
    lineSpacing = value;
    lineSpacingDefined = true;
}

void RXParagraphStyle::setRightMargin(double value) {
    rightMargin = value;
    rightMarginDefined = true;
}
