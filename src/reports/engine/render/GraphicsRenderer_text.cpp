#include "reports/engine/render/GraphicsRenderer.h"

#include "platform/paint/SystemColors.h"
#include "platform/paint/TextMeasurer.h"
#include "reports/engine/model/PXR_Pagrin.h"
#include "reports/engine/model/TextItem.h"
#include "reports/engine/text/TextLineLayout.h"

#include <QPaintDevice>
#include <QPainter>

#include <cmath>

namespace PXR_Pagrin {

namespace {

constexpr quint32 kTextAlphaMask = 0xFF000000;

bool isCutPoint(QChar c) {
    return c == u' ' || c == u'\t' || c == u'-';
}

// The lines of a text, whatever ends them.
QStringList linesOf(const QString& text) {
    QString unified = text;
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    unified.replace(u'\r', u'\n');
    return unified.split(u'\n');
}

QString fitLine(const TextMeasurer& measurer, const QFont& font, const QString& line, double width) {
    const double lineWidth = measurer.width(font, line);
    if (width >= lineWidth)
        return line;
    const qsizetype count = line.size();
    auto fits = [&](qsizetype n) {
        return measurer.width(font, line.left(n)) <= width;
    };
    // Start at the count the average character width gives, then walk one at a time.
    const double average = lineWidth / double(count);
    double estimate = average > 0 ? width / average : 0;
    qsizetype n = std::isfinite(estimate) ? qsizetype(std::clamp(estimate, 0.0, double(count))) : 0;
    if (!fits(n)) {
        while (n > 0 && !fits(n))
            --n;
    } else {
        while (n < count && fits(n + 1))
            ++n;
    }
    // Never end inside a surrogate pair.
    if (n > 0 && n < count && line[n - 1].isHighSurrogate())
        --n;
    QString cut = line.left(n);
    for (qsizetype i = cut.size() - 1; i >= 0; --i) {
        if (isCutPoint(cut[i])) {
            cut.truncate(i + 1);
            break;
        }
    }
    return cut;
}

} // namespace

QString GraphicsRenderer::FitTextToWidth(const QFont& font, const QString& text, double width) {
    const TextMeasurer& measurer = TextMeasurer::instance();
    if (std::isnan(width))
        width = 0;
    QStringList lines = linesOf(text);
    for (QString& line : lines)
        line = fitLine(measurer, font, line, width);
    return lines.join(u'\n');
}

void GraphicsRenderer::Text(TextItem& item, const View& view) {
    // 1. The device rectangle.
    const auto box = OutputBounds(view, item.Bounds());
    if (!box || box->w == 0 || box->h == 0 || box->w < 0 || box->h < 0)
        return;

    // 2. The text style, from the item's set through the cascade.
    const StyleSet* style = item.Style().get();
    const bool bold =
        styleBool(ResolveStyle(style, StyleKey::TextBold, StyleDefault::TextBold, &m_aroStyle), false);
    const bool italic =
        styleBool(ResolveStyle(style, StyleKey::TextItalic, StyleDefault::TextItalic, &m_aroStyle), false);
    const bool underline = styleBool(
        ResolveStyle(style, StyleKey::TextUnderline, StyleDefault::TextUnderline, &m_aroStyle), false);
    const QString family = styleText(
        ResolveStyle(style, StyleKey::TextFont, StyleDefault::TextFont, &m_aroStyle), StyleDefault::TextFont);

    // 3, 4. A text too small to read on this device draws nothing at all.
    const double size = styleDouble(
        ResolveStyle(style, StyleKey::TextSize, StyleDefault::TextSize, &m_aroStyle), StyleDefault::TextSize);
    const float deviceSize = float(view.Scale * size);
    if (!(deviceSize >= 1) || !std::isfinite(deviceSize))
        return;

    // 5. The border's pen.
    const StyleSet* borderStyle = item.Border() ? item.BorderStyle().get() : nullptr;
    std::optional<qint64> pen;
    if (item.Border()) {
        pen = PenOf(view, borderStyle);
        if (!pen)
            return;
    }

    // 6.
    const QColor textColor = ColorOf(style, StyleKey::TextColor, StyleDefault::TextColor);
    const Colour fill =
        styleColour(ResolveStyle(style, StyleKey::FillColor, StyleDefault::FillColor, &m_aroStyle),
                    StyleDefault::FillColor);

    // 10 to 12. Lines are measured and cut in points, so they break alike at every zoom and
    // in print.
    const QFont font = TextLineLayout::pointFont(family, size, bold, italic, underline);
    QString text = item.Text();
    if (!item.WrapLines())
        text = FitTextToWidth(font, text, item.Width());

    QPainter& p = painter();
    // 13. The background.
    if ((fill.value & kTextAlphaMask) != kTextAlphaMask)
        FillRect(SystemColors::fromSystemValue(fill.value), box->x, box->y, box->w, box->h);

    // 14. The border, and the text moved inside it.
    qint64 inset = 0;
    QRect clip(int(box->x), int(box->y), int(box->w), int(box->h));
    if (pen) {
        DrawRect(ColorOf(borderStyle, StyleKey::LineColor, StyleDefault::LineColor), *pen, box->x, box->y,
                 box->w, box->h);
        inset = *pen + 2;
        clip = clip.adjusted(int(*pen), int(*pen), -int(*pen), -int(*pen));
    }
    const double left = double(box->x + inset);
    const double right = double(box->x + box->w - (pen ? inset : 0));
    const double top = double(box->y + inset);
    if (clip.isEmpty())
        return;

    // A wrapped box breaks where its measure broke it: at its width in whole points (inside
    // a border, at the room the border leaves).
    double wrap = TextLineLayout::kNoWrap;
    if (item.WrapLines()) {
        wrap = std::trunc(item.Width());
        if (pen)
            wrap = std::min(wrap, (right - left) / view.Scale);
    }
    const TextLineLayout::Layout layout = TextLineLayout::layout(text, font, wrap);

    const QString align =
        styleText(ResolveStyle(style, StyleKey::TextAlign, QString(), &m_aroStyle), QString()).toLower();

    // 15, 16. Each line placed by its own width and drawn in points under the view's scale.
    p.save();
    p.setClipRect(clip, Qt::IntersectClip);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(textColor);
    QFont drawn = font;
    const int dpi = p.device() ? p.device()->logicalDpiY() : 72;
    drawn.setPointSizeF(font.pointSizeF() * 72.0 / double(dpi > 0 ? dpi : 72));
    p.setFont(drawn);
    const double scale = view.Scale;
    for (const TextLineLayout::Line& line : layout.lines) {
        const double lineTop = top + line.top * scale;
        if (lineTop > double(clip.bottom()) + 1)
            break;
        const double width = line.width * scale;
        double x = left;
        if (align == u"right")
            x = std::trunc(right - std::ceil(width));
        else if (align == u"center")
            x = std::trunc(left + std::round((right - left) / 2 - width / 2));
        // No line starts left of its box.
        x = std::max(x, left);
        p.save();
        p.translate(x, top);
        p.scale(scale, scale);
        for (const TextLineLayout::Fragment& fragment : line.fragments)
            p.drawText(QPointF(fragment.x, line.baseline), text.mid(fragment.start, fragment.length));
        p.restore();
    }
    p.restore();
}

} // namespace PXR_Pagrin
