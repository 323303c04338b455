#pragma once

#include "richtext/model/RXCharacterStyle.h"

class RXParagraph;

// A character style that also carries the seven paragraph values, each with its own
// "defined" flag. The getters return a value as stored, whatever its flag says; the
// setters store without checking and set the flag.
class RXParagraphStyle : public RXCharacterStyle {
public:
    // A new empty style under that name with a new id: alignment -1 (never given one),
    // line spacing 1.0, everything else 0 and undefined.
    RXParagraphStyle(IRichTextControl* parent, const QString& name);
    // From a style run or an RTF character style: the character part as a character style
    // takes it, the paragraph values as a new style has them.
    using RXCharacterStyle::RXCharacterStyle;
    // An entry of an RTF paragraph style sheet: the character part as from an RTF
    // character style, then the seven paragraph values with the RTF style's own flags. The
    // RTF style's paragraph background is not taken.
    RXParagraphStyle(IRichTextControl* parent, const RTFParagraphStyle& style);
    // A style element of the document's XML: the character attributes, then the paragraph
    // values (absent ones read 0, alignment and line spacing included). The flags of the
    // first indent and the side margins come from their attributes; those of space after,
    // alignment, space before and line spacing from theirs when the element has them, and
    // otherwise stay undefined, as in files written before those attributes existed.
    RXParagraphStyle(IRichTextControl* parent, const XmlElement& element);
    // The paragraph's seven values, none of them defined, and its background colour,
    // defined; no control, no document, id 0 and no name.
    explicit RXParagraphStyle(const RXParagraph& paragraph);
    ~RXParagraphStyle() override;

    // The character attributes, then every paragraph value and flag.
    void getXML(XmlElement& element) const override;
    // One entry of the writer's paragraph style sheet: the character part as a character
    // style passes it, space after, alignment, space before and line spacing always, the
    // first indent and the side margins only when defined.
    using RXCharacterStyle::getRTF;
    void getRTF(RTFWriter& writer) const override;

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
