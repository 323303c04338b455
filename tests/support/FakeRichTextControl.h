#pragma once

#include "richtext/model/IRichTextControl.h"
#include "richtext/model/RXScrollbar.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>

#include <functional>

// A control for the rich-text model's tests: the settings a host gives a new control
// ("Arial" 12, everything else as the control starts), host events as optional handlers
// (unset: nobody handles the event), and a record of the updates and misspelling marks
// the model asked for.
class FakeRichTextControl : public IRichTextControl {
public:
    struct UpdateCall {
        bool compose;
        bool draw;
    };
    struct MisspelledMark {
        int x1, y1, x2, y2;
    };
    // The arguments of one DrawLine event.
    struct DrawLineCall {
        RXParagraphProxy* proxy;
        RXLine* line;
        bool drawBeforeSpace;
        qint64 firstIndent;
        qint64 page;
        double x;
        double y;
        qint64 left;
        qint64 right;
        qint64 alignment;
        bool useScale;
        double scale;
    };

    // A caret position as one InsertionPointChanged event saw it.
    struct CaretPlace {
        qint64 paragraph;
        qint64 offset;
        bool bias;
        bool operator==(const CaretPlace&) const = default;
    };
    // The arguments of one InsertionPointChanged event: the two places at the time, and
    // the live position handed over as the current one.
    struct InsertionPointChange {
        CaretPlace previous;
        CaretPlace current;
        RXInsertionOffset* live;
    };

    // Settings, public so that a test sets what it needs.
    RXDocument* doc = nullptr;
    double displayScale = 1.0;
    double scale = 1.0;
    bool focusState = false;
    // 0 page view, 1 normal view, 2 edit view, 3 single view.
    int mode = 1;
    qint64 xDisplayPosition = 0;
    qint64 yDisplayPosition = 0;
    // Where the control would centre a page narrower than its display.
    qint64 xDisplayAlignmentOffset = 0;
    double resolution = 72.0;
    QString defaultFont = QStringLiteral("Arial");
    int defaultFontSize = 12;
    bool allowPictures = false;
    bool allowBackgroundUpdates = true;
    bool spellCheckWhileTyping = false;
    bool showInvisibles = false;
    bool showPilcrows = false;
    quint32 invisiblesColor = 0x526AFF;
    quint32 hyperLinkColor = 0x0000FF;
    quint32 hyperLinkColorRollover = 0xFF0000;
    quint32 hyperLinkColorVisited = 0x800080;
    quint32 hyperLinkColorDisabled = 0xCCCCCC;
    std::optional<Qt::CursorShape> mouseCursor;
    RXScrollbar vScrollbar;
    bool inhibitSelections = false;
    qint64 displayWidth = 640;
    bool readOnly = false;
    quint32 caretColor = 0x000000;
    bool autoComplete = false;

    // Host event handlers.
    std::function<void(RXObject&)> onObjectDoubleClick;
    std::function<QString(RXBase&)> onXmlEncodeTag;
    // Receives the decoded tag text.
    std::function<void(const QString&, RXBase&)> onXmlDecodeTag;
    std::function<std::shared_ptr<RXObject>(const XmlElement&)> onXmlObjectCreate;
    std::function<void(const XmlElement&)> onUnrecognizedXmlObject;
    std::function<std::vector<std::shared_ptr<RXSpellCheckWord>>(const QString&)> onSpellCheckParagraph;
    std::function<void(const DrawLineCall&, QPainter&)> onDrawLine;
    std::function<void(const RXInsertionOffset&, RXInsertionOffset&)> onInsertionPointChanged;
    std::function<void()> onSelectionChanged;
    // Called by update(compose, draw) after it is recorded.
    std::function<void(bool, bool)> onUpdate;
    // Fills the options for the word; unset, the host offers none.
    std::function<void(QString&, QStringList&)> onAutoCompleteOptions;
    // Replaces the control's conversion (convertDisplayToPage with the settings here).
    std::function<void(int, int, int&, int&, int&)> onConvertDisplayToPage;

    // What the model asked for.
    QList<UpdateCall> updates;
    QList<MisspelledMark> misspelledMarks;
    QList<RXObject*> doubleClickedObjects;
    QList<DrawLineCall> drawLineCalls;
    QList<InsertionPointChange> insertionPointChanges;
    // SelectionChanged carries nothing: the calls are counted.
    int selectionChanges = 0;
    // The words the completions were asked for.
    QStringList autoCompleteWords;

    RXDocument* getDoc() const override { return doc; }
    double getDisplayScale() const override { return displayScale; }
    double getScale() const override { return scale; }
    bool getFocusState() const override { return focusState; }
    bool isPageViewMode() const override { return mode == 0; }
    bool isSingleViewMode() const override { return mode == 3; }
    qint64 getXDisplayPosition() const override { return xDisplayPosition; }
    qint64 getYDisplayPosition() const override { return yDisplayPosition; }
    double GetResolution() const override { return resolution; }
    RXScrollbar* getVScrollbar() override { return &vScrollbar; }
    bool InhibitSelections() const override { return inhibitSelections; }
    bool isNormalViewMode() const override { return mode == 1; }
    qint64 getDisplayWidth() const override { return displayWidth; }
    bool ReadOnly() const override { return readOnly; }
    quint32 CaretColor() const override { return caretColor; }
    bool AutoComplete() const override { return autoComplete; }
    void getAutoCompleteOptions(QString& word, QStringList& options) override;
    QString DefaultFont() const override { return defaultFont; }
    int DefaultFontSize() const override { return defaultFontSize; }
    bool AllowPictures() const override { return allowPictures; }
    bool AllowBackgroundUpdates() const override { return allowBackgroundUpdates; }
    bool SpellCheckWhileTyping() const override { return spellCheckWhileTyping; }
    bool ShowInvisibles() const override { return showInvisibles; }
    bool ShowPilcrows() const override { return showPilcrows; }
    quint32 InvisiblesColor() const override { return invisiblesColor; }
    quint32 defaultHyperLinkColor() const override { return hyperLinkColor; }
    quint32 defaultHyperLinkColorRollover() const override { return hyperLinkColorRollover; }
    quint32 defaultHyperLinkColorVisited() const override { return hyperLinkColorVisited; }
    quint32 defaultHyperLinkColorDisabled() const override { return hyperLinkColorDisabled; }

    QString checkFontName(const QString& name) const override;
    void update(bool compose, bool draw) override;
    // Records the mark and draws it as the control does: 2 pixels high in &hFF7F7F.
    void drawMisspelledIndicator(QPainter& g, int x1, int y1, int x2, int y2) override;
    void convertDisplayToPageCoordinates(int x, int y, int& page, int& pageX, int& pageY) const override;
    std::optional<Qt::CursorShape> MouseCursor() const override { return mouseCursor; }
    void setMouseCursor(std::optional<Qt::CursorShape> cursor) override { mouseCursor = cursor; }

    void CallObjectDoubleClick(RXObject& object) override;
    QString callXmlEncodeTag(RXBase& object) override;
    void callXmlDecodeTag(const QString& text, RXBase& object) override;
    std::shared_ptr<RXObject> callXmlObjectCreate(const XmlElement& element) override;
    void callUnrecognizedXmlObject(const XmlElement& element) override;
    std::vector<std::shared_ptr<RXSpellCheckWord>> callSpellCheckParagraphEvent(const QString& text) override;
    void callDrawLine(RXParagraphProxy* proxy, RXLine& line, QPainter& g, bool drawBeforeSpace, qint64 firstIndent,
                      qint64 page, double x, double y, qint64 left, qint64 right, qint64 alignment, bool useScale,
                      double scale) override;
    void callInsertionPointChangedEvent(const RXInsertionOffset& previous, RXInsertionOffset& current) override;
    void callSelectionChangedEvent() override;

    // Pages, drawing and printing.
    // One page event as the host saw it; the page is 0 for NewPage.
    struct PageEvent {
        enum Kind { NewPage, PrePageDraw, PostPageDraw } kind;
        RXPage* page;
        bool printing;
        double printScale;
    };
    qint64 displayHeight = 480;
    bool hasMoved = false;
    bool inhibitUpdates = false;
    double defaultTabStop = 0.5;
    quint32 backgroundColor = 0xA0ADCD;
    quint32 marginGuideColor = 0xCACACA;
    bool showMarginGuides = false;
    // Built at displayWidth × displayHeight when first asked for, and again when that size
    // changed; white when new.
    QImage display;
    std::function<std::shared_ptr<RXPage>()> onNewPage;
    std::function<void(QPainter&, RXPage&, bool, double)> onPrePageDraw;
    std::function<void(QPainter&, RXPage&, bool, double)> onPostPageDraw;
    // Every scale change, inhibit change and page event in order, with the updates among
    // them: "update 1 1", "scale 0.5 0", "inhibit 1", "invalidate", "NewPage",
    // "PrePageDraw 2 printing 8.33333", "PostPageDraw 2 screen 1".
    QStringList log;
    QList<PageEvent> pageEvents;

    void setScale(double scale, bool update) override;
    void invalidateBackground() override;
    bool displayMoved() const override { return hasMoved; }
    QImage* getDisplay() override;
    qint64 getDisplayHeight() const override { return displayHeight; }
    bool setInhibitUpdates(bool inhibit) override;
    double DefaultTabStop() const override { return defaultTabStop; }
    quint32 BackgroundColor() const override { return backgroundColor; }
    quint32 MarginGuideColor() const override { return marginGuideColor; }
    bool ShowMarginGuides() const override { return showMarginGuides; }
    std::shared_ptr<RXPage> callNewPage() override;
    void callPrePageDraw(QPainter& g, RXPage& page, bool printing, double printScale) override;
    void callPostPageDraw(QPainter& g, RXPage& page, bool printing, double printScale) override;

    // The style binding of character formatting.
    // None until a test sets one.
    std::shared_ptr<RXCharacterStyle> styleBinding;
    std::shared_ptr<RXCharacterStyle> getCurrentStyleBinding() const override { return styleBinding; }

    // Pictures.
    // Unset, no page shows the picture and the host does not handle InsertImage.
    std::function<bool(const RXPicture&, std::shared_ptr<RXPage>&, qint64&, qint64&)> onFindPictureCoordinates;
    std::function<bool(RXPicture&)> onInsertImage;
    // The pictures InsertImage was raised for, in order.
    QList<RXPicture*> insertImageCalls;
    bool findPictureCoordinates(const RXPicture& picture, std::shared_ptr<RXPage>& page, qint64& x,
                                qint64& y) override;
    bool checkPicture(RXPicture& picture) override;
};
