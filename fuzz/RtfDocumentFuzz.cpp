#include "FuzzTargets.h"

#include "richtext/model/IRichTextControl.h"
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXScrollbar.h"
#include "richtext/model/RXSpellCheckWord.h"
#include "richtext/model/RXStyleRun.h"
#include "richtext/model/RXUtilities.h"
#include "platform/paint/TextMeasurer.h"

#include <QFont>
#include <QImage>
#include <QStringList>

#include <cmath>
#include <memory>

namespace {

// A control as a host sets one up for showing RTF: Arial 12, pictures allowed, page view,
// and no host event handled.
class RtfHostControl : public IRichTextControl {
public:
    RXDocument* doc = nullptr;
    RXScrollbar vScrollbar;
    QImage display;

    RXDocument* getDoc() const override { return doc; }
    double getDisplayScale() const override { return 1.0; }
    double getScale() const override { return 1.0; }
    bool getFocusState() const override { return false; }
    bool isPageViewMode() const override { return true; }
    bool isSingleViewMode() const override { return false; }
    bool isNormalViewMode() const override { return false; }
    qint64 getDisplayWidth() const override { return 640; }
    qint64 getXDisplayPosition() const override { return 0; }
    qint64 getYDisplayPosition() const override { return 0; }
    double GetResolution() const override { return 72.0; }
    RXScrollbar* getVScrollbar() override { return &vScrollbar; }
    bool InhibitSelections() const override { return false; }
    bool ReadOnly() const override { return false; }
    quint32 CaretColor() const override { return 0x000000; }
    bool AutoComplete() const override { return false; }
    void getAutoCompleteOptions(QString&, QStringList&) override {}
    QString DefaultFont() const override { return QStringLiteral("Arial"); }
    int DefaultFontSize() const override { return 12; }
    bool AllowPictures() const override { return true; }
    bool AllowBackgroundUpdates() const override { return false; }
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
    QImage* getDisplay() override { return &display; }
    qint64 getDisplayHeight() const override { return 480; }
    bool setInhibitUpdates(bool) override { return false; }
    double DefaultTabStop() const override { return 0.5; }
    quint32 BackgroundColor() const override { return 0xC0C0C0; }
    quint32 MarginGuideColor() const override { return 0xC0C0C0; }
    bool ShowMarginGuides() const override { return false; }
};

// Lays text out without the platform's fonts, which a program without a GUI application
// has not got: every character half as wide as the font is high.
class RtfFuzzMeasurer final : public TextMeasurer {
public:
    double width(const QFont& font, const QString& text) const override { return 0.5 * size(font) * text.size(); }
    double ascent(const QFont& font) const override { return 0.8 * size(font); }
    double descent(const QFont& font) const override { return 0.2 * size(font); }
    double lineSpacing(const QFont& font) const override { return size(font); }

private:
    static double size(const QFont& font) { return font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize(); }
};

// Installed for one input.
struct RtfFuzzMeasuring {
    RtfFuzzMeasuring() {
        RXUtilities::initialize();
        TextMeasurer::install(&measurer);
    }
    ~RtfFuzzMeasuring() { TextMeasurer::install(nullptr); }
    RtfFuzzMeasuring(const RtfFuzzMeasuring&) = delete;
    RtfFuzzMeasuring& operator=(const RtfFuzzMeasuring&) = delete;
    RtfFuzzMeasurer measurer;
};

// A document on its own control, emptied as the control empties it before loading.
struct HostedDocument {
    HostedDocument() : document(&control) {
        control.doc = &document;
        document.deleteAll();
    }
    RtfHostControl control;
    RXDocument document;
};

// What any load leaves: a paragraph to type into, a page with room for text, and the
// paragraphs' attributes and runs' sizes within their ranges.
void checkUsable(RXDocument& document) {
    FUZZ_CHECK(document.getParagraphCount() >= 1);
    const double width = document.getPageWidth();
    const double height = document.getPageHeight();
    FUZZ_CHECK(width > 0 && width <= 100 && height > 0 && height <= 100);
    FUZZ_CHECK(document.getLeftMargin() >= 0 && document.getRightMargin() >= 0);
    FUZZ_CHECK(document.getTopMargin() >= 0 && document.getBottomMargin() >= 0);
    FUZZ_CHECK(document.getLeftMargin() + document.getRightMargin() < width);
    FUZZ_CHECK(document.getTopMargin() + document.getBottomMargin() < height);
    for (qint64 i = 0; i < document.getParagraphCount(); ++i) {
        const auto paragraph = document.getParagraph(i);
        FUZZ_CHECK(paragraph != nullptr);
        FUZZ_CHECK(paragraph->getAlignment() >= 1 && paragraph->getAlignment() <= 3);
        FUZZ_CHECK(std::isfinite(paragraph->getLineSpacing()) && paragraph->getLineSpacing() > 0);
        FUZZ_CHECK(paragraph->getLeftMargin() >= 0 && paragraph->getRightMargin() >= 0);
        for (qint64 k = 0; k < paragraph->getItemCount(); ++k) {
            if (const auto* run = dynamic_cast<const RXStyleRun*>(paragraph->getItem(k).get()))
                FUZZ_CHECK(run->fontSize() >= 1 && run->fontSize() <= 1000);
        }
    }
}

// 7-bit and with every brace closed, as the writer promises.
bool isWrittenRtf(const QByteArray& rtf) {
    qint64 depth = 0;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const auto c = static_cast<unsigned char>(rtf[i]);
        if (c > 0x7F)
            return false;
        if (c == '\\')
            ++i;
        else if (c == '{')
            ++depth;
        else if (c == '}' && --depth < 0)
            return false;
    }
    return depth == 0;
}

} // namespace

void FuzzTargets::RtfDocument(const std::uint8_t* data, std::size_t size) {
    const QByteArray rtf(reinterpret_cast<const char*>(data), qsizetype(size));
    const RtfFuzzMeasuring measuring;

    // The whole document from the text, written again and read back.
    HostedDocument loaded;
    loaded.document.setRTF(rtf);
    checkUsable(loaded.document);
    const QByteArray written = loaded.document.getRTF();
    FUZZ_CHECK(isWrittenRtf(written));
    HostedDocument again;
    again.document.setRTF(written);
    checkUsable(again.document);

    // The text inserted in the middle of a paragraph: what stood around the caret stays
    // at the ends, and the page stays the document's.
    HostedDocument target;
    target.document.insertString(QStringLiteral("abcdef"), nullptr);
    target.document.setInsertionPoint(0, 3, false);
    const bool inserted = target.document.insertRtfString(rtf);
    FUZZ_CHECK(inserted == !rtf.isEmpty());
    checkUsable(target.document);
    FUZZ_CHECK(target.document.getParagraph(0)->getText(false).startsWith(QStringLiteral("abc")));
    const auto last = target.document.getParagraph(target.document.getParagraphCount() - 1);
    FUZZ_CHECK(last->getText(false).endsWith(QStringLiteral("def")));
    FUZZ_CHECK(target.document.getPageWidth() == 8.5 && target.document.getPageHeight() == 11.0);
}
