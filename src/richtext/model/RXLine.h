#pragma once

#include "richtext/model/RXBase.h"
#include "richtext/model/RXPointerList.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QPainter;
class RXObject;
class RXParagraph;
class RXParagraphProxy;
class RXPicture;

// One composed line of a paragraph: the items composition placed side by side between
// the paragraph's margins, with their metrics and where the line was last drawn.
//
// Metrics take a scale and answer pixels at that scale (points at 1.0). The line's style
// runs and markers are its own copies, but for the empty run of an empty paragraph's one
// line; its tabs and pictures are the paragraph's own items, shared, so the line never
// changes them: the decorations trimming takes off such
// an item are left out only when this line draws it.
class RXLine : public RXBase {
public:
    // Line types.
    static constexpr qint64 kFirstLine = 1;
    static constexpr qint64 kMiddleLine = 2;
    static constexpr qint64 kLastLine = 3;
    static constexpr qint64 kOnlyLine = 4;

    // A line of `paragraph` starting at its 1-based `paragraphOffset`, holding one empty run
    // that the first item added replaces.
    RXLine(IRichTextControl* parent, RXParagraph* paragraph, qint64 paragraphOffset, double lineSpacing);
    ~RXLine() override;

    // Appends the item at the line's end and points it at the line's paragraph. A line
    // whose one item is an empty run gives that run up for it.
    void addObject(const std::shared_ptr<RXObject>& item);
    // Spaces are in inches; none of these touches the cached metrics.
    void setLineType(qint64 type, double before, double after);
    void setLineSpacing(double spacing);

    // --- Metrics (pixels at `scale`) ---
    // Ascent and height are cached for the scale of their last request, the width for 1.0
    // only; nothing empties the caches.
    double getAscent(double scale);
    double getDescent(double scale);
    // The tallest item's height times the line spacing.
    double getHeight(double scale);
    // The height with the space after, and with the space before when asked.
    double getLineHeight(bool includeBeforeSpace, double scale);
    // Each item measured where it starts, so tabs reach their stops.
    double getWidth(double scale);
    // The width of the line's first `offset` characters; 0 below 1, the whole line past
    // its length.
    double getOffsetWidth(qint64 offset, double scale);
    // Ascent and descent of the item holding the character before `offset` (the first item
    // for 0 or past the length).
    double getOffsetAscent(qint64 offset, double scale);
    double getOffsetDecent(qint64 offset, double scale);
    // Gives every picture the deepest text descent of the line, or 5 % of the tallest
    // picture's height on a line without text descent.
    void computeDecent();

    // Takes underline, strike-through and mark off the blanks at the line's two ends.
    void trim(qint64 alignmentCode);
    // Numbers the items on from `paragraphOffset`.
    void updateLinePositions();

    // --- Queries ---
    bool containsPicture(const RXPicture* picture) const;
    // Null outside 0 .. getItemCount() - 1.
    std::shared_ptr<RXObject> getItem(qint64 index) const;
    qint64 getItemCount() const { return qint64(items.size()); }
    // The item holding paragraph position `position`, or null.
    std::shared_ptr<RXObject> getItemFromOffset(qint64 position) const;
    qint64 getId() const { return id; }
    qint64 getLength() const { return length; }
    qint64 getLineType() const { return lineType; }
    qint64 getParagraphOffset() const { return paragraphOffset; }
    qint64 getYPos() const { return yPos; }
    RXParagraph* getParagraph() const { return paragraph; }
    // A tab is a tab character, every other object a blank.
    QString getText();
    // No characters; or, unless strict, nothing but runs of white space.
    bool isEmpty(bool strict) const;
    bool hasTabs() const;
    // Whether trimming took the decorations off that item for this line's drawing.
    bool isUndecorated(const RXObject* item) const;
    // Diagnostics.
    QString dump();
    void dumpRuns(QStringList& out) const;

    // --- Drawing (pixels at the scale in use: `scale` with useScale, which printing
    // passes, else the control's display scale) ---
    // Tells the host, paints the items' backgrounds, the pilcrow and the items'
    // foregrounds, records where the line went and answers the height drawn. x is the
    // left edge before the first indent, which a left-aligned first line adds; y the top,
    // where the space before starts when it is drawn.
    qint64 draw(RXParagraphProxy* proxy, QPainter* g, bool drawBeforeSpace, qint64 firstIndent, qint64 page,
                double x, double y, qint64 left, qint64 right, qint64 alignmentCode, bool useScale, double scale,
                bool endOfDoc, bool selectPilcrow);
    // Answers the line height drawn, with the space before when asked.
    qint64 drawBackgrounds(QPainter* g, double x, double y, qint64 left, qint64 right, bool drawBeforeSpace,
                           bool useScale, double scale);
    void drawForegrounds(QPainter* g, qint64 page, double x, double baseline, qint64 left, qint64 right,
                         bool useScale, double scale);

    // --- Hit testing against the last drawing ---
    // The caret offset nearest to x (pixels from the first item's left edge at `scale`):
    // a point on or past a character's middle is after it; -1 left of the line; past the
    // end the length, or the length + 1 on a paragraph's last line. Never between the two
    // halves of a surrogate pair.
    qint64 findOffset(double x, double scale);
    // top <= y <= bottom, and unless verticalOnly xPos <= x <= xPos + the width drawn.
    bool isPointInLine(qint64 x, qint64 y, bool verticalOnly) const;
    void getDrawnPosition(qint64& x, qint64& y) const;
    // Where the item with the picture's id was last drawn (left edge and baseline).
    bool findPictureCoordinates(const RXPicture* picture, qint64& x, qint64& y) const;
    // The selected items' recorded highlights: leftmost x, topmost y, widths added,
    // tallest height. False, with x and y at 2147483647, when no item is selected.
    bool getSelectionDimensions(qint64& x, qint64& y, qint64& w, qint64& h) const;
    bool isFirstPositionSelected() const;
    bool isLastPositionSelected() const;
    // A last line whose pilcrow is selected, or a line with a selected item.
    bool isLineSelected() const;

    // --- Fields, with a new line's values ---
    double afterSpace = 0.0;
    double ascent = -1.0;
    double ascentScale = 0.0;
    double beforeSpace = 0.0;
    double height = -1.0;
    double heightScale = 0.0;
    qint64 id = 0;
    RXPointerList<RXObject> items;
    double lineSpacing = 1.0;
    // The paragraph holding the line; a back reference.
    RXParagraph* paragraph = nullptr;
    double width = -1.0;
    // The width at the scale of the last drawing, which horizontal hit tests compare
    // with; below 0 before the first drawing.
    double drawnWidth = -1.0;
    // Characters, and where they start in the paragraph, and where the line was last drawn
    // (pixels): narrow, as a document holds a line for every paragraph, and neither a
    // paragraph's text nor a drawing nears 2^31.
    qint32 bottom = 0;
    qint32 length = 0;
    qint32 paragraphOffset = 0;
    qint32 top = 0;
    qint32 xPos = 0;
    qint32 yPos = 0;
    // The alignment code of the last trim.
    qint8 alignment = 0;
    bool drawBeforeSpace = false;
    bool endOfDoc = false;
    bool selectPilcrow = false;
    // One of the line types above; narrow, so that it shares the flags' room.
    qint8 lineType = 0;

private:
    // A run keeps the widths of one scale at a time: each width request first moves the
    // runs to its scale, so widths of a zoomed drawing never reach line breaking at 1.0.
    void measureRunsAt(double scale);
    // The paragraph mark after a last line's items, with its selection fill.
    void handlePilcrow(QPainter* g, qint64 x, qint64 y, qint64 lineHeight, double scale);
    double scaleInUse(bool useScale, double scale) const;

    // One step of trim's walks; true ends the walk.
    bool handleLeadingSpaces(qint64 index);
    bool handleTrailingSpaces(qint64 index);
    // Leaves the item's decorations out of this line's drawing: the line's own runs and
    // markers lose them, a shared item is only noted.
    void undecorate(const std::shared_ptr<RXObject>& item);

    // Shared items this line draws without decorations; they stay alive in `items`. Null
    // while there are none, as on most lines.
    std::unique_ptr<std::vector<const RXObject*>> mUndecorated;
};
