#pragma once

#include "platform/paint/TextMeasurer.h"
#include "richtext/model/IRichTextControl.h"
#include "richtext/model/RXScrollbar.h"
#include "richtext/model/RXSpellCheckWord.h"

#include <QFont>
#include <QImage>
#include <QStringList>

#include <memory>

class RXDocument;

// Lays text out without asking the platform's fonts for widths: every character half as
// wide as the font is high.
class FuzzTextMeasurer final : public TextMeasurer {
public:
    double width(const QFont& font, const QString& text) const override {
        return 0.5 * size(font) * text.size();
    }
    double ascent(const QFont& font) const override { return 0.8 * size(font); }
    double descent(const QFont& font) const override { return 0.2 * size(font); }
    double lineSpacing(const QFont& font) const override { return size(font); }

private:
    static double size(const QFont& font) {
        return font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize();
    }
};

// The fixed measurer, installed for one input.
struct FuzzMeasuring {
    FuzzMeasuring();
    ~FuzzMeasuring();
    FuzzMeasuring(const FuzzMeasuring&) = delete;
    FuzzMeasuring& operator=(const FuzzMeasuring&) = delete;
    FuzzTextMeasurer measurer;
};

class RXParagraph;
// Whether a paragraph's lengths lie within what the layout can draw: margins and spacing
// from 0 to 100 inches, the first indent and tab stops from -100 to 100, line spacing above
// 0 and at most 100.
bool FuzzParagraphLengthsHeld(RXParagraph& paragraph);

// Composes the whole document and draws its start onto the control's small display, as
// the control shows a loaded document: whatever a load let in is computed with and drawn.
// Measures with the measurer installed (FuzzMeasuring).
void FuzzComposeAndDraw(RXDocument& document);

// Composes and draws a document into which content was merged at a caret, and checks that
// the merged content stands between the halves of the text that was at the caret: the
// document's text begins with `before` and ends with `after`. A merge may give the caret's
// paragraph the format of the first merged one, page break included; composing then puts
// one empty paragraph in front of it, since a document never begins with a page break.
// That paragraph, and nothing else, may stand before `before`.
void FuzzComposeAndCheckMerged(RXDocument& document, const QString& before, const QString& after);

// A control as a host sets one up for pasting: Arial 12, pictures allowed, and no host
// event handled, so every unknown element is skipped.
class FuzzRichTextControl : public IRichTextControl {
public:
    RXDocument* doc = nullptr;

    RXDocument* getDoc() const override { return doc; }
    double getDisplayScale() const override { return 1.0; }
    double getScale() const override { return 1.0; }
    bool getFocusState() const override { return false; }
    bool isPageViewMode() const override { return false; }
    bool isSingleViewMode() const override { return false; }
    qint64 getXDisplayPosition() const override { return 0; }
    qint64 getYDisplayPosition() const override { return 0; }
    double GetResolution() const override { return 72.0; }
    RXScrollbar* getVScrollbar() override { return &vScrollbar; }
    bool InhibitSelections() const override { return false; }
    bool isNormalViewMode() const override { return true; }
    qint64 getDisplayWidth() const override { return 0; }
    bool ReadOnly() const override { return false; }
    quint32 CaretColor() const override { return 0x000000; }
    bool AutoComplete() const override { return false; }
    void getAutoCompleteOptions(QString&, QStringList&) override {}
    RXScrollbar vScrollbar;
    QString DefaultFont() const override { return QStringLiteral("Arial"); }
    int DefaultFontSize() const override { return 12; }
    bool AllowPictures() const override { return true; }
    bool AllowBackgroundUpdates() const override { return true; }
    bool SpellCheckWhileTyping() const override { return false; }
    bool ShowInvisibles() const override { return false; }
    bool ShowPilcrows() const override { return false; }
    quint32 InvisiblesColor() const override { return 0x526AFF; }
    quint32 defaultHyperLinkColor() const override { return 0x0000FF; }
    quint32 defaultHyperLinkColorRollover() const override { return 0xFF0000; }
    quint32 defaultHyperLinkColorVisited() const override { return 0x800080; }
    quint32 defaultHyperLinkColorDisabled() const override { return 0xCCCCCC; }
    QString checkFontName(const QString& name) const override {
        const QString trimmed = name.trimmed();
        return trimmed.isEmpty() ? QStringLiteral("Arial") : trimmed;
    }
    void update(bool, bool) override {}
    void drawMisspelledIndicator(QPainter&, int, int, int, int) override {}
    void convertDisplayToPageCoordinates(int x, int y, int& page, int& pageX, int& pageY) const override {
        page = 0;
        pageX = x;
        pageY = y;
    }
    std::optional<Qt::CursorShape> MouseCursor() const override { return std::nullopt; }
    void setMouseCursor(std::optional<Qt::CursorShape>) override {}
    void CallObjectDoubleClick(RXObject&) override {}
    QString callXmlEncodeTag(RXBase&) override { return {}; }
    void callXmlDecodeTag(const QString&, RXBase&) override {}
    std::shared_ptr<RXObject> callXmlObjectCreate(const XmlElement&) override { return nullptr; }
    void callUnrecognizedXmlObject(const XmlElement&) override {}
    std::vector<std::shared_ptr<RXSpellCheckWord>> callSpellCheckParagraphEvent(const QString&) override {
        return {};
    }
    void callDrawLine(RXParagraphProxy*, RXLine&, QPainter&, bool, qint64, qint64, double, double, qint64, qint64,
                      qint64, bool, double) override {}
    void setScale(double, bool) override {}
    void invalidateBackground() override {}
    bool displayMoved() const override { return false; }
    // Small, so that drawing costs little beside the load.
    QImage display{64, 48, QImage::Format_RGB32};
    QImage* getDisplay() override { return &display; }
    qint64 getDisplayHeight() const override { return display.height(); }
    bool setInhibitUpdates(bool) override { return false; }
    double DefaultTabStop() const override { return 0.5; }
    quint32 BackgroundColor() const override { return 0xFFFFFF; }
    quint32 MarginGuideColor() const override { return 0xC0C0C0; }
    bool ShowMarginGuides() const override { return false; }
};
