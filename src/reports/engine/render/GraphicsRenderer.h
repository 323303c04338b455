#pragma once

#include "reports/engine/model/IRenderer.h"
#include "reports/engine/model/Rect.h"
#include "reports/engine/model/StyleSet.h"
#include "reports/engine/model/View.h"
#include "reports/engine/render/RenderGeometry.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QRectF;

namespace PXR_Pagrin {

class Base;

// Draws a document on a QPainter: the viewer's picture or a printer's page. Shapes land on
// whole device pixels as the view gives them, unsmoothed: a fill covers exactly its w × h
// pixels, an outline lies inside its rectangle, a line's pen extends right and down from its
// points. Text is laid out in points by the engine's one text routine and drawn under the
// view's scale, so it lands where the text items measured it. Any thread may draw with its own
// renderer (a print draws on its worker); one renderer serves one pass over one painter.
class GraphicsRenderer : public IRenderer {
public:
    // The painter is used, not owned; it must outlive the renderer.
    explicit GraphicsRenderer(QPainter* g);

    void BeginDocument(Document& document, const View& view) override;
    void BeginGroup(GroupItem& group, const View& view) override;
    void BeginPage(IPage& page, const View& view) override;
    void EndDocument(Document& document, const View& view) override;
    void EndGroup(GroupItem& group, const View& view) override;
    void EndPage(IPage& page, const View& view) override;
    void Image(ImageItem& item, const View& view) override;
    void Line(LineItem& item, const View& view) override;
    void Oval(OvalItem& item, const View& view) override;
    void Rect(RectItem& item, const View& view) override;
    void RoundRect(RoundRectItem& item, const View& view) override;
    // Rich text is drawn by the hook installed for it, handed the item's device rectangle;
    // without a hook, or for a rectangle of no width or height, nothing happens.
    void RTFText(RTFTextItem& item, const View& view) override;
    void Text(TextItem& item, const View& view) override;

    // Every line of `text` cut to `width` points as measured in `font`: after the last blank,
    // tab or hyphen that fits, else after the last character that fits. The lines keep their
    // number; they are joined with line feeds.
    static QString FitTextToWidth(const QFont& font, const QString& text, double width);

    // What draws rich-text items: the rich-text control lives in a Widgets library that
    // this one must not link, so the program installs it (tests too). An empty function
    // removes it. Any thread may call it; it decides what it does off the main thread.
    using RichTextHook =
        std::function<void(QPainter& g, RTFTextItem& item, const View& view, const RenderGeometry::Box& box)>;
    static void installRichTextHook(RichTextHook hook);

    // The style stack's depth and the group offset, for tests of the traversal's state.
    std::size_t StyleDepth() const { return m_aroStyle.size(); }
    double GroupX() const { return m_dGroupX; }
    double GroupY() const { return m_dGroupY; }

private:
    enum class Shape { Rectangle, Oval, RoundRectangle };

    QPainter& painter() const;
    std::optional<RenderGeometry::Box> OutputBounds(const View& view, const PXR_Pagrin::Rect& bounds) const;
    // The pen in whole device pixels, at least 1; none for a width the output cannot hold.
    std::optional<qint64> PenOf(const View& view, const StyleSet* style) const;
    QColor ColorOf(const StyleSet* style, const QString& key, Colour fallback) const;
    void Push(const StyleSetPtr& style);
    void Pop(const StyleSetPtr& style);
    void DrawShape(Shape shape, Item& item, const View& view, double cornerWidth, double cornerHeight);
    void FillRect(const QColor& color, qint64 x, qint64 y, qint64 w, qint64 h);
    void DrawRect(const QColor& color, qint64 pen, qint64 x, qint64 y, qint64 w, qint64 h);

    QPainter* g;
    std::vector<StyleSetPtr> m_aroStyle;
    double m_dGroupX = 0;
    double m_dGroupY = 0;
};

} // namespace PXR_Pagrin
