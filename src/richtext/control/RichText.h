#pragma once

#include "richtext/control/DragItem.h"
#include "richtext/control/RXCScrollbar.h"
#include "richtext/model/IRichTextControl.h"
#include "richtext/model/RXInsertionOffset.h"
#include "richtext/model/RXUtilities.h"

#include <QImage>
#include <QPointer>
#include <QScrollBar>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;
class QAction;
class QMenu;
class QPrinter;
class RXCharacterStyle;
class RXCustom;
class RXInsertionPoint;
class RXParagraph;
class RXStyleRun;
class RXInsertionPointTimer;
class RXUpdateTimer;

// The rich-text editor control: a self-drawn widget that owns one document, shows it in
// one of four view modes at a zoom inside a one-pixel border, and repaints from an
// off-screen display picture that the document draws into. Every model object reaches the
// control through IRichTextControl.
//
// The control opens once, at its first polish (the document, the display picture and the
// timers exist from then on), and closes once, when its window closes or it is destroyed.
// Colours are the system's 32-bit values (&hRRGGBB, alpha byte above, 0 = opaque).
class RichText : public QWidget, public IRichTextControl {
    Q_OBJECT
public:
    // How the document is shown.
    enum ViewMode { PageView = 0, NormalView = 1, EditView = 2, SingleView = 3 };

    // The host's side of the control: each event is optional, and one without a handler
    // gives the empty answer (none, false, nothing).
    struct HostEvents {
        std::function<void()> Close;
        // The arguments of callDrawLine, unchanged.
        std::function<void(RXParagraphProxy*, RXLine&, QPainter&, bool, qint64, qint64, double, double, qint64,
                           qint64, qint64, bool, double)>
            DrawLine;
        // Bars the host hands over become children of the control.
        std::function<RXCScrollbar*()> GetHorizontalScrollbar;
        std::function<RXCScrollbar*()> GetVerticalScrollbar;
        std::function<void()> GotFocus;
        std::function<void()> LostFocus;
        // The document the control is to show; none lets the control make its own.
        std::function<std::unique_ptr<RXDocument>()> NewDocument;
        std::function<std::shared_ptr<RXPage>()> NewPage;
        std::function<void()> Open;
        // The control's own painter, after the display picture, corner and border.
        std::function<void(QPainter&)> Paint;
        // A painter on the display picture, around the document's drawing.
        std::function<void(QPainter&)> PostDisplayDraw;
        std::function<void(QPainter&, RXPage&, bool, double)> PostPageDraw;
        std::function<void(QPainter&)> PreDisplayDraw;
        std::function<void(QPainter&, RXPage&, bool, double)> PrePageDraw;
        // The vertical display position, then the horizontal one.
        std::function<void(qint64, qint64)> ScrollChanged;
        std::function<void()> TextChanged;
        // Events of the host-event set, formatting commands and style binding.
        // The caret's document, the word before the caret and the completions to offer;
        // true when the host answered.
        std::function<bool(RXInsertionPoint&, QString&, QStringList&)> AutoCompleteOptions;
        // The menu to fill and the point in the control; true when the host built it.
        std::function<bool(QMenu*, qint64, qint64)> ConstructContextualMenu;
        std::function<bool(QAction*)> ContextualMenuAction;
        // None lets the document build its own default style.
        std::function<std::shared_ptr<RXParagraphStyle>()> DefaultParagraphStyle;
        std::function<void(qint64, qint64)> DoubleClick;
        std::function<bool(DragItem&, int)> DragEnter;
        std::function<void(DragItem&, int)> DragExit;
        // Never raised; kept so that a host written for the whole set still fits.
        std::function<void()> DropFolderItem;
        // The hyperlink text of the clicked run: data only, the host decides what it opens.
        std::function<void(const QString&)> HyperlinkClick;
        // True when the host took care of the picture's size.
        std::function<bool(RXPicture&)> InsertImage;
        // The previous caret position, then the caret's own live one.
        std::function<void(const RXInsertionOffset&, RXInsertionOffset&)> InsertionPointChanged;
        std::function<void(RXObject&)> ObjectDoubleClick;
        // Never raised.
        std::function<void()> PasteAction;
        std::function<void()> SelectionChanged;
        std::function<void(qint64, qint64)> SingleClick;
        // The misspelled words of a paragraph's text, 1-based positions in its characters.
        std::function<std::vector<std::shared_ptr<RXSpellCheckWord>>(const QString&)> SpellCheckParagraph;
        // True when the word is misspelled.
        std::function<bool(const QString&)> SpellCheckWord;
        std::function<void(qint64, qint64)> TripleClick;
        std::function<void(const XmlElement&)> UnrecognizedXmlObject;
        // The host's text, decoded from the stored tag, and the object just read.
        std::function<void(const QString&, RXBase&)> XmlDecodeTag;
        // The host's text to store with the object; empty stores none.
        std::function<QString(RXBase&)> XmlEncodeTag;
        // The host's object for an element the paragraph does not know; none skips it.
        std::function<std::shared_ptr<RXObject>(const XmlElement&)> XmlObjectCreate;

        // Events of the mouse: the canvas events the control leaves to its host, handed
        // over unchanged from the Qt handlers with the point in the control's pixels. Only
        // a press the host takes (true) is followed by MouseDrag and MouseUp.
        std::function<bool(qint64, qint64)> MouseDown;
        std::function<void(qint64, qint64)> MouseDrag;
        std::function<void(qint64, qint64)> MouseUp;
        std::function<void(qint64, qint64)> MouseMove;
        // The point, then the wheel's steps across and down (down and right positive);
        // true when the host used them.
        std::function<bool(qint64, qint64, qint64, qint64)> MouseWheel;
    };

    explicit RichText(QWidget* parent = nullptr);
    ~RichText() override;

    // The control's own update() and resize() below hide the widget's; these stay reachable.
    using QWidget::resize;
    using QWidget::update;

    HostEvents events;

    // --- Settings ---
    bool AllowBackgroundUpdates() const override { return mAllowBackgroundUpdates; }
    void setAllowBackgroundUpdates(bool allow) { mAllowBackgroundUpdates = allow; }
    bool AllowPictures() const override { return mAllowPictures; }
    void setAllowPictures(bool allow) { mAllowPictures = allow; }
    bool AutoComplete() const override { return mAutoComplete; }
    void setAutoComplete(bool on) { mAutoComplete = on; }
    quint32 BackgroundColor() const override { return mBackgroundColor; }
    void setBackgroundColor(quint32 color) { mBackgroundColor = color; }
    quint32 BorderColor() const { return mBorderColor; }
    void setBorderColor(quint32 color) { mBorderColor = color; }
    double BottomMargin() const { return mBottomMargin; }
    void setBottomMargin(double inches) { mBottomMargin = inches; }
    quint32 CaretColor() const override { return mCaretColor; }
    void setCaretColor(quint32 color) { mCaretColor = color; }
    QString DefaultFont() const override { return mDefaultFont; }
    void setDefaultFont(const QString& name);
    int DefaultFontSize() const override { return mDefaultFontSize; }
    // 0 or less stores 12.
    void setDefaultFontSize(int size);
    quint32 defaultHyperLinkColor() const override { return mHyperLinkColor; }
    void setDefaultHyperLinkColor(quint32 color) { mHyperLinkColor = color; }
    quint32 defaultHyperLinkColorDisabled() const override { return mHyperLinkColorDisabled; }
    void setDefaultHyperLinkColorDisabled(quint32 color) { mHyperLinkColorDisabled = color; }
    quint32 defaultHyperLinkColorRollover() const override { return mHyperLinkColorRollover; }
    void setDefaultHyperLinkColorRollover(quint32 color) { mHyperLinkColorRollover = color; }
    quint32 defaultHyperLinkColorVisited() const override { return mHyperLinkColorVisited; }
    void setDefaultHyperLinkColorVisited(quint32 color) { mHyperLinkColorVisited = color; }
    double DefaultTabStop() const override { return mDefaultTabStop; }
    // 0 or less (or not a number) stores 0.5; an open document lays its stops out anew.
    void setDefaultTabStop(double interval);
    quint32 DefaultTextColor() const override { return mDefaultTextColor; }
    void setDefaultTextColor(quint32 color) { mDefaultTextColor = color; }
    int DisplayAlignment() const { return mDisplayAlignment; }
    bool DragAndDrop() const { return mDragAndDrop; }
    void setDragAndDrop(bool on) { mDragAndDrop = on; }
    bool DrawControlBorder() const { return mDrawControlBorder; }
    void setDrawControlBorder(bool on) { mDrawControlBorder = on; }
    double EditViewMargin() const { return mEditViewMargin; }
    void setEditViewMargin(double inches) { mEditViewMargin = inches; }
    double EditViewPrintMargin() const { return mEditViewPrintMargin; }
    void setEditViewPrintMargin(double inches) { mEditViewPrintMargin = inches; }
    bool HScrollbarAutoHide() const { return mHScrollbarAutoHide; }
    void setHScrollbarAutoHide(bool on) { mHScrollbarAutoHide = on; }
    bool InhibitSelections() const override { return mInhibitSelections; }
    void setInhibitSelections(bool on) { mInhibitSelections = on; }
    quint32 InvisiblesColor() const override { return mInvisiblesColor; }
    void setInvisiblesColor(quint32 color) { mInvisiblesColor = color; }
    qint64 Lastinsertion() const { return mLastinsertion; }
    double LeftMargin() const { return mLeftMargin; }
    void setLeftMargin(double inches) { mLeftMargin = inches; }
    quint32 MarginGuideColor() const override { return mMarginGuideColor; }
    void setMarginGuideColor(quint32 color) { mMarginGuideColor = color; }
    int Mode() const { return mMode; }
    // The view mode the control opens in; afterwards the view-mode setters change it.
    void setMode(int mode) { mMode = mode; }
    double PageHeight() const { return mPageHeight; }
    void setPageHeight(double inches) { mPageHeight = inches; }
    double PageWidth() const { return mPageWidth; }
    void setPageWidth(double inches) { mPageWidth = inches; }
    bool ReadOnly() const override { return mReadOnly; }
    double RightMargin() const { return mRightMargin; }
    void setRightMargin(double inches) { mRightMargin = inches; }
    bool ShowInvisibles() const override { return mShowInvisibles; }
    void setShowInvisibles(bool on) { mShowInvisibles = on; }
    bool ShowMarginGuides() const override { return mShowMarginGuides; }
    bool ShowPilcrows() const override { return mShowPilcrows; }
    void setShowPilcrows(bool on) { mShowPilcrows = on; }
    bool SpellCheckWhileTyping() const override { return mSpellCheckWhileTyping; }
    void setSpellCheckWhileTyping(bool on) { mSpellCheckWhileTyping = on; }
    double TopMargin() const { return mTopMargin; }
    void setTopMargin(double inches) { mTopMargin = inches; }
    int UndoLimit() const { return mUndoLimit; }
    void setUndoLimit(int limit) { mUndoLimit = limit; }
    bool VScrollbarAutoHide() const { return mVScrollbarAutoHide; }
    void setVScrollbarAutoHide(bool on) { mVScrollbarAutoHide = on; }

    // The font name to use for `name` (the model library's one rule).
    QString checkFontName(const QString& name) const override;

    // --- Document, lifecycle and view modes ---
    RXDocument* getDoc() const override { return doc.get(); }
    // A copy of this document that belongs to `other`.
    std::unique_ptr<RXDocument> clone(RichText& other);
    // Appends the other control's content, then updates.
    void appendRXC(RichText& other);
    bool isInitialized() const { return initialized; }
    bool getFocusState() const override { return focusState; }
    // Stores `inhibit` and answers the previous state, so that suspensions nest.
    bool setInhibitUpdates(bool inhibit) override;
    bool getInhibitUpdates() const { return inhibitUpdates; }

    // Ignored at a zoom of 0 or less (or not a number) and in edit and single view.
    void setScale(double scale, bool update) override;
    double getScale() const override { return scale; }
    double getScaledValue(double value) const { return value * scale; }
    double getDisplayScale() const override;
    double GetResolution() const override;

    bool isPageViewMode() const override { return mMode == PageView; }
    bool isNormalViewMode() const override { return mMode == NormalView; }
    bool isEditViewMode() const { return mMode == EditView; }
    bool isSingleViewMode() const override { return mMode == SingleView; }
    void setPageViewMode();
    void setNormalViewMode();
    void setEditViewMode(double margin);
    void setEditViewMode(double left, double right, double top, double bottom);
    void setSingleViewMode(double margin);
    void setSingleViewMode(double left, double right, double top, double bottom);
    // Applies the opening settings (page size, margins, view mode) to the document.
    void checkDisplayMode();

    // Inches. Nothing happens when the values are the document's already or are not finite.
    void setPageSize(double width, double height);
    void setMargins(double left, double right, double top, double bottom);
    void setPrintMarginOffsets(double left, double right, double top, double bottom);
    void changeMarginGuides(bool show);

    // The framework's open and close, each run once; public so that a host can close the
    // control before its window goes.
    void Event_Open();
    void Event_Close();

    // --- Display picture, drawing and update cycle ---
    // (Re)builds the display picture for the control's size and scroll bars; an unchanged
    // size keeps the picture and its content.
    void adjustDisplayPicture();
    // The display picture; null before open and after close.
    QImage* getDisplay() override;
    const QImage* getDisplayPicture() const;
    qint64 getDisplayWidth() const override;
    qint64 getDisplayHeight() const override;
    // Draws the visible part of the document into the display picture.
    void draw();
    void drawBackground();
    void drawBorder(QPainter& g);
    void drawCorner(QPainter& g);
    void drawMisspelledIndicator(QPainter& g, int x1, int y1, int x2, int y2) override;
    void invalidateBackground() override;
    // Requests a deferred update, served at the update timer's next tick.
    void update();
    // The immediate update.
    void update(bool compose, bool draw) override;
    // Serves a pending deferred update and a pending scroll to the caret.
    void updateDraw();
    void updateFull();
    void updatePages(bool compose, bool draw);
    // Marks the paragraphs of the pages in view, `before` pages before and `after` pages
    // after, dirty; then updates.
    void updatePartial(qint64 before, qint64 after);
    // Recomposes and redraws; the argument makes no difference.
    void Refresh(bool eraseBackground = true);
    // Fits the display to the control's size.
    void resize();
    // Gives the picture being resized its natural size back.
    void resetImageSize();

    // --- Scroll bars and scrolling ---
    // The host's bars, asked for once while opening; none is normal.
    void openScrollbars();
    // Lays the bars along the right and bottom edges, 2 pixels inside the border.
    void adjustScrollbars();
    // The bars' ranges from the document's size; bars that hide themselves do so here.
    void adjustScrollbarParameters();
    // Nothing without the bar or when it is already so.
    void showHorizontalScrollbar(bool visible);
    void showVerticalScrollbar(bool visible);
    // A bar's value as the display position, then a redraw and ScrollChanged.
    void hScroll(qint64 value);
    void vScroll(qint64 value);
    // The bar's value, held to 0 … its maximum; without the bar nothing.
    void hScrollTo(qint64 position);
    void vScrollTo(qint64 position);
    // Scrolls the caret's line into the display with a margin.
    void scrollToCaret();
    // The host's bars; none when the host gave none. The model moves the vertical one.
    RXCScrollbar* getHScrollbar() const { return hScrollbar; }
    RXCScrollbar* getVScrollbar() override { return vScrollbar; }
    // Moves each bar given by step × its delta; Qt keeps the value within the bar's range.
    void mouseWheelScroll(QScrollBar* hBar, QScrollBar* vBar, qint64 deltaX, qint64 deltaY, qint64 step);
    // Scrolls just enough to bring a display point outside the display into it.
    void scrollToMouse(qint64 x, qint64 y);
    // Scrolls to the selection's start and keeps the selection; nothing without one.
    void scrollToSelection();
    qint64 getXDisplayPosition() const override { return xDisplayPosition; }
    qint64 getYDisplayPosition() const override { return yDisplayPosition; }

    // --- Display coordinates and selection rectangle ---
    // How far right a page narrower than the picture goes: 1 centred, 2 right, else 0.
    qint64 calculateDisplayAlignmentOffset(int alignment) const;
    bool displayMoved() const override { return hasMoved; }
    void convertDisplayToPageCoordinates(int x, int y, int& page, int& pageX, int& pageY) const override;
    int getDisplayAlignment() const { return mDisplayAlignment; }
    // Recomposes and redraws, even when the alignment is the same.
    void setDisplayAlignment(int alignment);
    // A display y as the distance from the top of the scrolled content.
    qint64 convertDisplayToAbsoluteCoordinates(qint64 y) const;
    // A point on a page to the display. Across, only the scroll counts: neither the
    // alignment offset nor the zoom.
    void convertPageToDisplayCoordinates(qint64 page, qint64 pageX, qint64 pageY, qint64& displayX,
                                         qint64& displayY) const;
    // Cuts a rectangle in window coordinates (those of the control's geometry) to the
    // control less its visible bars. A rectangle wholly outside keeps a width or height
    // of 0 or less.
    void constrainToDisplay(qint64& x, qint64& y, qint64& width, qint64& height) const;
    bool findPictureCoordinates(const RXPicture& picture, std::shared_ptr<RXPage>& page, qint64& x,
                                qint64& y) override;
    // Where the selection shows, in window coordinates: the bounds of a drag. Without a
    // selection, or with one that no drawn line shows yet, the control's own rectangle.
    void findSelectionRectangle(qint64& x, qint64& y, qint64& width, qint64& height);

    // --- Printing ---
    // Prints pages firstPage to lastPage (from 1) of the document laid out on the printer's
    // printable area, onto g, which paints on ps. A negative firstPage takes the printer's
    // range (fromPage() to toPage(), 0 meaning the first or the last page); a negative
    // lastPage prints through the last page. Without a printer nothing happens. The view
    // mode, margins and page size are put back afterwards, also when printing fails.
    void print(QPainter& g, QPrinter* ps, qint64 firstPage, qint64 lastPage);

    // --- Caret, focus, timers and host drawing hooks ---
    // Shows or hides the caret, unless read-only, unfocused, selecting, dragging or
    // resizing a picture.
    void blinkCaret(bool visible);
    // Hides the pointer over an editable control, or shows it again.
    void setVisibleCursorState(bool visible);
    bool isCursorVisible() const { return cursorVisible; }
    void callGotFocus();
    void callLostFocus();
    void callDrawLine(RXParagraphProxy* proxy, RXLine& line, QPainter& g, bool drawBeforeSpace, qint64 firstIndent,
                      qint64 page, double x, double y, qint64 left, qint64 right, qint64 alignment, bool useScale,
                      double scale) override;
    std::shared_ptr<RXPage> callNewPage() override;
    void callPrePageDraw(QPainter& g, RXPage& page, bool printing, double printScale) override;
    void callPostPageDraw(QPainter& g, RXPage& page, bool printing, double printScale) override;
    // Key-stroke and update statistics, two lines.
    QString getOptimizationData() const;
    void clearKeyStrokeTiming();
    RXInsertionPointTimer* getInsertionPointTimer() const { return insertionPointTimer.get(); }
    RXUpdateTimer* getUpdateTimer() const { return updateTimer.get(); }
    std::optional<Qt::CursorShape> MouseCursor() const override { return mouseCursor; }
    // The widget's pointer; none gives the default arrow back.
    void setMouseCursor(std::optional<Qt::CursorShape> cursor) override;

    // --- Host events ---
    // Without host handlers: nothing is handled and every answer is empty.
    void CallObjectDoubleClick(RXObject& object) override;
    QString callXmlEncodeTag(RXBase& object) override;
    void callXmlDecodeTag(const QString& text, RXBase& object) override;
    std::shared_ptr<RXObject> callXmlObjectCreate(const XmlElement& element) override;
    void callUnrecognizedXmlObject(const XmlElement& element) override;
    std::vector<std::shared_ptr<RXSpellCheckWord>> callSpellCheckParagraphEvent(const QString& text) override;
    void getAutoCompleteOptions(QString& word, QStringList& options) override;
    std::shared_ptr<RXParagraphStyle> callDefaultParagraphStyle() override;
    void callSelectionChangedEvent() override;
    // Silent until the control has opened.
    void callInsertionPointChangedEvent(const RXInsertionOffset& previous, RXInsertionOffset& current) override;
    void callTextChanged();
    bool checkPicture(RXPicture& picture) override;

    // --- Commands ---
    // Hands the Edit menu's items to the control (False) or gives them back (True).
    void setEditMenuAutoEnable(bool enable);

    // --- Commands: character and paragraph formatting, attribute queries, style binding ---
    // The formatting of the selection, as the document answers for it; with nothing
    // selected, for the caret (the six switches from the style binding while there is one).
    // They change nothing. `anywhere`: whether one character with the attribute suffices.
    qint64 selectionAlignment() const;
    quint32 selectionBackgroundColor(bool& isUniform) const;
    bool selectionBold(bool anywhere) const;
    quint32 selectionFontColor(bool& isUniform) const;
    QString selectionFontName() const;
    qint64 selectionFontSize() const;
    bool selectionHasBackgroundColor(bool& isUniform) const;
    QString selectionHyperLink(bool& inNewWindow) const;
    bool selectionHyperLinkColor(quint32& hyperLinkColor, quint32& hyperLinkColorRollover,
                                 quint32& hyperLinkColorVisited, quint32& hyperLinkColorDisabled, bool& underlineNormal,
                                 bool& underlineRollover, bool& underlineVisited, bool& underlineDisabled) const;
    bool selectionItalic(bool anywhere) const;
    double selectionLineSpacing() const;
    bool selectionMarked(bool anywhere) const;
    // The document's name for it is selectionOpacity; its whole number as a Double.
    double SelectionOpacity() const;
    // The document's name for it is selectionShadow.
    bool SelectionShadow(quint32& shadowColor, double& shadowBlur, double& shadowOffset, double& shadowAngle,
                         double& shadowOpacity, bool anywhere) const;
    bool selectionStrikethrough(bool anywhere) const;
    bool selectionSubscript(bool anywhere) const;
    bool selectionSuperscript(bool anywhere) const;
    bool selectionUnderline(bool anywhere) const;

    // The character style that the next typed characters take while nothing is selected;
    // none when there is no binding.
    std::shared_ptr<RXCharacterStyle> getCurrentStyleBinding() const override { return styleBinding; }
    // None clears the binding; a style run replaces it with its own format; any other
    // item (picture, tab, host object) leaves it as it was.
    void setStyleBinding(const RXBase* object);
    // The format of the last selected character, when that is text; nothing without a
    // selection.
    void setSelectStyleBinding();
    // The style run at the caret in `run` (an empty one put there when the caret has none)
    // and the style binding in `style`, made from that run when there was none.
    void findInsertionReferences(std::shared_ptr<RXCharacterStyle>& style, std::shared_ptr<RXStyleRun>& run);

    // Character formatting of the selection, else of the word around the caret, else of
    // the style binding. A read-only control ignores them. The switches set the attribute
    // unless every selected character has it already, and then clear it.
    void changeBoldStyle();
    void changeItalicStyle();
    void changeUnderlineStyle();
    void changeStrikeThrough();
    void changeSubscript();
    void changeSuperscript();
    void changePlainStyle();
    void changeFont(const QString& fontName);
    void changeSize(qint64 size);
    // A character style of the document by its id.
    void changeCharacterStyle(qint64 styleId);
    void changeTextColor(quint32 color);
    // Without a colour the background colour (or the mark) is removed.
    void changeBackgroundColor();
    void changeBackgroundColor(quint32 color);
    void changeMark();
    void changeMark(quint32 color);
    // A percentage, stored as given.
    void ChangeOpacity(double opacity);
    void ChangeShadow(bool hasShadow, quint32 color, double offset, double blur, double opacity, double angle);
    // One point up or down, held to 1 .. 1000; the host is not told.
    void makeFontBigger();
    void makeFontSmaller();
    // Only a selection or the word at the caret: the binding has no letter case.
    void changeToLowerCase();
    void changeToTitleCase();
    void changeToUpperCase();
    // The selection, else the link around the caret; never a new link without a selection.
    void changeHyperLink(const QString& link, bool inNewWindow);
    // The link around the caret, whatever is selected. Colours and underlines in the order
    // normal, rollover, visited, disabled.
    void changeHyperLinkColor(quint32 normal, quint32 rollover, quint32 visited, quint32 disabled, bool ulNormal,
                              bool ulRollover, bool ulVisited, bool ulDisabled);
    void removeHyperLink();

    // Paragraph formatting of the selected paragraphs, else of the caret's. A read-only
    // control ignores them, the margin commands excepted.
    void changeLeftAlignment();
    void changeCenterAlignment();
    void changeRightAlignment();
    void changeLineSpacing(double spacing);
    void setParagraphStyle(qint64 styleId);
    void changeParagraphBackgroundColor();
    void changeParagraphBackgroundColor(quint32 color);
    // Inches. Margins that isValidParagraphMargins refuses change nothing. The run of
    // paragraphs ends at the first index outside the document.
    void changeParagraphMarigns(RXParagraph* paragraph, double firstIndent, double leftMargin, double rightMargin,
                                double beforeSpace, double afterSpace);
    void changeParagraphMarigns(qint64 first, qint64 last, double firstIndent, double leftMargin,
                                double rightMargin, double beforeSpace, double afterSpace);
    // Whether the paragraph's body and its first line start inside the text area of the
    // page and the first line not left of the page's edge.
    bool isValidParagraphMargins(double leftMargin, double rightMargin, double firstIndent) const;

    // --- Commands: selection, caret, insertion, undo snapshots, clipboard, search ---
    // Selection and caret. None looks at ReadOnly; placing the caret never redraws.
    void selectAll();
    // Nothing, not even a redraw, without a selection.
    void deselectAll();
    void selectSegment(RXInsertionOffset* start, RXInsertionOffset* end);
    void selectSegment(qint64 startParagraph, qint64 startOffset, qint64 endParagraph, qint64 endOffset);
    void setInsertionPoint(const RXInsertionOffset* offset, bool updateCaretX);
    void setInsertionPoint(const std::shared_ptr<RXParagraph>& paragraph, qint64 offset, bool updateCaretX);
    // Virtual so that moveCaretToBeginning goes through a subclass's own form.
    virtual void setInsertionPoint(qint64 paragraphIndex, qint64 offset, bool updateCaretX);
    void moveCaretToBeginning();
    void setReadOnly(bool value);
    qint64 getWordCount() const;

    // Insertion at the caret, in place of the selection, then TextChanged and an update
    // (also when nothing went in). None looks at ReadOnly. A paste answers false when it
    // left pictures out (the document's picture refusal says why).
    void insertText(const QString& text);
    // The bytes as they are, NUL bytes removed.
    bool insertRTF(const QByteArray& rtf);
    // NUL characters removed.
    bool insertXML(const QString& xml);
    // Nothing at all for a count below 1.
    void insertTab(qint64 count);
    void insertPageBreak();
    // A copy of the picture; nothing for a null one. `file` becomes its associated file.
    // Refused, with false and nothing changed, before a copy of its pixels exists, when the
    // control takes no pictures or the picture would take the document's pictures past
    // their budget; refused too when no memory is found for its copy.
    bool insertPicture(const QImage& picture, const QString& file = {});
    void insertFTPicture(const std::shared_ptr<RXPicture>& picture);
    void insertObject(const std::shared_ptr<RXObject>& object);
    void insertCustomObject(const std::shared_ptr<RXCustom>& object, const QString& text);
    // Replacing the whole document; an update hold-off of the host's survives, and the
    // control's own is lifted again also when the replacement fails.
    void setText(const QString& text);
    // False when the load left pictures out (the document's picture refusal says why).
    bool setRTF(const QByteArray& rtf);
    bool setXML(const QString& xml);
    void deleteAll();
    // Nothing without a selection.
    void deleteSelected();

    // Undoable edits: nothing on a read-only control; TextChanged twice. No history is
    // kept: the snapshots are built and let go.
    void InsertTextWithUndo(const QString& text);
    void InsertRTFWithUndo(const QByteArray& rtf);
    void insertPictureWithUndo(const QImage& picture);
    // Records the deletion of the selection that the caller is about to make.
    void saveUndoDelete(const QString& label);

    // Clipboard and Edit menu.
    // The selection as XML, RTF and text, or the picture in resize mode as an image.
    void copySelected();
    void editClearAction();
    // The Edit menu's Clear while the control has the focus; always handled.
    bool _EditClear_Action();
    bool isCopyActionAvailable() const;
    bool isClearActionAvailable() const;
    bool isCutActionAvailable() const { return isClearActionAvailable(); }

    // Search and replace over paragraph texts, letter case ignored, never across
    // paragraphs; an empty search text finds nothing. Either end may be null.
    bool search(const QString& findText, const RXInsertionOffset* start, const RXInsertionOffset* end,
                std::optional<RXInsertionOffset>& foundStart, std::optional<RXInsertionOffset>& foundEnd);
    void replaceAll(const QString& findText, const QString& replaceText, const RXInsertionOffset* start,
                    const RXInsertionOffset* end);

    // --- Keyboard and mouse input ---

    // --- Input: keyboard dispatch, deleting and navigation keys ---
    // The host's key handling, given each key the control receives as the framework's
    // one-character key string (KeyboardState::keyString); true when the host took the key.
    // Without it, or when it answers false, the control takes the caret keys and the
    // deleting keys itself; typing stays the host's (insertText).
    std::function<bool(const QString&)> KeyDown;
    // The control's own dispatch of a key: the caret keys and the deleting keys, each to its
    // handler; true when one took the key. What a host without KeyDown gets.
    bool handleEditingKeys(const QString& key);
    // Whether the key must not be typed: control characters other than Tab and Return, and
    // the function, Clear and Help keys while held.
    bool filterKeys(const QString& key) const;
    // Backspace (8) and Delete (127): true when the key was one of them, consumed, also on a
    // read-only control (where nothing changes).
    bool handleDeleteKeys(const QString& key);
    // Deletes the word after (forward) or before the caret, running on across paragraph
    // ends; nothing while something is selected.
    void handleOptionDeleteWord(bool forward);
    bool isArrowKeyPressed() const;
    // The word modifier, Control, of the key or mouse event being handled; both names answer
    // the same.
    bool isCommandKeyPressed() const;
    bool isOptionKeyPressed() const;
    // The first arrow key held, in the order Left, Right, Down, Up; true when one was.
    bool handleArrowKeys();
    // Home, End, Page Up or Page Down held: true. The update hold-off becomes `inhibit` and
    // stays so. Without a vertical bar the page keys do nothing.
    bool handlePageKeys(bool inhibit);
    void handleLeftArrowKey();
    void handleRightArrowKey();
    void handleUpArrowKey();
    void handleDownArrowKey();
    void handleHomeKey();
    void handleEndKey();
    // Shift+Ctrl arrows: the selection grows or shrinks by words (Left, Right) or paragraphs
    // (Up, Down) at the end the caret stands at.
    void handleShiftOptionLeftArrowKey();
    void handleShiftOptionRightArrowKey();
    void handleShiftOptionUpArrowKey();
    void handleShiftOptionDownArrowKey();
    // Where a drag that snaps by words (type 2) or paragraphs (type 3) ends in `forward`
    // direction from the position; any other type: the position. None when the position's
    // paragraph is missing.
    std::optional<RXInsertionOffset> findAnchorPosition(int type, const RXInsertionOffset& position,
                                                        bool forward);

    // --- Input: mouse clicks, drag selection, pointer shapes, picture resizing ---
    // None of these is called by the control itself: the host passes them the points of
    // its mouse events, in the control's pixels. A press: handleMouseDown, then
    // handleClickCount, then handleClicks; a move with the button held: a drag step; the
    // release: handleSingleClick.
    void handleMouseDown(qint64 x, qint64 y);
    // Counts the press into the current click sequence, by ticks of 1/60 s.
    void handleClickCount(qint64 x, qint64 y);
    // The double or triple click that the count calls for.
    void handleClicks(qint64 x, qint64 y);
    // The word (or picture) at the caret.
    void handleDoubleClick(qint64 x, qint64 y);
    // The caret's paragraph.
    void handleTripleClick(qint64 x, qint64 y);
    // The release; true when it consumed the click.
    bool handleSingleClick(qint64 x, qint64 y);
    // From the press to the pointer, by characters, or after a double or triple click by
    // whole words or paragraphs.
    void mouseDragSelection(qint64 x, qint64 y);
    void mouseShiftDragSelection(qint64 x, qint64 y);
    qint64 getTripleClickTime() const { return tripleClickTime; }
    // The framework's own double click: multi-clicks are counted from the presses instead.
    void Event_DoubleClick(qint64 x, qint64 y);
    qint64 getClickCount() const { return clickCount; }
    // 0 characters, 2 words, 3 paragraphs.
    qint64 getAnchorType() const { return anchorType; }
    bool isInMouseDrag() const { return inMouseDrag; }
    // Where the latest press went down; the drags measure from it.
    qint64 getMouseDownX() const { return mouseDownX; }
    qint64 getMouseDownY() const { return mouseDownY; }
    // Whether the press being handed to the host is the one that opens a contextual menu
    // (the right button): a host leaves the caret and the selection to the menu then.
    bool IsContextualClick() const { return pressedButton == Qt::RightButton; }

    // The pointer for a point over the control: the I-beam, the pointing hand over a link,
    // the default over a bar's strip and while a picture is in resize mode.
    void setMousePointer(qint64 x, qint64 y);
    // 5 east-west, 7 north-south, 8 the diagonal; any other handle changes nothing.
    void setHandleCursor(qint64 handle);
    // False when the press lands on a handle of the picture in resize mode and a resize
    // begins; true otherwise.
    bool handlePictureResize(qint64 x, qint64 y);

    // --- Input: drag and drop ---
    // The file type that every control accepts for file drops, made by the first control
    // that registers its drops.
    struct FileType {
        QString Name;
    };
    static std::shared_ptr<FileType> dropFileTypes();
    static void setDropFileTypes(const std::shared_ptr<FileType>& type);
    // The number that names this control as the source of its drags: a serial of the
    // process, so another program cannot know it.
    qint64 getDragSourceNumber() const { return dragSourceNumber; }
    // Drags of the selection and of the picture in resize mode; a test item starts nothing.
    // None when DragAndDrop is off, or for a picture, when none is in resize mode or no
    // paragraph holds it.
    std::unique_ptr<DragItem> handleContentDrag(int x, int y, bool test);
    std::unique_ptr<DragItem> handlePictureDrag(int x, int y, bool test = false);
    // Moves the selected range to the target. A target inside the range, after its start
    // and up to its end, moves nothing and keeps the selection. A move whose copy could not
    // be made whole for want of memory is refused as a paste is: false, the document's
    // picture refusal says why, and the document, the caret and the selection are as they
    // were (a picture move gives the picture back in resize mode).
    bool handleMoveContent(const RXInsertionOffset& sourceStart, const RXInsertionOffset& sourceEnd,
                           RXInsertionOffset target);
    bool handleMovePicture(const RXInsertionOffset& pictureEnd, const RXInsertionOffset& target);
    // A picture file whatever its name, else a .txt or .rtf file, at the target; false,
    // with nothing changed, for anything else, a file that cannot be read or one over
    // kMaxDroppedFileBytes.
    bool handleFolderDrop(const QString& path, const RXInsertionOffset& target);
    // Whether a picture of the size may go in: the control takes pictures and the document's
    // pictures keep within their budget with it. A refusal becomes the document's picture
    // refusal.
    bool admitsPicture(const QSize& size);
    // A picture that could not be made becomes the document's picture refusal, `reason`
    // saying why; false, for the insertion's answer.
    bool refusePicture(const QString& reason);
    // A picture of the size judged by admitsPicture and, admitted, made by `make`: nothing
    // when it is refused, for the budget or because `make` found no memory for it (the
    // refusal is the document's); a null picture when its data is bad.
    std::optional<QImage> admittedPicture(const QSize& size, const std::function<QImage()>& make);
    static constexpr qint64 kMaxDroppedFileBytes = 64LL * 1024 * 1024;
    // A drop at the target: a move only when this very control is Qt's source of the drag
    // and the data names it; anything else goes in as a copy. True when something changed.
    // XML, RTF or text over kMaxDroppedFileBytes is refused as an oversized file is.
    bool handleDrop(const QMimeData& data, const QObject* source, const RXInsertionOffset& target);
    // Registers the drops the control takes, unless it is read-only or without drag and
    // drop; the control's open does it once.
    void setUpAcceptDrops();
    // The MIME types registered; empty when none is.
    QStringList acceptedDropTypes() const { return dropTypes; }
    bool Event_DragEnter(DragItem& item, int action);
    void Event_DragExit(DragItem& item, int action);

    // --- Input: contextual menu, auto-completion, spell-checking ---
    // The menu for a point of the control (display pixels): the picture under it first,
    // else the host. The caret stays where it was. (The name lacks the t of contextual.)
    virtual bool callConstructContexualMenu(QMenu* base, int x, int y);
    // The chosen item goes to whoever built the menu; true when it was handled.
    bool callContextualMenuAction(QAction* hitItem);
    // Replaces the completion list; the caller's list is left sorted, letter case aside.
    void setAutoCompleteOptions(QStringList& options);
    // The fragment before the caret: characters that match the one-character pattern or
    // equal the first character of `extra`. Every code from 128 up counts as matching,
    // as the control's words are made; an object ends the fragment.
    QString getAutoCompletePrefix(const RXInsertionPoint& insertionPoint, const QString& pattern,
                                  const QString& extra) const;
    // The index of the first entry of the sorted list that begins with the prefix
    // (letter case aside), or -1.
    static qint64 PrefixBinarySearch(const QStringList& list, const QString& prefix);
    // Set by the host while it shows its completion list.
    bool AutoCompleteVisible() const { return m_bAutoCompleteVisible; }
    void setAutoCompleteVisible(bool visible) { m_bAutoCompleteVisible = visible; }
    // The whole document through the host: in the background one paragraph per tick, or
    // every paragraph before this returns.
    void checkSpelling(bool background);
    // The words before and after the first position, when the two lie in different words.
    void checkSpellingLive(const RXInsertionOffset* first, const RXInsertionOffset* second);
    // Marks or unmarks the word at the position by the host's answer.
    void checkSpellingLiveWord(const std::optional<RXInsertionOffset>& position);
    void clearMisspelledIndicators();
    // The picture the last menu was built over; none when there was none or after the
    // host acted on a choice.
    RXPicture* getTargetContextualMenuPicture() const { return targetContextualMenuPicture.get(); }

protected:
    // Qt events of the keyboard.
    // Goes to the host's KeyDown, then to the control's own dispatch.
    void keyPressEvent(QKeyEvent* e) override;

    // Qt events of the mouse.
    void mousePressEvent(QMouseEvent* e) override;
    // The second press of a double click: a press like any other.
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

    // Qt events of drags and drops.
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dragLeaveEvent(QDragLeaveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

    // Qt events of the contextual menu.
    // The menu the host or the picture under the pointer builds, shown at the pointer.
    void contextMenuEvent(QContextMenuEvent* e) override;

    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    // Tab is a key of the text, never a focus move.
    bool focusNextPrevChild(bool next) override;

private:
    // The framework's paint of the control.
    void Event_Paint(QPainter& g);
    void Event_GotFocus();
    void Event_LostFocus();
    void raiseTextChanged();
    // Whether the bar is there and not hidden: a bar on a window not yet shown counts as
    // visible unless it was hidden on purpose.
    static bool isBarVisible(const QScrollBar* bar);
    // Places of the host's bars in the window, for the picture's insets.
    QRect windowGeometryOf(const QWidget* widget) const;

    // Settings.
    bool mAllowBackgroundUpdates = true;
    bool mAllowPictures = false;
    bool mAutoComplete = false;
    quint32 mBackgroundColor = 0xA0ADCD;
    quint32 mBorderColor = 0xA0A0A0;
    double mBottomMargin = 0.0;
    quint32 mCaretColor = 0x000000;
    QString mDefaultFont;
    int mDefaultFontSize = 0;
    quint32 mHyperLinkColor = 0x0000FF;
    quint32 mHyperLinkColorDisabled = 0xCCCCCC;
    quint32 mHyperLinkColorRollover = 0xFF0000;
    quint32 mHyperLinkColorVisited = 0x800080;
    double mDefaultTabStop = 0.5;
    quint32 mDefaultTextColor = 0x000000;
    int mDisplayAlignment = 0;
    bool mDragAndDrop = true;
    bool mDrawControlBorder = true;
    double mEditViewMargin = 0.06;
    double mEditViewPrintMargin = 0.0;
    bool mHScrollbarAutoHide = false;
    bool mInhibitSelections = false;
    quint32 mInvisiblesColor = 0x526AFF;
    bool IsHiDPT = false;
    qint64 mLastinsertion = -1;
    double mLeftMargin = 0.0;
    quint32 mMarginGuideColor = 0xCACACA;
    int mMode = PageView;
    double mPageHeight = 11.0;
    double mPageWidth = 8.5;
    bool mReadOnly = false;
    double mRightMargin = 0.0;
    bool mShowInvisibles = false;
    bool mShowMarginGuides = false;
    bool mShowPilcrows = false;
    bool mSpellCheckWhileTyping = false;
    double mTopMargin = 0.0;
    int mUndoLimit = 128;
    bool mVScrollbarAutoHide = false;

    // Edit and single view: scale 1, the mode, the document's margins and the bars, with
    // updates held off meanwhile.
    void enterMarginView(ViewMode mode, double left, double right, double top, double bottom, bool horizontalBar);

    // State of the lifecycle and view.
    std::unique_ptr<RXDocument> doc;
    std::unique_ptr<RXInsertionOffset> anchorLeft;
    std::unique_ptr<RXInsertionOffset> anchorOffset;
    std::unique_ptr<RXInsertionOffset> anchorRight;
    std::unique_ptr<RXInsertionOffset> lastEndPosition;
    std::unique_ptr<RXInsertionOffset> currentInsertionOffset;
    std::unique_ptr<RXInsertionOffset> contextualInsertionOffset;
    std::unique_ptr<RXInsertionOffset> imageResizeOffset;
    std::shared_ptr<RXCharacterStyle> styleBinding;
    RXUtilities::AutoEnableData editMenuAutoEnableState;
    double displayScale = 1.0;
    double scale = 1.0;
    bool focusState = false;
    bool inhibitScroll = false;
    bool inhibitUpdates = false;
    bool initialized = false;
    bool opened = false;
    bool closed = false;
    bool m_bAutoCompleteVisible = false;
    qint64 tripleClickTime = 0;

    // State of the display.
    QImage picDisplay;
    bool hasMoved = false;
    bool updateFlag = false;
    bool scrollToCaretFlag = false;
    qint64 lastParagraphCount = -1;
    // A composition of edit or normal view that laid out again only the paragraphs first
    // to last, whose rows (page positions, `end` -1 for all below) are all the next draw
    // has to repaint when nothing else changed since the last draw.
    struct ChangedRows {
        qint64 first = 0;
        qint64 last = 0;
        qint64 top = 0;
        qint64 end = -1;
    };
    std::optional<ChangedRows> changedRows;
    // What the last draw showed, to tell whether only the changed rows differ from it.
    bool displayBehind = true;
    bool drawnSelection = true;
    qint64 drawnCaretParagraph = -1;
    const QImage* drawnClippingPage = nullptr;
    qint64 drawnClippingKey = 0;
    // The control's area the last draw repainted; empty for the whole control.
    QRect repaintedArea;
    std::optional<ChangedRows> paragraphsAboutToBeLaidOut(const RXDocument& document) const;
    void keepChangedRows(const RXDocument& document, const ChangedRows& laidOut);
    bool mayRepaintChangedRowsOnly(const RXDocument& document, const ChangedRows& changed) const;
    void rememberDrawn(const RXDocument& document);
    qint64 lastXDisplayPosition = -100000;
    qint64 lastYDisplayPosition = -100000;
    qint64 xDisplayPosition = 0;
    qint64 yDisplayPosition = 0;
    qint64 xDisplayAlignmentOffset = 0;

    // State of the scroll bars.
    QPointer<RXCScrollbar> hScrollbar;
    QPointer<RXCScrollbar> vScrollbar;

    // State of the host events and formatting commands.
    // The formatting commands' common steps: with a range (the selection, else the word at
    // the caret) the change between the range's XML before and after; else the change of
    // the style binding, when there is one to make.
    void formatCharacters(const std::function<void(const RXInsertionOffset&, const RXInsertionOffset&)>& change,
                          const std::function<void(RXCharacterStyle&)>& bindingChange, bool tellHost);
    void formatHyperLink(bool takeSelection,
                         const std::function<void(const RXInsertionOffset&, const RXInsertionOffset&)>& change);
    // The paragraph steps after the change: the host told, then the display brought up to date.
    void finishParagraphFormatting();
    void setParagraphMargins(RXParagraph& paragraph, double firstIndent, double leftMargin, double rightMargin,
                             double beforeSpace, double afterSpace);

    // State of the keyboard input.
    // The steps the arrow keys end with: the anchor derived again after a plain or Ctrl
    // move, then the caret scrolled into view and the style binding cleared.
    void finishArrowKey(bool deriveAnchor);
    // Left (false) and Right (true): their steps mirror each other.
    void handleSidewaysArrowKey(bool forward);
    // Where the caret stands, whether something is selected, and the selected range (unset
    // without a selection): what the Shift+Ctrl arrows start from.
    struct SelectionEnds {
        RXInsertionOffset caret;
        bool selected;
        RXInsertionOffset start;
        RXInsertionOffset end;
    };
    // The Shift+Ctrl arrows: `step` gives the caret's new place, and the selection's moving
    // end goes there with it.
    void extendSelection(const std::function<RXInsertionOffset(const SelectionEnds&)>& step);
    // Left (false) and Right (true) by words: their steps mirror each other.
    void extendSelectionByWord(bool forward);
    // The key string's first character; 0 for an empty string.
    static int keyCode(const QString& key);

    // State of the mouse input.
    // The buttons held, as the latest mouse event the control received had them.
    Qt::MouseButtons heldMouseButtons;
    Qt::MouseButton pressedButton = Qt::NoButton;
    // Whether the host took the press that began the current button gesture.
    bool mousePressTaken = false;
    qint64 clickCount = 0;
    qint64 mouseDownStartTime = -1;
    // The press position of the sequence's first press; none before the first press.
    std::optional<RXInsertionOffset> lastClickOffset;
    qint64 anchorType = 0;
    qint64 mouseDownX = 0;
    qint64 mouseDownY = 0;

    // State of drag and drop.
    static qint64 nextDragSourceNumber();
    // The drag rectangle: the selection's, moved by the pointer's travel since the press.
    QRect dragRectangle(int x, int y);
    bool handleMoveContentDown(const QString& xml, const RXInsertionOffset& sourceStart,
                               const RXInsertionOffset& sourceEnd, RXInsertionOffset target);
    bool handleMoveContentUp(const QString& xml, const RXInsertionOffset& sourceStart,
                             const RXInsertionOffset& sourceEnd, const RXInsertionOffset& target);
    bool acceptsDrop(const QMimeData& data) const;
    const qint64 dragSourceNumber = nextDragSourceNumber();
    QStringList dropTypes;
    // The data of the drag over the control, for the host's DragExit.
    std::unique_ptr<DragItem> enteredDrag;

    // State of the menu, completion and spelling.
    bool Event_ConstructContextualMenu(QMenu* base, int x, int y);
    bool Event_ContextualMenuAction(QAction* hitItem);
    std::shared_ptr<RXPicture> targetContextualMenuPicture;
    // Sorted, letter case aside.
    QStringList m_arsAutoCompleteOption;

    // State of the editing commands.
    // Makes _EditClear_Action the Edit menu's Clear while the control has the focus.
    void registerEditClearHandler();
    // The picture the mouse picked for resizing; none while read-only.
    std::shared_ptr<RXPicture> targetResizePicture;
    // The search and replace range with its null ends settled; false when it is empty.
    bool settleSearchRange(const RXInsertionOffset* start, const RXInsertionOffset* end, RXInsertionOffset& from,
                           RXInsertionOffset& to) const;
    // The first occurrence in the paragraph from `from` (0-based) that ends at or before
    // `limit` (none for no limit); -1 for none.
    qint64 findInParagraph(qint64 paragraph, const QString& findText, qint64 from, std::optional<qint64> limit) const;

    // State of the caret, timers and pointer.
    std::unique_ptr<RXInsertionPointTimer> insertionPointTimer;
    std::unique_ptr<RXUpdateTimer> updateTimer;
    bool cursorVisible = true;
    bool inMouseDrag = false;
    std::optional<Qt::CursorShape> mouseCursor;
    qint64 keyStrokesTotal = 0;
    double keyTimeTotal = 0.0;
    qint64 updateCallsTotal = 0;
    double updateTimeTotal = 0.0;
};
