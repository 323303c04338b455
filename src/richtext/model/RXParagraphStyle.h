#pragma once

#include "richtext/model/RXCharacterStyle.h"

// A character style that also carries the seven paragraph values, each with its own
// "defined" flag. The getters return a value as stored, whatever its flag says; the
// setters store without checking and set the flag.
class RXParagraphStyle : public RXCharacterStyle {
public:
    // A new empty style under that name with a new id: alignment -1 (never given one),
    // line spacing 1.0, everything else 0 and undefined.
    RXParagraphStyle(IRichTextControl* parent, const QString& name);
    ~RXParagraphStyle() override;

    double getAfterSpace() const { return afterSpace; }
    qint64 getAlignment() const { return alignment; }
    double getBeforeSpace() const { return beforeSpace; }
    double getFirstIndent() const { return firstIndent; }
    double getLeftMargin() const { return leftMargin; }
    double getLineSpacing() const { return lineSpacing; }
    double getRightMargin() const { return rightMargin; }

    bool isAfterSpaceDefined() const { return afterSpaceDefined; }
    bool isAlignmentDefined() const { return alignmentDefined; }
    bool isBeforeSpaceDefined() const { return beforeSpaceDefined; }
    bool isFirstIndentDefined() const { return firstIndentDefined; }
    bool isLeftMarginDefined() const { return leftMarginDefined; }
    bool isLineSpacingDefined() const { return lineSpacingDefined; }
    bool isRightMarginDefined() const { return rightMarginDefined; }

    // Inches, except the alignment code (1 left, 2 centre, 3 right) and the line spacing
    // (a multiple of single spacing).
    void setAfterSpace(double value);
    void setAlignment(qint64 value);
    void setBeforeSpace(double value);
    void setFirstIndent(double value);
    void setLeftMargin(double value);
    void setLineSpacing(double value);
    void setRightMargin(double value);

protected:
    double afterSpace = 0;
    bool afterSpaceDefined = false;
    qint64 alignment = -1;
    bool alignmentDefined = false;
    double beforeSpace = 0;
    bool beforeSpaceDefined = false;
    double firstIndent = 0;
    bool firstIndentDefined = false;
    double leftMargin = 0;
    bool leftMarginDefined = false;
    double lineSpacing = 1.0;
    bool lineSpacingDefined = false;
    double rightMargin = 0;
    bool rightMarginDefined = false;
};
