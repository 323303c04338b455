#pragma once

#include "richtext/model/RXBase.h"
#include "richtext/model/RXInsertionOffset.h"
#include "richtext/model/RXUtilities.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class IRichTextControl;
class QImage;
class QPainter;
class RXCharacterStyle;
class RXObject;
class RXStyleRun;
class RXInsertionPoint;
class RXPage;
class RXParagraph;
class RXParagraphStyle;
class RXPicture;
class RXSegment;
class RXTabStop;
class RXSpellCheckTimer;
class RXUpdateDataTimer;
class XmlElement;

// The rich-text document: its paragraphs, its page geometry, its style sheets and default
// tab stops, the set of paragraphs waiting to be composed, and the selection. Paragraphs
// are owned here; everything else in the model reaches the document through its control.
class RXDocument : public RXBase {
public:
    // An empty document for the control: the control's resolution (whole pixels per inch),
    // seven page-border shades of `borderBase`, a US Letter page with 1-inch margins, 10
    // pixels between pages, a white page, and the default paragraph style. A missing
    // control throws NilObjectException.
    RXDocument(IRichTextControl* control, quint32 borderBase = 0xFFFFFF);
    ~RXDocument() override;

    // --- Page geometry (inches unless said otherwise) ---
    double getResolution() const { return resolution; }
    void setResolution(qint64 pixelsPerInch) { resolution = double(pixelsPerInch); }
    double getPageWidth() const { return docMargins.pageWidth; }
    double getPageHeight() const { return docMargins.pageHeight; }
    void setPageWidth(double width) { docMargins.pageWidth = width; }
    void setPageHeight(double height) { docMargins.pageHeight = height; }
    double getTopMargin() const { return margins.top; }
    double getBottomMargin() const { return margins.bottom; }
    double getLeftMargin() const { return margins.left; }
    double getRightMargin() const { return margins.right; }
    void setTopMargin(double inches) { margins.top = inches; }
    void setBottomMargin(double inches) { margins.bottom = inches; }
    void setLeftMargin(double inches) { margins.left = inches; }
    void setRightMargin(double inches) { margins.right = inches; }
    // The width and height between the margins; negative when the margins overlap.
    double getMarginWidth() const;
    double getMarginHeight() const;
    // Pixels, never scaled.
    qint64 getPageSpace() const { return pageSpace; }
    // The page's width in pixels at the control's resolution, not rounded.
    double getPageWidthLength() const;
    // One page's height in whole pixels at the control's resolution: the paper in page
    // view, the single page of the other views.
    qint64 getPageHeightLength() const;
    // The top of page `pageIndex` in page view, in display pixels at `scale`: pages stack
    // from 0 with the unscaled page space between them.
    qint64 getPageTop(qint64 pageIndex, double scale) const;
    // The document's side margins in points (72 to the inch), never scaled.
    double getLeftMarginWidth() const { return margins.left * 72.0; }
    double getRightMarginWidth() const { return margins.right * 72.0; }
    // The height of the single page of the views other than page view, in inches.
    void setNormalViewLength(double inches) { normalViewPageHeight = inches; }
    quint32 getPageBackgroundColor() const { return pageBackgroundColor; }
    // Shade 0 (darkest) to 6; any other index throws OutOfBoundsException.
    quint32 getPageBorderColor(qint64 index) const;
    // Shade i is each channel of `base` times (i + 1) / 8, truncated.
    void computeBorderColors(quint32 base);

    // --- Style sheets ---
    // Stored under the style's id (a missing style throws NilObjectException); an earlier
    // style under that id is replaced.
    void addCharacterStyle(const std::shared_ptr<RXCharacterStyle>& style);
    // Stored under the style's name, compared without regard to case; an earlier style
    // under that name is replaced.
    void addParagraphStyle(const std::shared_ptr<RXParagraphStyle>& style);
    // The stored style itself (not a copy), or null.
    std::shared_ptr<RXCharacterStyle> getCharacterStyle(qint64 id) const;
    // The first stored style whose name matches without regard to case, or null.
    std::shared_ptr<RXCharacterStyle> getCharacterStyle(const QString& name) const;
    bool hasCharacterStyle(const QString& name) const;
    // The style under that name, or the default paragraph style.
    std::shared_ptr<RXParagraphStyle> getParagraphStyle(const QString& name) const;
    // The first stored style with that id, or the default paragraph style.
    std::shared_ptr<RXParagraphStyle> getParagraphStyle(qint64 id) const;
    bool hasParagraphStyle(const QString& name) const;
    void clearCharacterStyles() { characterStyles.clear(); }
    // The default paragraph style stays.
    void clearParagraphStyles() { paragraphStyles.clear(); }
    // The host's default paragraph style, else one of the control's default font, size
    // and text colour with 0.15 inch after; either way under id 0. Not stored.
    std::shared_ptr<RXParagraphStyle> createDefaultParagraphStyle();
    std::shared_ptr<RXParagraphStyle> getDefaultParagraphStyle() const { return defaultParagraphStyle; }
    // Null is accepted: lookups that miss then answer null.
    void setDefaultParagraphStyle(const std::shared_ptr<RXParagraphStyle>& style) {
        defaultParagraphStyle = style;
    }
    // Inserts one default stop: at the front before the first stop, else after the first
    // pair of stops that brackets the position, else at the end.
    void addDefaultTabStop(qint64 tabType, double position);
    // Rebuilds the default stops every `interval` inches (at least 200 of them, or page
    // width / interval + 5) and marks every paragraph dirty; does nothing when the list
    // already starts at `interval` and holds more than 200 stops.
    void addDefaultTabStops(qint64 tabType, double interval);
    // The document's own list, which callers may change.
    std::vector<std::shared_ptr<RXTabStop>>& getDefaultTabStops() { return defaultTabStops; }

    // --- Paragraph list ---
    // A new paragraph with one empty run, marked dirty: appended in the default paragraph
    // style, or placed right after `after` in its paragraph style and attributes, and the
    // paragraphs behind it renumbered.
    std::shared_ptr<RXParagraph> addNewParagraph(RXParagraph* after = nullptr);
    // A new paragraph in the default paragraph style at the front; every index moves up.
    std::shared_ptr<RXParagraph> insertNewParagraph();
    // Splits the position's paragraph at its offset (see below); null when that paragraph
    // does not exist.
    std::shared_ptr<RXParagraph> insertNewParagraph(const RXInsertionOffset& position);
    // Splits the paragraph: the characters after `offset` move into a new paragraph right
    // after it, in its style and attributes (its page break included), and the caret goes
    // to the new paragraph's start. A missing paragraph throws NilObjectException.
    std::shared_ptr<RXParagraph> insertNewParagraph(RXParagraph* paragraph, qint64 offset);
    // The first paragraph never starts a page: one with a page break gets an empty
    // paragraph in front of it, and every paragraph is marked dirty.
    void checkFirstParagraph();
    // Clears every paragraph and empties the list; the dirty set stays as it is.
    void clearParagraphs();
    // Appends the items of paragraph index + 1 to paragraph index, which keeps its own
    // attributes, and drops the emptied one; nothing when no paragraph follows.
    void combineParagraphs(qint64 index);
    // Removes the paragraph with that id and renumbers the rest; nothing when none has it.
    void deleteParagraph(qint64 id);
    // Clears the paragraph at the index and takes it out of the list, renumbering nothing.
    // An index outside the list throws OutOfBoundsException.
    void removeParagraph(qint64 index);
    // Puts a copy of `paragraph` (a new id, copies of its items) into the list at the index
    // and returns it, renumbered and marked dirty. The index is held to 0 .. count.
    std::shared_ptr<RXParagraph> insertParagraph(RXParagraph* paragraph, qint64 index);
    // -1 when no paragraph has the id.
    qint64 findParagraphIndex(qint64 id) const;
    // The document offset where the paragraph with that id starts; -1 when none has it.
    qint64 findParagraphOffset(qint64 id) const;
    // The document offset where the paragraph with `paragraph`'s id starts; the document's
    // whole length when none has it.
    qint64 getParagraphStart(const RXParagraph* paragraph) const;
    // The lengths of the paragraphs before the index; 0 for an index of 0 or less.
    qint64 getParagraphStart(qint64 index) const;
    // Null when the index lies outside the list.
    std::shared_ptr<RXParagraph> getParagraph(qint64 index) const;
    std::shared_ptr<RXParagraph> getNextParagraph(qint64 index) const { return getParagraph(index + 1); }
    std::shared_ptr<RXParagraph> getPreviousParagraph(qint64 index) const { return getParagraph(index - 1); }
    qint64 getParagraphCount() const { return qint64(paragraphs.size()); }
    qint64 getNextAbsoluteIndex() const { return getParagraphCount(); }
    // Gives the paragraphs from `index` on their places in the list as their index; the
    // dirty set follows them (their own dirty flags decide).
    void updateParagraphIndexes(qint64 index);
    // Takes the paragraphs after the one at `index` out of the list while many paragraphs go
    // in behind that one, and puts them back after those, renumbered in one pass, on
    // putBack() or at the latest when it goes (an exception midway included): each paragraph
    // added in front of them would otherwise shift and renumber them all, so a paste of many
    // lines took time in the product of its size and the text after the caret. Meanwhile the
    // list ends at `index`; what counts the document's content (the picture budget) is to
    // be taken before.
    class ParagraphsAside {
    public:
        ParagraphsAside(RXDocument& document, qint64 index);
        ~ParagraphsAside() { putBack(); }
        ParagraphsAside(const ParagraphsAside&) = delete;
        ParagraphsAside& operator=(const ParagraphsAside&) = delete;
        void putBack();

    private:
        RXDocument& document;
        std::vector<std::shared_ptr<RXParagraph>> following;
    };

    // Copies of the paragraphs an edit that may be refused is about to change, ranges of
    // them, taken before it starts; the paragraphs around each range must be left as they
    // are. putBack() takes out whatever the edit left between a range's neighbours, puts the
    // copies in, and has the pages placed again: the paragraphs hold what they held. The
    // caret, the selection and a picture in resize mode are the caller's to set again.
    class ParagraphsKept {
    public:
        // Ranges of paragraph indexes, first to last; ranges that overlap or meet are one.
        ParagraphsKept(RXDocument& document, std::vector<std::pair<qint64, qint64>> ranges);
        void putBack();

    private:
        struct Range {
            // The paragraphs just outside the range, or null at the document's ends.
            std::shared_ptr<RXParagraph> before;
            std::shared_ptr<RXParagraph> after;
            std::vector<std::shared_ptr<RXParagraph>> copies;
        };
        qint64 indexOf(const std::shared_ptr<RXParagraph>& paragraph) const;

        RXDocument& document;
        std::vector<Range> ranges;
    };

    // --- Line lookup ---
    // The offset in `paragraph` at x (from the start of the line's text, at `scale`) on
    // line `line`: 0 above the first line; the paragraph's length + 1 below the last or
    // at or past the last line's width; else the nearest boundary. A missing paragraph
    // throws NilObjectException.
    qint64 findLineOffset(RXParagraph* paragraph, qint64 x, qint64 line, double scale) const;
    // Whether the position's offset starts one of its paragraph's lines (the paragraph's
    // start included); the bias takes no part. A missing paragraph throws
    // NilObjectException.
    bool isOffsetBetweenLines(const RXInsertionOffset& position) const;
    // The paragraph the layout of `page` starts from: the one before the first paragraph
    // with a part on the page (0 when that is the first), or, when none has one, the last
    // paragraph whose first page comes before it. Needs the paragraphs laid out on pages;
    // 0 without paragraphs.
    qint64 findStartParagraph(qint64 page) const;

    // --- Insertion at the caret (no composition) ---
    // Inserts prepared text at the caret in place of the selection: every line end splits
    // the paragraph (the new half without a page break), every tab becomes a tab item and
    // the text pieces take `style` when given. The caret ends after what went in. A caret
    // just after its paragraph's end inserts at the end. Text that preparation leaves
    // empty, or a caret in no paragraph, changes nothing.
    void insertString(const QString& text, const RXCharacterStyle* style);
    // The item at the caret in place of the selection; the caret after it.
    void insertObject(const std::shared_ptr<RXObject>& object);
    // A tab item at the position; the caret after it. A missing paragraph throws
    // NilObjectException.
    void insertTabCharacter(const RXInsertionOffset& position);
    // Splits the paragraph at the position; the second half begins a new page.
    void insertPageBreak(const RXInsertionOffset& position);
    // Replaces every paragraph by the lines of the text; the caret at the start.
    void setText(const QString& text);
    // Text pieces, single line ends and single tabs, in order; no piece is empty unless the
    // whole text is.
    static QStringList segmentString(const QString& text);
    // With a style that the run at the offset does not have, an empty run in that style
    // (the run there, an empty one first, with the style's attributes over it) goes in at
    // the offset, kept by the paragraph's tidying, so text inserted there takes it. An
    // offset past the paragraph's end is its end. A missing paragraph, or one without
    // items, throws NilObjectException; a tab or picture there takes no style.
    void insertStyleAtInsertion(RXParagraph* paragraph, qint64 offset, const RXCharacterStyle* style);
    // The style run at the caret (or just before it), the document's own; null in resize
    // mode, without a caret paragraph or when no run is there.
    std::shared_ptr<RXStyleRun> getCurrentStyleRun() const;

    // --- Text and content ---
    // The paragraphs' texts joined by carriage returns (a tab as a tab, a picture or marker
    // as a blank).
    QString getText() const;
    // The text between two positions, ends taken in order; paragraph ends give carriage
    // returns. Empty when either paragraph is missing.
    QString getText(const RXInsertionOffset& start, const RXInsertionOffset& end) const;
    qint64 getLength() const;
    qint64 getLineCount() const;
    qint64 getWordCount() const;
    // The character after the position in its paragraph's text with pictures (a surrogate
    // pair whole); empty at a paragraph's end or outside the document.
    QString getCharacter(const RXInsertionOffset& position) const;
    // A copy of the item holding the character before the position, a style run cut to
    // that one character; null outside the paragraph's items.
    std::shared_ptr<RXObject> getObjectAtOffset(const RXInsertionOffset& position) const;
    // Judged on the first paragraph alone.
    bool HasContent() const;

    // --- Segments ---
    // Copies of the paragraphs from start to end, the first and last cut to the range;
    // empty for a missing, unset, equal or reversed pair or a missing paragraph.
    RXSegment getSegment(const RXInsertionOffset* start, const RXInsertionOffset* end) const;

    // --- Words and links ---
    // The word around a position strictly inside one (not next to a divider), within its
    // paragraph: the offsets of start and end (made as copies of the position when none)
    // become the word's ends. False at a paragraph's ends or beside a divider.
    bool findWordBoundaryAtOffset(const RXInsertionOffset* position, std::optional<RXInsertionOffset>& start,
                                  std::optional<RXInsertionOffset>& end) const;
    bool findWordBoundaryAtInsertion(std::optional<RXInsertionOffset>& start, std::optional<RXInsertionOffset>& end) const;
    // From the caret towards the end (forward) or the start: past dividers and paragraph
    // ends, then the word; with skip also the dividers after it. Backwards the word's
    // start, forwards its end (with skip the next word's start or the previous word's end).
    RXInsertionOffset findWordBoundaryAtInsertion(bool forward, bool skip) const;
    // Both set, in one paragraph, with no divider (nor object) between them.
    bool inSameWord(const RXInsertionOffset& first, const RXInsertionOffset& second) const;
    // The extent of the link at the caret or the position (one after, two before): every
    // neighbouring non-empty run with the same link, letter case aside, across items and
    // paragraphs; other objects do not end it. False, with start and end untouched, off a
    // link.
    bool findHyperLinkBoundaryAtOffset(const RXInsertionOffset& position, RXInsertionOffset& start,
                                       RXInsertionOffset& end) const;

    // --- Points on the display ---
    // Puts the caret at the display point: on the page part under it (the caret stays on
    // that part), at the page's first or last place above or below its parts. False, with
    // nothing changed, off every page or between parts. `bias` receives the hit's side.
    bool findInsertionPoint(qint64 x, qint64 y, bool& bias);
    // The position under the display point, the caret untouched; none right of the page,
    // off every page or outside every part.
    std::optional<RXInsertionOffset> findXYOffset(qint64 x, qint64 y);
    // Characters from the document's start to the offset of the paragraph.
    qint64 insertionPointToOffset(qint64 paragraphIndex, qint64 offset) const;

    // --- Deletion ---
    // Backspace (forward false) or Delete at the caret: one character, a surrogate pair
    // whole; at a paragraph's start or end the two paragraphs join and `detached` receives
    // a paragraph in the vanished one's style and attributes (else null). True on a join.
    // In resize mode the picture goes from its own paragraph, the caret to its place, and
    // resize mode ends. Nothing at the document's ends.
    bool deleteCharacter(bool forward, std::shared_ptr<RXParagraph>& detached);
    // Deletes from start to end (ordered), joining their paragraphs; the caret and the
    // selection stay. Nothing for a missing end or paragraph.
    void deleteSegment(const RXInsertionOffset* start, const RXInsertionOffset* end);
    // Deletes the selection, leaves resize mode, puts the caret where the selection began
    // and composes.
    void deleteSelected();
    // One empty paragraph on one page, nothing selected, composed, the caret at the start.
    void deleteAll();

    // --- Caret ---
    RXInsertionPoint& getInsertionPoint() const { return *insertionPoint; }
    // A copy of the caret's position: changing it does not move the caret.
    RXInsertionOffset getInsertionOffset() const;
    // The blink phase: whether the caret shows.
    void blinkCaret(bool state);
    // Hides and unsets the caret, then puts it at the document's start (x recomputed) when
    // there is a paragraph.
    void resetInsertionCaret();
    // At the position with its bias; nothing for none.
    void setInsertionPoint(const RXInsertionOffset* position, bool recompute);
    // At the offset of the paragraph, belonging to what precedes (a missing paragraph
    // leaves the caret alone).
    void setInsertionPoint(const std::shared_ptr<RXParagraph>& paragraph, qint64 offset, bool recompute);
    void setInsertionPoint(qint64 paragraphIndex, qint64 offset, bool recompute);
    // New positions of this document belonging to what precedes.
    RXInsertionOffset newInsertionOffset(const RXInsertionOffset& position);
    RXInsertionOffset newInsertionOffset(qint64 paragraphIndex, qint64 offset);

    // The caret moves by `count` characters, every paragraph end one, stopping at the
    // document's ends and never between the halves of a surrogate pair; landing at the
    // start of a paragraph or line it belongs to that line.
    void moveInsertionPoint(qint64 count, bool recompute);
    // The caret moves by `count` lines (at most into the next or previous paragraph)
    // toward the screen column x (the caret's remembered x at `scale`), which stays
    // remembered; past the first or last line it goes to the document's start or end.
    void moveInsertionPointByLine(qint64 count, qint64 x, double scale);
    // To the screen column x on the caret's own line.
    void moveInsertionPointInCurrentLine(qint64 x, double scale);
    // To the screen column x on the paragraph's line: the line's own indent and alignment
    // are taken off first; at or past the line's text its end. The caret belongs to the
    // line when it lands on its start. A missing paragraph or line throws
    // NilObjectException.
    void moveToLine(RXParagraph* paragraph, qint64 line, qint64 x, double scale);
    void moveInsertionPointToBeginning(bool recompute);
    void moveInsertionPointToEnd(bool recompute);
    // To the start of the caret's line, drawn there; nothing when the caret already
    // belongs to what follows.
    void moveInsertionPointToLineStart(bool recompute);
    // To the end of the caret's line, drawn there.
    void moveInsertionPointToLineEnd(bool recompute);
    // Scrolls the view to the top of the page, no further than the scroll bar's maximum nor
    // above the top.
    void moveToPage(qint64 page);

    // --- Composition ---
    // Breaks the dirty paragraphs into lines (the first paragraph freed of a page break
    // first) at scale 1 and lays out again what they moved: in page view down pages of the
    // margin height, whole where a paragraph fits and else split between pages, a page
    // break starting a page and a line taller than a page alone on one, refilling the pages
    // from two before the change; in the other views on one page. The caret gets its part
    // (the document's start when it had no paragraph), also when nothing was dirty.
    void compose();

    // --- Pages ---
    // Tells every paragraph's items that the display scale changed.
    void notifyChangeScale();
    // The page at the index, emptied, when there is one; otherwise the host's new page (or
    // one made here) appended at the end, whatever the index, numbered by its place. Without
    // `reuse`, a page after the first whose next page already begins where the page before
    // it ends is not given: null.
    std::shared_ptr<RXPage> addNewPage(qint64 index, bool reuse);
    // Empties every page, then drops them all.
    void clearPages();
    qint64 getNumberOfPages() const { return qint64(pages.size()); }
    // Null when the index lies outside the list.
    std::shared_ptr<RXPage> getPage(qint64 index) const;

    // --- Dirty set ---
    // Records a paragraph index for recomposition; indexes outside the list are ignored.
    void setDirtyParagraph(qint64 index);
    void setCleanParagraph(qint64 index) { dirtyIndexes.remove(index); }
    bool hasDirtyParagraphs() const { return !dirtyIndexes.isEmpty(); }
    // In no particular order.
    QList<qint64> getDirtyIndexes() const { return dirtyIndexes.values(); }
    void clearDirtyParagraphs() { dirtyIndexes.clear(); }
    // Empties the set, then every paragraph marks itself dirty (and so puts its index back).
    void markAllParagraphsDirty();
    void markAllPagesDirty() { allPagesDirty = true; }
    // Rebuilds the set from the paragraphs' own dirty marks.
    void scanForDirtyParagraphs();
    // Every paragraph of the set wants checking for spelling.
    void markDirtyParagraphsForSpellCheck();
    bool areAllPagesDirty() const { return allPagesDirty; }

    // --- Selection ---
    // Clears both ends; tells the host.
    void setSelectionRange();
    // Stores copies of an ordered pair with their biases fitted to their places; a missing
    // or reversed pair clears the selection instead. Tells the host either way.
    void setSelectionRange(const RXInsertionOffset* start, const RXInsertionOffset* end);
    // Stores the numbers as given (clamped into the document, not ordered) and fits the
    // biases; tells the host.
    void setSelectionRange(qint64 startParagraph, qint64 startOffset, qint64 endParagraph, qint64 endOffset);
    // Copies of the two ends; without a selection, copies of cleared ends, which read (0, 0).
    // While a picture is in resize mode the selection is that picture: from just before it
    // to just after it in its paragraph, whatever the stored ends hold.
    void getSelectionRange(RXInsertionOffset& start, RXInsertionOffset& end) const;
    // Whether a picture is in resize mode or the selection's end is set.
    bool isSelected() const { return isInResizeMode() || selectEnd.isSet(); }

    // At which end of the selection the caret stands, so which end an extension moves.
    enum class AnchorTag { Left = 0, Right = 1, None = 2 };
    AnchorTag getAnchor() const { return anchor; }
    // Left when the caret stands at or before the selection's start, Right after it, None
    // without a selection.
    void setAnchor();
    // Selects the range between two set positions, the earlier first (the given positions
    // get their biases fitted), after clearing a selection there was; the caret stays but
    // stops blinking. Nothing while selections are inhibited or for a missing or unset end.
    void selectSegment(RXInsertionOffset* start, RXInsertionOffset* end);
    // The same for two new positions belonging to what precedes.
    void selectSegment(qint64 startParagraph, qint64 startOffset, qint64 endParagraph, qint64 endOffset);
    // From the document's start to the end of its last paragraph, leaving resize mode; the
    // caret stays but stops blinking. Nothing while selections are inhibited or without
    // paragraphs.
    void selectAll();
    // Clears the selection and puts the caret back at its own place; nothing without one.
    void deselectAll();
    // Replaces the selection: with `select` the range, the caret at the end the anchor
    // names (the start for Left and None); without, none and the anchor None.
    void updateSelectionAndAnchor(bool select, RXInsertionOffset* start, RXInsertionOffset* end);
    // Selects the same range again (twice told to the host).
    void reselect();
    // Shift+Left and Shift+Right: grows or shrinks the selection by `count` positions from
    // the end the caret stands at (the anchor tells), flipping ends when the moving one
    // passes the fixed one and clearing the selection when they meet; the caret's
    // remembered x follows it. A step passes a surrogate pair whole.
    void addToSelection(qint64 count);
    // The steps for each anchor over a range given and returned in start and end: true to
    // select the range, false to leave none.
    bool addToSelectionAnchorNone(qint64 count, qint64 length, RXInsertionOffset& start, RXInsertionOffset& end);
    bool addToSelectionAnchorLeft(qint64 count, qint64 length, RXInsertionOffset& start, RXInsertionOffset& end);
    bool addToSelectionAnchorRight(qint64 count, qint64 length, RXInsertionOffset& start, RXInsertionOffset& end);
    // Shift+Up and Shift+Down: moves the caret's end of the selection `count` lines toward
    // the caret's remembered column (kept on the screen), at most into the next or
    // previous paragraph; a selection stored without an anchor is cleared instead.
    void addToSelectionByLine(qint64 count);
    bool addToSelectionByLineAnchorNone(qint64 count, RXInsertionOffset& start, RXInsertionOffset& end);
    bool addToSelectionByLineAnchorLeft(qint64 count, RXInsertionOffset& start, RXInsertionOffset& end);
    bool addToSelectionByLineAnchorRight(qint64 count, RXInsertionOffset& start, RXInsertionOffset& end);
    // Moves a line number that left its paragraph into the next or previous one (true), or
    // holds it one past the document's last line or at -1 before its first (false).
    bool addToSelectionByLineRangeCheck(qint64& paragraph, qint64& line) const;
    // A range whose ends meet collapses to a caret there (at a line's start when the
    // remembered x is 0) and false; otherwise true and nothing changes.
    bool addToSelectionCheck(qint64 startParagraph, qint64 startOffset, qint64 endParagraph, qint64 endOffset,
                             double caretX);
    // The characters selected: the distance between the ends, an empty paragraph at the end
    // counting one; a range of exactly an empty paragraph is 1. 0 without a selection.
    qint64 getSelectionLength() const;
    // Both ends included, the bias ignored; false without a selection.
    bool isPositionSelected(const RXInsertionOffset& position) const;
    // The paragraph indexes of the selection's ends, or the caret's paragraph twice.
    void getSelectedParagraphIndexes(qint64& first, qint64& last) const;
    // The selected paragraphs in order, or the caret's paragraph alone.
    std::vector<std::shared_ptr<RXParagraph>> getSelectedParagraphs() const;
    void markDirtySelectedParagraphs();
    // The paragraphs and lines where the selection (else the caret) starts and ends; a
    // selection ending at a paragraph's start ends on the last line of the one before.
    void findSelectionLines(qint64& startParagraph, qint64& startLine, qint64& endParagraph, qint64& endLine) const;

    // --- Picture resize mode ---
    // At most one picture of the document shows its border and handles. The document only
    // refers to it: a picture or paragraph that is gone ends resize mode.
    bool isInResizeMode() const { return !resizePicture.expired() && !resizeParagraph.expired(); }
    std::shared_ptr<RXPicture> getResizePicture() const { return resizePicture.lock(); }
    std::shared_ptr<RXParagraph> getResizeParagraph() const { return resizeParagraph.lock(); }
    // The handle under the pointer when the picture entered resize mode; -1 after leaving it
    // through setResizePicture() or deselectResizePictures(), 0 after clearResizePicture().
    qint64 getResizeHandle() const { return resizeHandle; }
    // Leaves resize mode and switches the handles off in the paragraph that held the picture.
    void setResizePicture();
    // Forgets the picture in resize mode; the pictures keep showing their handles.
    void clearResizePicture();
    // When a picture is in resize mode, switches the handles off in every paragraph; leaves
    // resize mode in any case.
    void deselectResizePictures();

    // --- Background work ---
    // Restarts the pass that refreshes the pictures' cached data; nothing while the
    // document runs no such pass.
    void restartUpdateData();

    // --- Character formatting of ranges, paragraph formatting and attribute queries ---
    // Character formatting of the range from start to end (taken in order): a range in one
    // paragraph changes its characters start + 1 .. end; across paragraphs the ones
    // between change whole, the first from its start offset (whole from 0), the last up to
    // its end offset (whole when that reaches its length). The paragraphs mark themselves
    // dirty; nothing is composed. Afterwards a selection is selected again. A missing end
    // throws NilObjectException before anything changes; an end in no paragraph changes
    // nothing. Some change every item, the others (font, size, text colour, case, size
    // steps, character style, updateWithStyle) style runs only.
    void changeBackgroundColor(const RXInsertionOffset* start, const RXInsertionOffset* end);
    void changeBackgroundColor(const RXInsertionOffset* start, const RXInsertionOffset* end, quint32 color);
    // Id 0 gives the runs back the attributes they had before their last style.
    void changeCharacterStyle(const RXInsertionOffset* start, const RXInsertionOffset* end, qint64 styleId);
    void changeFont(const QString& fontName, const RXInsertionOffset* start, const RXInsertionOffset* end);
    void ChangeHyperLink(const RXInsertionOffset* start, const RXInsertionOffset* end, const QString& link,
                         bool inNewWindow);
    void ChangeHyperLinkColor(const RXInsertionOffset* start, const RXInsertionOffset* end, quint32 normal,
                              quint32 rollover, quint32 visited, quint32 disabled, bool ulNormal, bool ulRollover,
                              bool ulVisited, bool ulDisabled);
    void changeMark(const RXInsertionOffset* start, const RXInsertionOffset* end);
    void changeMark(const RXInsertionOffset* start, const RXInsertionOffset* end, quint32 color);
    void changeOpacity(double opacity, const RXInsertionOffset* start, const RXInsertionOffset* end);
    void ChangeShadow(bool hasShadow, quint32 color, double offset, double blur, double opacity, double angle,
                      const RXInsertionOffset* start, const RXInsertionOffset* end);
    // 0 or less gives the control's default size.
    void changeSize(qint64 size, const RXInsertionOffset* start, const RXInsertionOffset* end);
    // Codes: 0 plain, 1 bold, 2 italic, 3 underline, 4 strike-through, 5 superscript,
    // 6 subscript; the switches below call it with their code.
    void changeStyle(const RXInsertionOffset* start, const RXInsertionOffset* end, qint64 code, bool value);
    void changePlainStyle(const RXInsertionOffset* start, const RXInsertionOffset* end, bool value);
    void changeBoldStyle(const RXInsertionOffset* start, const RXInsertionOffset* end, bool value);
    void changeItalicStyle(const RXInsertionOffset* start, const RXInsertionOffset* end, bool value);
    void changeUnderlineStyle(const RXInsertionOffset* start, const RXInsertionOffset* end, bool value);
    void changeStrikeThrough(const RXInsertionOffset* start, const RXInsertionOffset* end, bool value);
    void changeSuperscript(const RXInsertionOffset* start, const RXInsertionOffset* end, bool value);
    void changeSubscript(const RXInsertionOffset* start, const RXInsertionOffset* end, bool value);
    void changeTextColor(const RXInsertionOffset* start, const RXInsertionOffset* end, quint32 color);
    void changeToLowerCase(const RXInsertionOffset* start, const RXInsertionOffset* end);
    // A range starting inside a word after text keeps that word's letter small.
    void changeToTitleCase(const RXInsertionOffset* start, const RXInsertionOffset* end);
    void changeToUpperCase(const RXInsertionOffset* start, const RXInsertionOffset* end);
    // One point up or down, held to 1 .. 1000.
    void makeFontBigger(const RXInsertionOffset* start, const RXInsertionOffset* end);
    void makeFontSmaller(const RXInsertionOffset* start, const RXInsertionOffset* end);
    void removeHyperLink(const RXInsertionOffset* start, const RXInsertionOffset* end);
    // The attributes the style defines, black text when it defines none; the selection is
    // not selected again. A missing style changes no attribute.
    void updateWithStyle(const RXInsertionOffset* start, const RXInsertionOffset* end,
                         const RXCharacterStyle* style);

    // Paragraph formatting. Alignment and line spacing go to every paragraph the selection
    // touches, else to the caret's paragraph (the paragraph holds them to its ranges). A
    // caret in no paragraph, or a selection reaching past the paragraphs, throws
    // NilObjectException at the missing paragraph.
    void setParagraphAlignment(qint64 alignment);
    void setLineSpacing(double spacing);
    // The selected paragraphs (else the caret's) follow the paragraph style of that id,
    // their runs included (the default style for an id none has); the selection is then
    // selected again.
    void setParagraphStyle(qint64 styleId);
    // Every paragraph from start's to end's, then the selection selected again. Missing
    // ends throw NilObjectException, and so does a paragraph past the last when reached.
    void changeParagraphBackgroundColor(const RXInsertionOffset* start, const RXInsertionOffset* end);
    void changeParagraphBackgroundColor(const RXInsertionOffset* start, const RXInsertionOffset* end, quint32 color);

    // The character format at the caret into `run`, its text untouched; nothing without a
    // caret paragraph or when no style run stands there.
    void copyStyleAtInsertion(RXStyleRun* run) const;

    // The attributes of the selection, read from a copy of it: items without characters
    // never count; character queries count style runs, except strike-through, underline,
    // mark and shadow, which count every item. Without a selection they answer for the
    // caret: the six switches from the control's style binding when it holds one (the
    // attribute defined and on), else from the run at the caret.
    //
    // The Boolean queries answer `stop` as soon as an item has that value, else its
    // negation: with true whether any item has the attribute, with false whether all do.
    bool selectionBold(bool stop) const;
    bool selectionItalic(bool stop) const;
    bool selectionSubscript(bool stop) const;
    bool selectionSuperscript(bool stop) const;
    bool selectionStrikethrough(bool stop) const;
    bool selectionUnderline(bool stop) const;
    bool selectionMarked(bool stop) const;
    // Also the shadow of the item that settled the answer (else of the last one counted).
    bool selectionShadow(quint32& color, double& blur, double& offset, double& angle, double& opacity,
                         bool stop) const;
    // The first run's value; `consistent` tells whether every run has it.
    quint32 selectionBackgroundColor(bool& consistent) const;
    quint32 selectionFontColor(bool& consistent) const;
    bool selectionIsBackgroundColorDefined(bool& consistent) const;
    // The one value the paragraphs or runs share, 0 (or empty) when they differ; `stop`
    // when met before a difference. A 0 (or empty) value sets no reference.
    qint64 selectionAlignment(qint64 stop) const;
    double selectionLineSpacing(double stop) const;
    // Names compared without regard to case.
    QString selectionFontName(const QString& stop) const;
    qint64 selectionFontSize(qint64 stop) const;
    qint64 selectionOpacity(qint64 stop) const;
    // The first run's link and whether it opens a new window; empty, with the flag as it
    // was, without a run.
    QString selectionHyperLink(bool& inNewWindow) const;
    // The colours and underlines of the first run with a link; false, with the values as
    // they were, when none has one.
    bool selectionHyperLinkColor(quint32& normal, quint32& rollover, quint32& visited, quint32& disabled,
                                 bool& ulNormal, bool& ulRollover, bool& ulVisited, bool& ulDisabled) const;

    // --- Page geometry, pages, composition, drawing and printing ---
    // Passes over the whole document.
    // In page view marks the paragraphs of the pages in view, and of pagesBefore pages
    // before and pagesAfter after them, for recomposition; in the other views those of the
    // band last drawn on the one page (NilObjectException without a page).
    void markAllVisibleParagraphsDirty(qint64 pagesBefore, qint64 pagesAfter);
    // Every paragraph's misspelled marks go (each paragraph is marked dirty).
    void clearMisspelledIndicators();
    // Every paragraph's runs of one format are merged.
    void optimizeAllParagraphs();
    // Every paragraph lets go of its parts; the pages are left empty of them.
    void clearParagraphProxies();
    // Margins in points (72 to the inch), never scaled.
    double getTopMarginWidth() const { return margins.top * 72.0; }
    double getBottomMarginWidth() const { return margins.bottom * 72.0; }
    // The width between the margins in whole inches, cut toward zero.
    qint64 getDocumentWidth() const;
    RXUtilities::DisplayMargins getDisplayMargins() const { return margins; }
    // Replaces the four margins; marks nothing dirty.
    void setDisplayMargins(const RXUtilities::DisplayMargins& inches) { margins = inches; }
    RXUtilities::DocumentMargins getDocumentMargins() const { return docMargins; }
    // The paper size, then the clipping page refitted. Nothing is checked.
    void setDocumentMargins(const RXUtilities::DocumentMargins& paper);
    void setPageSize(double width, double height);
    // The four margins, then every paragraph marked dirty.
    void setMargins(double left, double right, double top, double bottom);
    void setMargins(const RXUtilities::DisplayMargins& inches);
    void setPageSpace(qint64 pixels) { pageSpace = pixels; }
    void setPageBackgroundColor(quint32 color) { pageBackgroundColor = color; }
    // Inches that printing adds to each margin.
    void setPrintMarginOffsets(double left, double right, double top, double bottom);
    RXUtilities::PrintMarginOffset getPrintMarginOffsets() const { return printOffset; }
    // The control's margin guide colour and whether pages show the guide.
    quint32 getMarginGuideColor() const;
    bool showMarginGuides() const;

    // The picture a page is drawn into before it goes onto the display: one page at the
    // display scale in page view, else the display enlarged by a zoom below 1; at least
    // 1 × 1 and remade only when that size changes. Over 32,767 pixels a side or 256 MB it
    // is an empty (null) picture, and pages are not drawn.
    void adjustClippingPage();
    // Null until the first adjustClippingPage.
    QImage* getClippingPage() const { return clippingPage.get(); }
    // While set, drawing in normal view repaints only the content rows from `first` to
    // before `end` (page positions, as findParagraphPosition gives them; `end` -1 for all
    // below `first`) and leaves the rest of the clipping page as the last drawing left it.
    struct RedrawRows {
        qint64 first = 0;
        qint64 end = -1;
    };
    void setRedrawRows(std::optional<RedrawRows> rows) { redrawRows = rows; }
    const std::optional<RedrawRows>& getRedrawRows() const { return redrawRows; }

    // Composition's steps. The lowest and highest dirty paragraph composed again (0 and 0
    // when none), and whether any changed its line count or height; the set is emptied.
    void composeParagraphs(qint64& first, qint64& last, bool& heightsChanged);
    void composePageViewPages();
    // Places paragraphs first to last (to the end with `toEnd`) on pages after where the
    // paragraph before first ends, then those after last that no longer start where they
    // did; the last paragraph placed.
    qint64 composePageProxies(qint64 first, qint64 last, bool toEnd);
    // Files the parts into pages from firstPage on, stopping past lastPage unless `all`;
    // pages after the last paragraph's go.
    void composePagePages(qint64 firstPage, qint64 lastPage, bool all);
    void composeNormalViewPages();
    void composeNormalProxies(qint64 first, qint64 last);
    void composeNormalPages();
    // Puts the new parts of paragraphs first to last back on the one page in their place;
    // false, with nothing done, when the page does not hold every other paragraph's part.
    bool replaceNormalProxies(qint64 first, qint64 last);
    // Page view from the first paragraph, every page refilled.
    void composePartial();

    // --- Drawing and page look-up (display pixels; y is 0 or negative when scrolled) ---
    // Draws the visible pages (page view) or the single page into the control's display
    // picture, x being where pages go across.
    void draw(qint64 x, qint64 y, qint64 height);
    void drawPageViewMode(qint64 x, qint64 y, qint64 height);
    // Without a page only the page colour.
    void drawNormalViewMode(qint64 x, qint64 y);
    // The last page whose top (getPageTop at the zoom) is at or above y; 0 outside page
    // view, y itself when pages have no height.
    qint64 findVisiblePage(qint64 y) const;
    bool isPageVisible(qint64 page, qint64 y, qint64 height) const;
    // The top of the page in page view at the zoom.
    qint64 getStartOfPageDistance(qint64 page) const;
    // Every page with its following space in page view; else the page and its two margins.
    double getTotalPageLength() const;
    // The first page (searching around the hint first) with a part of the paragraph that
    // holds the offset's line; 0 when none has.
    qint64 findParagraphPage(const RXParagraph* paragraph, qint64 offset, bool bias, qint64 pageHint) const;
    // From below the first paragraph's space before to above the paragraph's; -1 when no
    // paragraph has the id.
    qint64 findParagraphHeightOffset(qint64 id) const;

    // --- Printing ---
    // What a print reads of the printer, in its dots.
    struct PrinterSetup {
        qint64 horizontalResolution = 72;
        qint64 printableWidth = 0;
        qint64 printableHeight = 0;
        qint64 paperWidth = 0;
        qint64 paperHeight = 0;
        // The paper's edges relative to the printable area (0 or negative).
        qint64 paperLeft = 0;
        qint64 paperTop = 0;
    };
    // Lays the document out for the printer's printable area at scale 1 and draws pages
    // first to last (held to the pages) onto g, whose device must be a paged one, a new
    // page between them. Page size, margins, inhibit state and scale are put back also
    // when a step throws.
    void print(QPainter& g, const PrinterSetup& setup, qint64 first, qint64 last);
    // The set-up of the print under way; null otherwise.
    const PrinterSetup* getPrinterSetup() const { return printer ? &*printer : nullptr; }
    // After a zoom change: every paragraph dirty and its items told.
    void scale();

    // --- Lifecycle, background timers and XML ---
    // Whether a page size and margins read from a file (inches) leave room for text on a
    // page of sane size (each side above 0 and at most 100 inches); loads take such a set
    // whole or not at all.
    static bool isUsablePageSetup(double width, double height, double top, double bottom, double left,
                                  double right);
    // A paragraph's length read from a file (a margin, indent, spacing or tab stop, in
    // inches), held within the largest page a file may set: from 0 (or, for a first indent
    // or a tab stop, from minus that page) up to it. A value that is no number reads as 0.
    static double loadedLength(double inches, bool mayBeNegative = false);
    // A line spacing read from a file (a factor of the line's height), held between a
    // hundredth and a hundred lines; one of 0 or less, or no number, is single spacing.
    static double loadedLineSpacing(double factor);
    // The two background timers, made anew and off.
    void startThreads();
    // Stops and drops both timers. Throws NilObjectException when they are gone already.
    void releaseThreads();
    // In the background: the spell-check timer starts a pass (NilObjectException after
    // releaseThreads). Otherwise every paragraph is checked before this returns.
    void checkSpelling(bool inBackground);
    // The timers while the document has them, else null.
    RXUpdateDataTimer* getUpdateDataTimer() const { return updateDataTimer.get(); }
    RXSpellCheckTimer* getSpellCheckTimer() const { return spellCheckTimer.get(); }

    // A new document for `control` (its defaults, its background colour for the borders)
    // holding copies of this document's paragraphs and nothing else of it. The copies keep
    // the control of the paragraphs they were copied from. A missing control throws
    // NilObjectException.
    std::unique_ptr<RXDocument> clone(IRichTextControl* control);
    // Appends the content of the source control's document at the end of this one, through
    // its XML; the style sheets stay this document's. Without paragraphs here it throws
    // OutOfBoundsException; without a source control or document, NilObjectException.
    void appendRXC(IRichTextControl* source);
    // 0 when both documents hold equal paragraphs, -1 otherwise (and for none). Comparing
    // first merges the runs of equal format in both.
    int operator_compare(RXDocument* other);
    // Only the document's own control changes; its paragraphs keep theirs.
    void setParentControl(IRichTextControl* control) { parentControl = control; }
    // Empties the document and lets go of its styles, timers, resize state and control; a
    // second call does nothing more.
    void dispose();
    // Audits every paragraph and page; a paragraph without a part on a page throws
    // OutOfBoundsException.
    void audit() override;
    // The paragraphs' descriptions, each followed by an empty line; "" without paragraphs.
    QString dump() const;

    // The XML tree's "root" with its first four children: the version strings, the page
    // attributes, the paragraph styles (the default one first) and the character styles.
    XmlElement createXmlDocument();
    // The whole document as XML text; SaveXML sees the tree first.
    QString getXML();
    // The range between two positions as XML text, with the document's header.
    QString getXML(const RXInsertionOffset* start, const RXInsertionOffset* end);
    // The selection as XML text, its ends stored in `start` and `end`; without one, both
    // take the caret's position and the text is empty.
    QString getSelectedXML(RXInsertionOffset& start, RXInsertionOffset& end);
    void getXMLVersionAttributes(XmlElement& element) const;
    void getXMLDocumentAttributes(XmlElement& element) const;
    void getXMLParagraphStyleAttributes(XmlElement& parent);
    void getXMLCharacterStyleAttributes(XmlElement& parent);
    QString getXMLCreator() const { return xmlCreator; }
    QString getXMLFileType() const { return xmlFileType; }
    QString getXMLFileVersion() const { return xmlFileVersion; }
    QString getXMLDocumentTag() const { return xmlDocumentTag; }
    void setXMLCreator(const QString& text) { xmlCreator = text; }
    void setXMLFileType(const QString& text) { xmlFileType = text; }
    void setXMLFileVersion(const QString& text) { xmlFileVersion = text; }
    void setXMLDocumentTag(const QString& text) { xmlDocumentTag = text; }

    // Replaces the paragraphs with those of the XML text, and the styles, page attributes
    // and version strings with what the text carries of them; the caret at the start. A
    // text that fails leaves one empty paragraph and the error is thrown on.
    void setXML(const QString& text);
    // Merges the XML text's paragraphs in at the caret, in place of the selection: the
    // first joins the caret's paragraph, each further one starts its own. `takeSingle`
    // gives the caret's paragraph the attributes of a single inserted one, `takeAlways`
    // those of the first in any case. Nothing but paragraphs is read.
    void insertXml(const QString& text, bool takeSingle, bool takeAlways);
    void xmlHandleVersion(const XmlElement& element);
    // The page size and margins only as a set that leaves room for text.
    void xmlHandleDocument(const XmlElement& element);
    void xmlHandleParagraphStyle(const XmlElement& element);
    void xmlHandleCharacterStyle(const XmlElement& element);
    // Each paragraph element is emptied once its paragraph is made.
    void xmlHandleAddParagraphs(XmlElement& element);
    void xmlHandleInsertParagraphs(const XmlElement& element, bool takeSingle, bool takeAlways);

    // Events, skipped while unset: after a full load; for a child of the top element that
    // the full load does not know; with the finished tree of getXML().
    std::function<void()> EndXMLLoad;
    std::function<void(const XmlElement& element)> LoadXMLItem;
    std::function<void(XmlElement& root)> SaveXML;

    // --- RTF transfer, pictures and resize mode entry ---
    // The writer's RTF of the styles, the page set-up and every paragraph.
    QByteArray getRTF();
    // The same with the paragraphs of the segment from start to end: partial paragraphs
    // keep their paragraph formatting; a missing, equal or reversed pair gives none.
    QByteArray getRTF(const RXInsertionOffset* start, const RXInsertionOffset* end);
    // Reads the RTF in at the caret, with its page set-up and style sheet, then puts the
    // caret at the start. When reading fails the document is left with one empty paragraph
    // and the error goes on to the caller.
    void setRTF(const QByteArray& rtf);
    // Reads the RTF in at the caret in place of the selection; the page set-up stays.
    // False for an empty text and when the caret stands in no paragraph.
    bool insertRtfString(const QByteArray& rtf);

    // A picture at the caret in place of the selection, fitted to the text area unless the
    // host takes care of it; the caret after it. Nothing for a null picture.
    void insertPicture(const QImage& picture);
    void insertPicture(const std::shared_ptr<RXPicture>& picture);
    // The host's InsertImage, else shrinks the picture to the text area, keeping its shape.
    void checkPicture(RXPicture& picture);
    // Every picture larger than the text area shrinks to fit.
    void checkPictureSizes();
    // The picture just before the position, or null. A position of no paragraph throws
    // NilObjectException.
    std::shared_ptr<RXPicture> getPictureAtOffset(const RXInsertionOffset* position) const;
    // The pixels the document's pictures count against the picture budget, all together.
    qint64 getPicturePixels() const;
    // Why the last load or paste into the document left pictures out; empty when it left
    // none out. Set when the load or paste ends.
    const QString& getPictureRefusal() const { return pictureRefusal; }
    void setPictureRefusal(const QString& reason) { pictureRefusal = reason; }
    // The first paragraph holding the picture, or null.
    std::shared_ptr<RXParagraph> findParagraphContainingPicture(const RXPicture* picture) const;
    // The first page showing the picture; null for none or a null picture.
    std::shared_ptr<RXPage> findPageContainingPicture(const RXPicture* picture) const;
    // The picture under a point of the control (the display scrolled to yDisplayPosition,
    // displayHeight pixels high) and its paragraph. A point below the last visible page
    // answers false and leaves both as they were; a point on a page but beside every
    // picture answers false with both null.
    bool isPointInPicture(qint64 x, qint64 y, qint64 yDisplayPosition, qint64 displayHeight,
                          std::shared_ptr<RXParagraph>& paragraph, std::shared_ptr<RXPicture>& picture);
    // Resize mode for the picture of the paragraph, with the handle under the control's
    // point; the selection stays. Nothing while the control is read-only.
    void setResizePicture(const std::shared_ptr<RXPicture>& picture, const std::shared_ptr<RXParagraph>& paragraph,
                          qint64 x, qint64 y);
    // Resize mode without a handle; the selection collapses in front of the picture.
    void setResizePicture(const std::shared_ptr<RXPicture>& picture, const std::shared_ptr<RXParagraph>& paragraph);
    // Resize mode for a picture at the paragraph's character position (counted from 1),
    // with the handle under the point; on a text item resize mode ends; past the items
    // nothing changes.
    void setResizePicture(const std::shared_ptr<RXParagraph>& paragraph, qint64 position, qint64 x, qint64 y);
    // Resize mode for the picture just after the position, without a handle; anywhere else
    // the document forgets the picture in resize mode (handle -1).
    void setResizePictureAtOffset(const RXInsertionOffset* position);
    // Resize mode again for the first picture whose own handles show, with the handle
    // under the point; without one the picture is forgotten (handle 0).
    void findResizeModePicture(qint64 x, qint64 y);

protected:
    // Paragraphs in reading order; the place in the list is the paragraph's index.
    std::vector<std::shared_ptr<RXParagraph>> paragraphs;

private:
    std::array<quint32, 7> borderColors{};
    RXUtilities::DocumentMargins docMargins;
    RXUtilities::DisplayMargins margins;
    quint32 pageBackgroundColor = 0xFFFFFF;
    QString pictureRefusal;
    qint64 pageSpace = 10;
    double resolution = 72.0;
    double normalViewPageHeight = 0.0;
    std::vector<std::shared_ptr<RXPage>> pages;

    std::map<qint64, std::shared_ptr<RXCharacterStyle>> characterStyles;
    // Keyed by the case-folded name, so "Heading" and "heading" are one style.
    std::map<QString, std::shared_ptr<RXParagraphStyle>> paragraphStyles;
    std::shared_ptr<RXParagraphStyle> defaultParagraphStyle;
    std::vector<std::shared_ptr<RXTabStop>> defaultTabStops;

    QSet<qint64> dirtyIndexes;
    bool allPagesDirty = false;

    RXInsertionOffset selectStart;
    RXInsertionOffset selectEnd;
    // Made with the document itself: the control does not know its document yet then.
    std::unique_ptr<RXInsertionPoint> insertionPoint;
    AnchorTag anchor = AnchorTag::None;

    // State of formatting.
    // A copy of the selected range (of the picture in resize mode); empty without a selection.
    RXSegment getSelectedSegment() const;

    // State of pages, drawing and printing.
    std::unique_ptr<QImage> clippingPage;
    std::optional<RedrawRows> redrawRows;
    RXUtilities::PrintMarginOffset printOffset;
    std::optional<PrinterSetup> printer;
    void placeParagraphOnPages(RXParagraph& paragraph, double contentHeight, qint64& page, double& position,
                               bool& pageHasContent);
    void placeContinuations(RXParagraph& paragraph, double contentHeight, qint64& page);
    // The page and position at which placing went on after the paragraph when it was placed.
    void positionAfter(RXParagraph& paragraph, double contentHeight, qint64& page, double& position);

    // State of the lifecycle, timers and XML.
    std::unique_ptr<RXUpdateDataTimer> updateDataTimer;
    std::unique_ptr<RXSpellCheckTimer> spellCheckTimer;
    // The strings that travel in the XML's "version" element.
    QString xmlCreator;
    QString xmlFileType;
    QString xmlFileVersion;
    QString xmlDocumentTag;

    // Splits at every delimiter, keeping each as an element and dropping empty pieces.
    static QStringList splitString(const QString& text, QChar delimiter);
    // insertString's text pieces and tabs between two line ends, at the caret in its
    // paragraph; the caret steps past each piece in turn.
    void insertPiecesAtCaret(const QStringList& pieces, const RXCharacterStyle* style);

protected:
    // The picture in resize mode and its paragraph, both owned by the paragraph list.
    std::weak_ptr<RXPicture> resizePicture;
    std::weak_ptr<RXParagraph> resizeParagraph;
    qint64 resizeHandle = 0;
};
