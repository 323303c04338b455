#pragma once

#include "richtext/model/RXBase.h"
#include "richtext/model/RXLazyVector.h"
#include "richtext/model/RXPointerList.h"
#include "richtext/model/RXUtilities.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <limits>
#include <memory>
#include <vector>

class QImage;
class RTFWriter;
class RXCharacterStyle;
class RXInsertionPoint;
class RXLine;
class RXObject;
class RXParagraphProxy;
class RXParagraphStyle;
class RXPicture;
class RXStyleRun;
class RXTabStop;
class XmlElement;

// A paragraph of the document: an ordered list of inline items whose characters it
// numbers from 1, its paragraph attributes and own tab stops, and the lines and page parts
// the layout makes of it.
//
// Positions are 1-based characters, both ends of a range included; a caret offset counts
// the characters before the caret (0 to the length). Items are renumbered lazily: an edit
// sets `positionsChanged` and `updatePositions(false)` renumbers once for a batch. Every
// item that enters `items` is pointed back at this paragraph; the back reference keeps
// nothing alive.
class RXParagraph : public RXBase {
public:
    using ItemList = RXPointerList<RXObject>;
    // Most paragraphs keep no tab stops of their own.
    using TabStopList = RXLazyVector<std::shared_ptr<RXTabStop>>;

    // A paragraph in the given paragraph style, holding one empty run; dirty. The style is
    // the document's, found through the control: a missing control or document throws
    // NilObjectException.
    RXParagraph(IRichTextControl* parent, qint64 index, qint64 paragraphStyle = 0);
    // A paragraph in the style, attributes and tab stops of `source`; a missing source
    // throws NilObjectException.
    RXParagraph(IRichTextControl* parent, qint64 index, const RXParagraph* source);
    ~RXParagraph() override;

    // Binds the paragraph and its items to another control, through the items' own
    // setParent; changeParent writes the items' references directly.
    void setParent(IRichTextControl* parent) override;
    void changeParent(IRichTextControl* parent);

    // --- Identity and item list ---
    qint64 getId() const { return id; }
    qint64 getAbsoluteIndex() const { return absoluteIndex; }
    void setAbsoluteIndex(qint64 index) { absoluteIndex = index; }
    qint64 getItemCount() const { return qint64(items.size()); }
    // Null outside 0 .. getItemCount() - 1.
    std::shared_ptr<RXObject> getItem(qint64 index) const;
    // The sum of the items' lengths, counted again after a change.
    qint64 getLength();

    // --- Position look-ups ---
    // The item holding character `position`: -1 for an empty list, the item count past the
    // last item, 0 when no item holds it. At a boundary the left item wins; with
    // `preferEmpty` a zero-length item ending at `position` wins (the last of several).
    qint64 findItem(qint64 position, bool preferEmpty) const;
    // As findItem, but a position before the first item gives 0 and one past the last
    // item also 0.
    qint64 findItemReverse(qint64 position, bool preferEmpty) const;
    // The item holding character `position` and the character's 1-based place in it; (0, 0)
    // below 1, (-1, -1) when no item holds it or the only item is empty.
    void findRunItem(qint64 position, qint64& index, qint64& offsetInItem) const;
    // Makes character `position` begin an item (splitting the run holding it) and returns
    // that item's index; the item count when no item holds the position.
    qint64 findAndSplitSegment(qint64 position);
    // Splits the style run at `index` so that its character `offset` begins a new run
    // right after it. Other kinds of item stay whole. Renumbers only when already due.
    void splitItem(qint64 index, qint64 offset);

    // --- Adding items ---
    // Appends the item and points it back at this paragraph; nothing is marked.
    void addObjectFast(const std::shared_ptr<RXObject>& item);
    // Appends under the admission rules: once the paragraph holds two items, only items
    // with characters and markers; pictures only while the control allows them. Line ends
    // leave a run, and a run in the last run's style joins it. Marks the paragraph.
    void addObject(const std::shared_ptr<RXObject>& item);
    void addObjects(const ItemList& list);
    // Appends the very items of `other` (no copies), which then point back at this
    // paragraph.
    void addParagraph(RXParagraph* other);
    // Appends text in the paragraph's style, its tabs as tab items, its line ends dropped.
    // A `count` of -1 counts the characters.
    void addText(const QString& text, qint64 count = -1);

    // --- Clearing, caches and marks ---
    void clear();
    // Keeps items 0 .. lastKept (-1 keeps none) and empties the text caches; nothing else.
    void clearItems(qint64 lastKept);
    // Clears every page part on page `fromPage` or later; -1 clears them all.
    void clearProxies(qint64 fromPage);
    // Empties every cached value of the paragraph and its items.
    void reset();
    // Reports the paragraph to its document for recomposition, empties the caches and marks
    // the positions for renumbering.
    void makeDirty();
    bool isDirty() const { return dirty; }
    // With live spell checking on, the paragraph wants checking when it has text.
    void makeSpellingDirty();
    bool isSpellingDirty() const { return spellingDirty; }
    // Numbers the items from 1; without `force` only when due.
    void updatePositions(bool force);

    // --- Layout's share ---
    qint64 getLineCount() const { return qint64(lines.size()); }
    // The paragraph's parts on pages.
    qint64 getProxyItemCount() const { return qint64(proxies.size()); }
    // Null outside 0 .. getProxyItemCount() - 1.
    std::shared_ptr<RXParagraphProxy> getProxyItem(qint64 index) const;
    // The first part with that id, or null.
    std::shared_ptr<RXParagraphProxy> getProxyById(qint64 id) const;
    // Whether a part begins with the line of that id (only first lines count).
    bool hasLineId(qint64 id) const;
    bool hasPageProxy(qint64 page) const;
    // Drops the first part with that id; nothing when none has it.
    void removeProxy(qint64 id);
    // The lines for the paragraph's next part: from the line after its last part's (all
    // parts dropped first when starting over) while the heights with their spaces at scale
    // 1 stay strictly below `height`. False when every line is placed or not even the
    // first one fits (lastLine then the last line).
    bool getProxyLines(qint64 height, qint64& firstLine, qint64& lastLine, bool startOver);
    // A new part, kept nowhere, for the lines from `firstLine` that fit `height` at the
    // display scale: the first when it fits at all, each further one while the total stays
    // below. Null for a paragraph without parts, a height of 0 or less, or nothing fitting.
    std::shared_ptr<RXParagraphProxy> getProxy(qint64 firstLine, qint64 height, bool withBeforeSpace,
                                               double composePosition);
    // The paragraph position of character `itemOffset` (from 1) of item `itemIndex`;
    // OutOfBoundsException for an item not in the list.
    qint64 getPosition(qint64 itemIndex, qint64 itemOffset) const;

    // --- Geometry: attributes as layout lengths (points at scale 1 unless scaled) ---
    double getLeftMarginWidth() const;
    double getRightMarginWidth() const;
    double getFirstIndentWidth(double scale) const;
    // The document's margin width less both margins and the first indent; not clamped.
    double getFirstLineWidth(double scale) const;
    // The same without the first indent, for the lines after the first; cached.
    double getWrapWidth();
    // The whole paragraph on one line, each item measured at scale 1 as if it began at x 0
    // (so a tab from the line's start); cached until the paragraph is reset.
    double getSingleLineWidth();
    // Cached until the paragraph is reset.
    double getBeforeParagraphSpaceLength();
    double getAfterParagraphSpaceLength();
    // From the baseline of line firstLine - 1 down to that of lastLine, in display
    // pixels; 0 when lastLine is before firstLine.
    double getBaseLineOffset(qint64 firstLine, qint64 lastLine) const;
    // The first stop strictly right of x (points), in inches; the document's margin width
    // when none is.
    double findTabStop(double x);

    // --- Lines: composition (points at scale 1) ---
    // Breaks a dirty paragraph into typed and trimmed lines and sums its height; after an
    // insertion from the line before the one holding the compose hint, else from the
    // start. The lines cover the paragraph: each starts where the one before ends. Widths
    // of 0 or less are broken against 1 point, so every character still gets a line.
    // Leaves the paragraph without page parts.
    void composeLines();
    // The spaces plus every line's height.
    void computeHeight();
    // The composed height, without the space before unless asked.
    double getHeight(bool includeBeforeSpace);
    // Lines firstLine to lastLine, with the space before when asked and the space after
    // when the range ends at the last line, times scale; 0 for a reversed range.
    double getHeight(bool includeBeforeSpace, qint64 firstLine, qint64 lastLine, double scale);
    // One part holding every line, in place of all the paragraph's parts.
    void addFullProxy(qint64 page, double composePosition);
    // One more part, for lines firstLine to lastLine.
    void addPartialProxy(qint64 page, qint64 firstLine, qint64 lastLine, double composePosition);
    // Cuts the paragraph before character `position` and hands over the items from there
    // on (a split run's tail as a copy); past the end, one empty run in the last run's
    // style. The paragraph is marked dirty.
    ItemList getLeftOvers(qint64 position);
    QString dumpLines() const;
    // Null outside 0 .. getLineCount() - 1.
    std::shared_ptr<RXLine> getLine(qint64 index) const;
    // The characters of lines first to last (those that exist).
    qint64 getLineLength(qint64 first, qint64 last) const;

    // --- Line breaking ---
    // The next line from 1-based `position`, fitting `width`, and the position moved past
    // it; null for a width of 0 or less or a position in no item. A first line keeps its
    // leading blanks. In single view one line holds the whole paragraph. The runs must have
    // been measured at scale 1 (measureItemsForBreaking), as composeLines does first.
    std::shared_ptr<RXLine> parseLine(qint64& position, double width, bool firstLine);
    // Gives every tab from the line's start on its stop, as if the rest of the paragraph
    // stood on that line; line breaking stops after the item that reaches `width`.
    void populateTabs(qint64 startItem, qint64 startOffset,
                      double width = std::numeric_limits<double>::infinity());
    void trimLines();
    // Tells every item the display scale changed; lines and cached widths stay.
    void notifyChangeScale();
    // Composition restarts before the smallest offset inserted at since the last one.
    void setComposeLinesHint(qint64 offset);
    bool hasTabs() const;

    // --- Caret and hit testing over the composed lines ---
    // The line holding caret offset `offset`, searched from `startLine`, and the offset
    // within it. Both ends of a line belong to it; with the bias an offset on a boundary
    // goes to the start of the next line. Nothing found: the end of the last line (0, 0
    // without lines).
    void findLine(qint64 startLine, qint64 offset, bool bias, qint64& lineIndex, qint64& offsetInLine) const;
    qint64 getInsertionLine(qint64 offset, bool bias, qint64& offsetInLine) const;
    // The caret's distance from the start of its line's text at the display scale,
    // without indent or alignment; 0 without lines.
    qint64 getCaretOffset(qint64 offset, bool bias) const;
    // The caret's place relative to the start line's baseline, at the display scale: x
    // (kept as given when the caret has the bias) with the line's indent and alignment,
    // y down to the caret's baseline, and the ascent and descent at the caret. Nothing is
    // written without lines. Needs the lines drawn since they were composed.
    void getInsertionPoint(qint64 startLine, const RXInsertionPoint& caret, double& x, double& y, double& ascent,
                           double& descent);
    // Where a line's text starts right of the text area's left edge at the display scale:
    // the first indent of a first line and the centring or right alignment, as the caret's
    // x counts them; 0 for a line that does not exist.
    double getLineTextStart(qint64 lineIndex, double scale);
    // Where the room of a line begins right of the text area's left edge: the first line's a
    // first indent away (left of the edge when the indent hangs), every other line's at the
    // edge. A line wider than its room starts no further left than this.
    double getLineRoomStart(qint64 lineIndex, double scale) const;
    // The offset within the line nearest to x (from the start of its text); 0 for a line
    // that does not exist.
    qint64 findOffsetInLine(qint64 lineIndex, qint64 x, double scale) const;
    // The item holding the character before caret offset `offset` and the number of its
    // characters before the caret; -1 and -1 when no item holds it.
    void getIndexOffsetFromPosition(qint64 offset, qint64& itemIndex, qint64& offsetInItem);
    // The pages of the first and last page part; OutOfBoundsException without any.
    qint64 getFirstProxyPage() const;
    qint64 getLastProxyPage() const;

    // --- Paragraph attributes (inches, except alignment and the spacing factor) ---
    double getAfterParagraphSpace() const { return pa.afterSpace; }
    qint64 getAlignment() const { return pa.alignment; }
    quint32 getBackgroundColor() const { return pa.backgroundColor; }
    double getBeforeParagraphSpace() const { return pa.beforeSpace; }
    double getFirstIndent() const { return pa.firstIndent; }
    double getLeftMargin() const { return pa.leftMargin; }
    double getLineSpacing() const { return pa.lineSpacing; }
    bool getPageBreak() const { return pa.pageBreak; }
    RXUtilities::ParagraphAttributes getParagraphAttributes() const { return pa; }
    qint64 getParagraphStyle() const { return pa.paragraphStyle; }
    double getRightMargin() const { return pa.rightMargin; }

    // The setters hold values to their ranges: alignment 1..3 (else 1), line spacing above
    // 0 (else 1.0), margins 0 or more. Background and page break leave the paragraph
    // unmarked, and so does a whole record, which is taken unchecked.
    void setAfterSpace(double value);
    void setAlignment(qint64 value);
    void setBackgroundColor();
    void setBackgroundColor(quint32 color);
    void setBeforeSpace(double value);
    void setFirstIndent(double value);
    void setLeftMargin(double value);
    void setLineSpacing(double value);
    void setPageBreak(bool value);
    void setParagraphAttributes(const RXUtilities::ParagraphAttributes& attributes);
    void setRightMargin(double value);
    // Follows the document's paragraph style of that id (its default style when none has
    // the id); with `applyToItems` the items take its character attributes too.
    void setParagraphStyle(qint64 styleId, bool applyToItems);
    // The style's paragraph values through the setters, whether defined or not.
    void updateSettings(const RXParagraphStyle* style);
    // Takes the source's attributes and copies of its tab stops; with `takeStyle` its
    // paragraph style first.
    void copyParagraphStyle(const RXParagraph* source, bool takeStyle);
    // Gives up margins that leave the text no width on the page.
    void verifyAttibutes();

    // --- Tab stops ---
    // Adds an own stop in position order; the merged default stops go until the next
    // getTabStops. The paragraph is not marked.
    void addTabStop(qint64 tabType, double position);
    void clearTabStops();
    // The paragraph's list, with the document's default stops beyond its own merged in
    // when due. Callers read it and leave it as it is.
    const TabStopList& getTabStops();

    // --- Optimization ---
    // Drops the empty runs that serve nothing, joins neighbouring runs of one style, keeps a
    // run in the paragraph and beside a picture at either end, and renumbers. No character
    // changes and the paragraph is not marked.
    void optimizeParagraph();
    // Drops every empty run not kept for typing, then optimizes.
    void removeEmptyStyleRuns();

    // --- Editing at caret offsets and positions (nothing here joins runs) ---
    void insertString(qint64 offset, const QString& text);
    void insertTabCharacter(qint64 offset);
    // Pastes pieces at a caret offset one after the other, each a single tab or a text
    // without tab or line end: the items come out as insertString and insertTabCharacter
    // give them at an offset moved past each piece, with the items numbered before each,
    // and each piece's offset goes to setComposeLinesHint. Numbered once at the end.
    void insertPieces(qint64 offset, const QStringList& pieces);
    // At an item index, not a character offset.
    void insertObject(qint64 index, const std::shared_ptr<RXObject>& item, bool updatePositions);
    void insertObjects(qint64 offset, const ItemList& list);
    void deleteCharacter(qint64 position);
    void deleteSegment(qint64 first, qint64 last);
    // The character format at `position` into `run`; a position on no run changes nothing.
    void copyStyleAtOffset(qint64 position, RXStyleRun* run);

    // --- Pictures ---
    void insertPicture(qint64 offset, const std::shared_ptr<RXPicture>& picture);
    void insertPicture(qint64 offset, const QImage& picture);
    // Whether an item has the picture's id.
    bool containsPicture(const RXPicture* picture) const;
    // The start position of that very picture, or -1.
    qint64 findOffsetOfPicture(const RXPicture* picture) const;
    // The first item ending at `position` or later (of any kind), else the item count.
    qint64 findPictureItem(qint64 position) const;
    // The picture under a point of the control, or null.
    std::shared_ptr<RXPicture> findPictureItem(qint64 x, qint64 y) const;
    std::shared_ptr<RXPicture> hasResizeModePicture() const;
    void deselectResizePictures();
    // Shrinks pictures larger than the page's text area, keeping their proportions.
    void checkPictureSizes();
    // The pixels the paragraph's pictures count against the picture budget.
    qint64 getPicturePixels() const;
    bool isOffsetPicture(qint64 offset) const;

    // --- Fields --- The flags come last, so that no padding sits between the wider ones.
    double afterParagraphSpaceCache = -1.0;
    double beforeParagraphSpaceCache = -1.0;
    // Text caches; empty means not computed.
    RXTextCache currentText;
    RXTextCache currentTextWithPictures;
    double height = -1.0;
    qint64 id = 0;
    ItemList items;
    RXPointerList<RXLine> lines;
    RXUtilities::ParagraphAttributes pa;
    RXPointerList<RXParagraphProxy> proxies;
    double singleLineWidth = -1.0;
    TabStopList tabStops;
    double wrapWidthCache = -1.0;
    // Counts and indexes held narrow, as a document holds one paragraph for every line
    // break: no paragraph nears 2^31 characters, nor a document 2^31 paragraphs.
    qint32 absoluteIndex = 0;
    // Where composition may restart; -1 for no hint.
    qint32 characterInsertionPoint = 0;
    qint32 length = -1;
    qint32 wordCountCache = -1;
    bool addDefaultTabStops = true;
    bool dirty = false;
    bool positionsChanged = false;
    bool selected = false;
    bool selectPilcrow = false;
    bool spellingDirty = false;

private:
    // While above 0 an insertion is running: marking the paragraph dirty then is not a
    // change at its start, since the inserting caller names its offset as the hint. Narrow,
    // it fits beside the flags and costs no room of its own.
    qint16 mInsertionDepth = 0;

protected:
    // The one way into `items`: points the item back at this paragraph and puts it at
    // `index` (appended past the end).
    void placeItem(qint64 index, const std::shared_ptr<RXObject>& item);
    // placeItem for each item of `run`, which stand in its order from `index` on, put in
    // with one insertion.
    void placeItems(qint64 index, const ItemList& run);
    // Takes the item at `index` out of the list.
    void removeItem(qint64 index);
    // insertTabCharacter, answering the index the tab went to (its typing run follows it).
    qint64 placeTabCharacter(qint64 offset);
    // Drops lines after `upperIndex` (-1 drops all).
    void clearLines(qint64 upperIndex);
    // A new empty run in the paragraph's style as `document` has it; default attributes
    // without a document.
    std::shared_ptr<RXStyleRun> newParagraphStyleRun(RXDocument* document) const;
    // Width in pixels of a tab standing right before item `index` with only textless
    // items between; 0 when there is none.
    qint64 isPreviousItemTab(qint64 index) const;
    // Whether the first character is a blank or a control character (an empty text is).
    static bool isSpace(const QString& text);

private:
    // While an AppendingItems lives, addObject marks the paragraph as before but in time
    // that does not grow with the items already there (markAppended).
    struct AppendState {
        // The paragraph was marked in full once since the appending started.
        bool primed = false;
        // The items and their length after the last marking.
        size_t itemCount = 0;
        qint64 length = 0;
    };
    // The state lives in the AppendingItems, so that a paragraph that is not being
    // appended to holds only the pointer to it.
    class AppendingItems {
    public:
        explicit AppendingItems(RXParagraph& paragraph);
        ~AppendingItems();
        AppendingItems(const AppendingItems&) = delete;
        AppendingItems& operator=(const AppendingItems&) = delete;

    private:
        RXParagraph& mParagraph;
        AppendState mState;
    };

    // addObject's marking after it appended `added` (null: text joined the last run) and
    // the paragraph grew by `grown` characters: makeDirty and makeSpellingDirty. While
    // items are being appended, only the first marking resets every item; the later ones
    // reset what changed, to the same effect.
    void markAppended(RXObject* added, qint64 grown);
    // The paragraph's own caches, the part of reset() beside the items'.
    void resetCaches();
    // Null while no AppendingItems lives.
    AppendState* mAppending = nullptr;

    void construct(IRichTextControl* parent, qint64 index);

    // findRunItem over items as updatePositions numbered them, whose ends then never fall
    // from one item to the next: a binary search, since composition looks up the start of
    // every line.
    void findNumberedRunItem(qint64 position, qint64& index, qint64& offsetInItem) const;
    // Line breaking's steps, over (item index, 1-based offset in the item) pairs.
    void findEndPosition(qint64 startItem, qint64 startOffset, qint64& endItem, qint64& endOffset, double width);
    void trimEndPosition(qint64 startItem, qint64 startOffset, qint64& endItem, qint64& endOffset);
    void trimStartPosition(qint64& startItem, qint64& startOffset);
    // Moves a line's end over the blanks that would otherwise be skipped at the next
    // line's start, so that no character falls between two lines.
    void takeFollowingBlanks(qint64& endItem, qint64& endOffset);
    std::shared_ptr<RXLine> getSubRun(qint64 position, qint64 startItem, qint64 startOffset, qint64 endItem,
                                      qint64 endOffset);
    // The empty line of a paragraph that shows nothing.
    std::shared_ptr<RXLine> placeholderLine();
    // Puts the paragraph's runs at scale 1, where line breaking measures them.
    void measureItemsForBreaking();

    class InsertionScope {
    public:
        explicit InsertionScope(RXParagraph& paragraph) : mParagraph(paragraph) { ++paragraph.mInsertionDepth; }
        ~InsertionScope() { --mParagraph.mInsertionDepth; }
        InsertionScope(const InsertionScope&) = delete;
        InsertionScope& operator=(const InsertionScope&) = delete;

    private:
        RXParagraph& mParagraph;
    };
    // The control's document, or NilObjectException.
    RXDocument& document() const;
    void stripDefaultTabStops();
    void dropIdleEmptyRuns();
    void joinRunsOfOneStyle();
    void guardEnds(const std::shared_ptr<RXStyleRun>& keeper);

    // --- ranges, text, XML, RTF and copies ---
public:
    // Character formatting. Without a range every item (or every style run) takes the
    // attribute and the paragraph is marked dirty; with one, the characters first to last
    // (from 1, both included) once the runs are cut at the range's ends. A range without a
    // character of the paragraph, or reversed, changes and marks nothing.
    void changeBackgroundColor();
    void changeBackgroundColor(quint32 color);
    void changeBackgroundColor(qint64 first, qint64 last);
    void changeBackgroundColor(qint64 first, qint64 last, quint32 color);
    void changeCharacterStyle(qint64 styleId);
    void changeCharacterStyle(qint64 first, qint64 last, qint64 styleId);
    void changeColor(quint32 color);
    void changeColor(qint64 first, qint64 last, quint32 color);
    void changeFont(qint64 first, qint64 last, const QString& fontName);
    void changeFont(const QString& fontName);
    void ChangeHyperLink(qint64 first, qint64 last, const QString& link, bool inNewWindow);
    void ChangeHyperLink(const QString& link, bool inNewWindow);
    void ChangeHyperLinkColor(quint32 normal, quint32 rollover, quint32 visited, quint32 disabled,
                              bool ulNormal, bool ulRollover, bool ulVisited, bool ulDisabled);
    void ChangeHyperLinkColor(qint64 first, qint64 last, quint32 normal, quint32 rollover, quint32 visited,
                              quint32 disabled, bool ulNormal, bool ulRollover, bool ulVisited,
                              bool ulDisabled);
    void changeMark();
    void changeMark(quint32 color);
    void changeMark(qint64 first, qint64 last);
    void changeMark(qint64 first, qint64 last, quint32 color);
    void ChangeOpacity(double opacity);
    void ChangeOpacity(qint64 first, qint64 last, double opacity);
    void ChangeShadow(bool hasShadow, quint32 color, double offset, double blur, double opacity,
                      double angle);
    void ChangeShadow(qint64 first, qint64 last, bool hasShadow, quint32 color, double offset, double blur,
                      double opacity, double angle);
    void changeSize(qint64 size);
    void changeSize(qint64 first, qint64 last, qint64 size);
    // Codes: 0 plain, 1 bold, 2 italic, 3 underline, 4 strike-through, 5 superscript,
    // 6 subscript.
    void changeStyle(qint64 code, bool value);
    void changeStyle(qint64 first, qint64 last, qint64 code, bool value);
    void makeFontBigger();
    void makeFontBigger(qint64 first, qint64 last);
    void makeFontSmaller();
    void makeFontSmaller(qint64 first, qint64 last);
    void removeHyperlinks();
    void removeHyperlinks(qint64 first, qint64 last);
    // Takes every marker out, then tidies the runs; marks nothing itself.
    void removeMarkers();
    // A missing style changes no run (the range form still cuts and marks).
    void updateWithStyle(const RXCharacterStyle* characterStyle);
    void updateWithStyle(qint64 first, qint64 last, const RXCharacterStyle* characterStyle);
    // Cuts the style runs so that characters first to last are whole items, firstItem to
    // lastItem, and marks the paragraph dirty. An empty paragraph answers its item 0.
    // False, with nothing changed, for a range that holds no character or is reversed.
    bool setupChange(qint64 first, qint64 last, qint64& firstItem, qint64& lastItem);

    // Letter case of the style runs. Title case over a range looks at the character in
    // front of it, so a range starting inside a word keeps that word's letter small.
    void changeToLowerCase();
    void changeToLowerCase(qint64 first, qint64 last);
    void changeToUpperCase();
    void changeToUpperCase(qint64 first, qint64 last);
    void changeToTitleCase();
    void changeToTitleCase(qint64 first, qint64 last);
    // Sets the misspelling mark of the runs of characters first to last; cuts runs only
    // when some run from there on carries the other value.
    void changeMisspelledWord(qint64 first, qint64 last, bool value);
    void clearMisspelledIndicators();
    // Asks the host for the misspelled words of the text and marks them; with `update`
    // the control recomposes and redraws when any word was marked.
    void spellCheckParagraph(bool update);
    // Lets the pictures refresh their saved forms, while the control allows it.
    void updateData();

    // The text: a tab is a tab character; pictures, custom objects and markers a space, or
    // a character of code 0 with `withPictures`. Cached until the content changes.
    QString getText(bool withPictures);
    // Characters first to last (from 1, both included); a tab at either end gives a space.
    // Empty when first lies past the end; a last past the end runs to the end.
    QString getText(qint64 first, qint64 last);
    qint64 getWordCount();
    // Two items, or one that is a tab, a picture or a run with text.
    bool HasContent() const;
    // The document's selection reaches this paragraph (a bare caret in it counts).
    bool hasSelection() const;
    // The caret offsets where the selected part of this paragraph starts and ends.
    qint64 getSelectionStartOffset();
    qint64 getSelectionEndOffset();
    bool isAllSelected();
    bool isFirstPositionSelected();
    bool isLastPositionSelected();

    // The paragraph's element: attributes, one child per item, the host's tag. The runs are
    // tidied first.
    void getXML(XmlElement& element);
    // Reads an element into this paragraph, after the items it holds.
    void addXmlNode(const XmlElement& element);
    // Merges an element's items in at a caret offset and answers how many characters they
    // make; its attributes and tab stops replace this paragraph's only with applyAttributes.
    qint64 insertXmlNode(const XmlElement& element, qint64 offset, bool applyAttributes);

    // Hands the paragraph's properties and then its items to the writer.
    void getRTF(RTFWriter& writer);

    // A copy in no document (index -1), with a new id, this paragraph's attributes, tab
    // stops and tag, and copies of the items that point back at the copy.
    std::shared_ptr<RXParagraph> clone();
    // A copy holding characters first to last only.
    std::shared_ptr<RXParagraph> clone(qint64 first, qint64 last);
    // A copy as clone() makes, kept to stand in this paragraph's place again after an edit
    // is taken back: its pictures are this paragraph's very items, which no edit changes in
    // place and whose pixels a copy would need memory for; they point back at the copy once
    // it is back in the document.
    std::shared_ptr<RXParagraph> keptCopy();
    // The copy of an item a line shows: pictures are shared, everything else copied.
    static std::shared_ptr<RXObject> cloneItem(const std::shared_ptr<RXObject>& item);
    // 0 when both paragraphs hold the same content (letter case aside), else -1. Tidies the
    // runs of both first, so it changes both.
    int operator_compare(RXParagraph* other);
    void audit() override;
    // Lines describing the paragraph and its items, for diagnostics.
    QString dump() const;
    // Fills the paragraph with test sentences: one plain text, or nine formatted runs.
    void addTestItems(bool plainText, const QString& prefix, qint64 count);

private:
    // A copy with every item copied, or with the pictures this paragraph's very items.
    std::shared_ptr<RXParagraph> copyOfItems(bool sharePictures);
    void changeEveryItem(const std::function<void(RXObject&)>& change);
    void changeItemsInRange(qint64 first, qint64 last, const std::function<void(RXObject&)>& change);
    void changeRunsCase(void (*convert)(RXStyleRun&));
    void changeRunsCase(qint64 first, qint64 last, void (*convert)(RXStyleRun&));
    void clearMisspelledFlags();
    void addXMLParagraphAttributes(const XmlElement& element);
    void addXMLTabstops(const XmlElement& element);
    // The item a child element stands for; none (the host told) when nobody knows it.
    std::shared_ptr<RXObject> createXmlItem(const XmlElement& child);
};
