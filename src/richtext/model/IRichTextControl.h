#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>
#include <optional>
#include <vector>

class QImage;
class QPainter;
class RXBase;
class RXCharacterStyle;
class RXDocument;
class RXInsertionOffset;
class RXScrollbar;
class RXLine;
class RXObject;
class RXPage;
class RXParagraphProxy;
class RXParagraphStyle;
class RXPicture;
class RXSpellCheckWord;
class XmlElement;

// What the rich-text model needs of the control that owns it. The model never sees the
// widget: the editor control implements this, and the model's tests use a fake, so the
// paragraphs and their items run without a window.
//
// Colours are the system's 32-bit values (&hRRGGBB with an alpha byte above, 0 = opaque).
class IRichTextControl {
public:
    virtual ~IRichTextControl();

    // The document the control shows; a back reference, never owned by the caller.
    virtual RXDocument* getDoc() const = 0;

    // Scales: the zoom at which items draw into the display picture, and the zoom the
    // host asked for (may be below 1).
    virtual double getDisplayScale() const = 0;
    virtual double getScale() const = 0;
    virtual bool getFocusState() const = 0;
    virtual bool isPageViewMode() const = 0;
    virtual bool isSingleViewMode() const = 0;
    virtual bool isNormalViewMode() const = 0;
    // The width of the control's display, in pixels.
    virtual qint64 getDisplayWidth() const = 0;
    // The scroll position of the display, in page coordinates.
    virtual qint64 getXDisplayPosition() const = 0;
    virtual qint64 getYDisplayPosition() const = 0;
    // Pixels per inch at scale 1.
    virtual double GetResolution() const = 0;
    // The vertical scroll bar, in display pixels.
    virtual RXScrollbar* getVScrollbar() = 0;
    // While true, nothing can be selected.
    virtual bool InhibitSelections() const = 0;
    // Whether the user may change the text; a read-only control shows no caret.
    virtual bool ReadOnly() const = 0;
    virtual quint32 CaretColor() const = 0;
    // Whether completions are offered at the caret.
    virtual bool AutoComplete() const = 0;
    // The completions for `word`, added to `options`; none when the host offers none.
    virtual void getAutoCompleteOptions(QString& word, QStringList& options) = 0;

    virtual QString DefaultFont() const = 0;
    virtual int DefaultFontSize() const = 0;
    virtual bool AllowPictures() const = 0;
    virtual bool AllowBackgroundUpdates() const = 0;
    virtual bool SpellCheckWhileTyping() const = 0;
    virtual bool ShowInvisibles() const = 0;
    // Paragraph ends are marked with a pilcrow.
    virtual bool ShowPilcrows() const = 0;
    virtual quint32 InvisiblesColor() const = 0;
    virtual quint32 defaultHyperLinkColor() const = 0;
    virtual quint32 defaultHyperLinkColorRollover() const = 0;
    virtual quint32 defaultHyperLinkColorVisited() const = 0;
    virtual quint32 defaultHyperLinkColorDisabled() const = 0;

    // The font name to use for `name`: trimmed, and "Arial" for an empty name or the
    // system font names.
    virtual QString checkFontName(const QString& name) const = 0;

    // Immediate update: recompose and/or redraw.
    virtual void update(bool compose, bool draw) = 0;
    // Marks a misspelled word with a line from (x1, y1) to (x2, y2).
    virtual void drawMisspelledIndicator(QPainter& g, int x1, int y1, int x2, int y2) = 0;
    // Display point to page number and point in that page.
    virtual void convertDisplayToPageCoordinates(int x, int y, int& page, int& pageX, int& pageY) const = 0;

    // The control's pointer shape; none means the default arrow.
    virtual std::optional<Qt::CursorShape> MouseCursor() const = 0;
    virtual void setMouseCursor(std::optional<Qt::CursorShape> cursor) = 0;

    // Host events raised on the model's behalf. A host that handles none of them gets the
    // empty answer; an exception a handler throws reaches the caller unchanged.
    virtual void CallObjectDoubleClick(RXObject& object) = 0;
    virtual QString callXmlEncodeTag(RXBase& object) = 0;
    // `text` is the Base64 form as stored in the XML.
    virtual void callXmlDecodeTag(const QString& text, RXBase& object) = 0;
    virtual std::shared_ptr<RXObject> callXmlObjectCreate(const XmlElement& element) = 0;
    virtual void callUnrecognizedXmlObject(const XmlElement& element) = 0;
    virtual std::vector<std::shared_ptr<RXSpellCheckWord>>
    callSpellCheckParagraphEvent(const QString& text) = 0;
    // Raised before a composed line draws itself, with the arguments of its drawing; the
    // line is drawn whatever the host does.
    virtual void callDrawLine(RXParagraphProxy* proxy, RXLine& line, QPainter& g, bool drawBeforeSpace,
                              qint64 firstIndent, qint64 page, double x, double y, qint64 left, qint64 right,
                              qint64 alignment, bool useScale, double scale) = 0;

    // The document's side of the control. The answers here are those of a host that
    // handles none of these events and keeps the control's default black text.
    virtual quint32 DefaultTextColor() const { return 0x000000; }
    // The host's default paragraph style for a new document; none lets the document build it.
    virtual std::shared_ptr<RXParagraphStyle> callDefaultParagraphStyle() { return nullptr; }
    // Tells the host that the document's selection was stored or cleared.
    virtual void callSelectionChangedEvent() {}
    // Tells the host that the caret moved from `previous` to `current`, the caret's own live
    // position.
    virtual void callInsertionPointChangedEvent(const RXInsertionOffset& /*previous*/,
                                                RXInsertionOffset& /*current*/) {}

    // Pages, drawing and printing.
    // Stores the zoom and the drawing scale (the zoom, never below 1); nothing for a zoom of
    // 0 or less or in edit and single view. With `update` the document then refits its
    // clipping page and rescales, and the control updates fully.
    virtual void setScale(double scale, bool update) = 0;
    // The next update repaints the display's background.
    virtual void invalidateBackground() = 0;
    // Whether the display position changed since the last draw.
    virtual bool displayMoved() const = 0;
    // The control's display picture; none before the control has built it.
    virtual QImage* getDisplay() = 0;
    virtual qint64 getDisplayHeight() const = 0;
    // While set, the control draws nothing; answers the previous state.
    virtual bool setInhibitUpdates(bool inhibit) = 0;
    // Inches between default tab stops.
    virtual double DefaultTabStop() const = 0;
    // Around the pages in page view.
    virtual quint32 BackgroundColor() const = 0;
    virtual quint32 MarginGuideColor() const = 0;
    virtual bool ShowMarginGuides() const = 0;
    // The host's page for a new page; none lets the document make its own.
    virtual std::shared_ptr<RXPage> callNewPage() { return nullptr; }
    // Raised around the drawing of each page onto `g`, with the printer's scale when printing.
    virtual void callPrePageDraw(QPainter& /*g*/, RXPage& /*page*/, bool /*printing*/, double /*printScale*/) {}
    virtual void callPostPageDraw(QPainter& /*g*/, RXPage& /*page*/, bool /*printing*/, double /*printScale*/) {}

    // The style binding of character formatting.
    // The character style that the next typed characters take while nothing is selected,
    // owned by the control; none for a host that keeps no binding.
    virtual std::shared_ptr<RXCharacterStyle> getCurrentStyleBinding() const { return nullptr; }

    // Pictures.
    // The page that shows the picture and the picture's top-left corner on it, in page
    // pixels; a picture on no page gives no page, (0, 0) and false.
    virtual bool findPictureCoordinates(const RXPicture& /*picture*/, std::shared_ptr<RXPage>& page, qint64& x,
                                        qint64& y) {
        page.reset();
        x = 0;
        y = 0;
        return false;
    }
    // Raises the host event InsertImage for a picture about to be inserted: true when the
    // host took care of its size.
    virtual bool checkPicture(RXPicture& /*picture*/) { return false; }
};

// The control's conversion of a display point to a page index and a point on that page,
// each cut toward zero: in page view the page slot under the scrolled point, then the point
// below that page's top; outside page view page 0 and the scrolled point. Below scale 1 the
// lengths are unscaled. `xDisplayAlignmentOffset` is where the control centres a page
// narrower than its display. The control's document gives the page geometry; without one
// the point is only scrolled.
void convertDisplayToPage(const IRichTextControl& control, qint64 xDisplayAlignmentOffset, int x, int y, int& page,
                          int& pageX, int& pageY);

// The font name a control uses for `name`: trimmed, and "Arial" for an empty name or the
// system font names "System" and "SmallSystem" (in any letter case).
QString checkedFontName(const QString& name);

// The colour of the marks under misspelled words, as the system's colour values go.
inline constexpr quint32 kMisspellingColor = 0xFF7F7F;

// A control's mark under a misspelled word from (x1, y1) to (x2, y2): 2 pixels high in
// kMisspellingColor, both ends included.
void drawMisspellingMark(QPainter& g, int x1, int y1, int x2, int y2);

// The host's text of a stored "tg" attribute: the Base64 of its UTF-8, as RXBase writes it.
QString decodedXmlTag(const QString& stored);
