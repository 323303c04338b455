#pragma once

#include "richtext/rtf/RTFUtilities.h"

#include <QList>

// The attributes of the paragraph being read: one object per reader, changed in place by
// the paragraph words and never stacked with the groups. Lengths stay in twips.
class RTFParagraphAttributes {
public:
    virtual ~RTFParagraphAttributes() = default;

    // "\pard": every field to its reset value; the alignment becomes 4, "none", which is
    // not the start value (left).
    virtual void reset();

    double afterspace = 0;
    qint64 alignment = RTFUtilities::RTFAlignment::Left;
    RTFColor backgroundColor = RTFUtilities::kWhite;
    double beforeSpace = 0;
    double firstIndent = 0;
    double leftMargin = 0;
    double lineSpacing = 0;
    bool pageBreak = false;
    double rightMargin = 0;
    QList<qint64> tabStops;
};
