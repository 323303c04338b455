/*
 * Holds a paragraph style as values paired with defined flags, on top of the character style it
 * derives from. A getter alone cannot tell an unset 0 from a chosen one; the matching flag can.
 * Setters raise the flag and nothing here lowers it again, so a style gathers attributes as it is
 * built. When getAttributes writes the style, it asks the flags for alignment and indents but the
 * values for spacing.
 */
#pragma once

#include "richtext/rtf/RTFCharacterStyle.h"

// A named paragraph style: the paragraph's attributes, then the character attributes of
// its text. Alignment uses the document model's codes (1 left, 2 centred, 3 right).
class RTFParagraphStyle : public RTFCharacterStyle {
public:
    using RTFCharacterStyle::RTFCharacterStyle;

    // Every paragraph word before every character word. The paragraph background colour is
    // kept for the style's users but neither written nor collected here.
    QByteArray getAttributes(const RTFWriter* writer) const override;

    // In inches, like the space before, the first indent and the margins: getAttributes converts
    // them to twips.
    virtual double getAfterSpace() const { return afterSpace; }
    virtual qint64 getAlignment() const { return alignment; }
    virtual double getBeforeSpace() const { return beforeSpace; }
    virtual double getFirstIndent() const { return firstIndent; }
    virtual double getLeftMargin() const { return leftMargin; }
    // A multiple of single spacing, not a length: 2 is written as \sl480.
    virtual double getLineSpacing() const { return lineSpacing; }
    virtual RTFColor getParagraphBackgroundColor() const { return paragraphBackgroundColor; }
    virtual double getRightMargin() const { return rightMargin; }
    virtual bool isAfterSpaceDefined() const { return afterSpaceDefined; }
    virtual bool isAlignmentDefined() const { return alignmentDefined; }
    virtual bool isBeforeSpaceDefined() const { return beforeSpaceDefined; }
    virtual bool isFirstIndentDefined() const { return firstIndentDefined; }
    virtual bool isLeftMarginDefined() const { return leftMarginDefined; }
    virtual bool isLineSpacingDefined() const { return lineSpacingDefined; }
    virtual bool isParagraphBackgroundColorDefined() const { return paragraphBackgroundColorDefined; }
    virtual bool isRightMarginDefined() const { return rightMarginDefined; }
    // Setting a value equal to the default, such as 0, still marks the attribute as defined.
    virtual void setAfterSpace(double value);
    virtual void setAlignment(qint64 value);
    virtual void setBeforeSpace(double value);
    virtual void setFirstIndent(double value);
    virtual void setLeftMargin(double value);
    virtual void setLineSpacing(double value);
    virtual void setParagraphBackgroundColor(RTFColor value);
    virtual void setRightMargin(double value);

    // The model's alignment codes.
    static constexpr qint64 kAlignLeft = 1;
    static constexpr qint64 kAlignCentre = 2;
    static constexpr qint64 kAlignRight = 3;

protected:
    // 0 is none of the model's codes; it stands until setAlignment is called.
    qint64 alignment = 0;
    bool alignmentDefined = false;
    double firstIndent = 0;
    bool firstIndentDefined = false;
    double leftMargin = 0;
    bool leftMarginDefined = false;
    double rightMargin = 0;
    bool rightMarginDefined = false;
    double beforeSpace = 0;
    bool beforeSpaceDefined = false;
    double afterSpace = 0;
    bool afterSpaceDefined = false;
    double lineSpacing = 0;
    bool lineSpacingDefined = false;
    // Check the flag below before using this: 0 is also what a style without a background returns.
    RTFColor paragraphBackgroundColor = 0;
    bool paragraphBackgroundColorDefined = false;
};
