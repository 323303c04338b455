#pragma once

#include "richtext/model/RXObject.h"

// One tab character: as wide as it takes to reach the stop the paragraph gave it.
class RXTab : public RXObject {
public:
    RXTab(IRichTextControl* parent, bool newId);
    // From its element in a paragraph's XML.
    RXTab(IRichTextControl* parent, const XmlElement& element, bool newId);

    void getXML(XmlElement& paragraphElement) override;
    void getRTF(RTFWriter& writer) override;

    // Inches from the x where its line's tab stops count: the start of the line's text.
    void setTabPosition(double position) { tabPosition = position; }
    double getTabPosition() const { return tabPosition; }
    // Where the line about to draw the tab laid it out: its start from the x where the line's
    // stops count, in pixels at the drawing's scale. The paint handlers' x and left are whole
    // pixels from the paragraph's text edge, which a first indent or an alignment moves the
    // line away from; the fills and decorations cover the width measured from here, so that
    // they match the room the line gave the tab.
    void setLineOffset(double offset) { lineOffset = offset; }

    QString getText(bool search) const override;
    using RXObject::getText;
    qint64 seekEndPosition(qint64 first, qint64 width) override { return 1; }

    double tabPosition = 0.0;

protected:
    double lineOffset = 0.0;

    double Ascent(double scale) override;
    double Height(double scale) override;
    // x is where the tab starts, in pixels at this scale from the origin of the stops. A tab
    // at or past its stop is 0 wide or less.
    double Width(double scale, double x) override;
    double PartialWidth(qint64 first, qint64 last, double scale, double x) override;
    void PaintBackground(QPainter& g, qint64 x, qint64 y, qint64 left, qint64 right, double top,
                         double lineHeight, bool printing, double scale) override;
    void PaintForeground(QPainter& g, qint64 x, qint64 y, qint64 left, qint64 right, double beforeSpace,
                         double afterSpace, bool printing, double scale) override;
};
