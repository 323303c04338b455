/*
 * Paints a rounded box behind child widgets and lets the host take part twice: at the first
 * polish, after the defaults are set, and at each paint, before the box is drawn.
 */
#include "app/controls/ccBackdrop.h"

#include "app/controls/EventGuard.h"

#include <QEvent>
#include <QPainter>

namespace {
constexpr int kInset = 5;
constexpr qreal kCornerRadius = 5.0; // corner arcs of 10 x 10
} // namespace

ccBackdrop::ccBackdrop(QWidget* parent) : QWidget(parent) {
    setDefaults();
}

ccBackdrop::~ccBackdrop() = default;

void ccBackdrop::setDefaults() {
    mb_DrawRectangle = true;
    mc_FillColor = QColor(kDefaultFillColor);
    mc_BorderColor = QColor(kDefaultBorderColor);
}

void ccBackdrop::Event_Open() {
    emit Open();
}

void ccBackdrop::Event_Paint(QPainter& g) {
    emit Paint(g);
}

bool ccBackdrop::event(QEvent* e) {
    if (e->type() == QEvent::Polish && !mOpened) {
        mOpened = true;
        setDefaults();
        EventGuard::run([this] { Event_Open(); });
    }
    return QWidget::event(e);
}

void ccBackdrop::paintEvent(QPaintEvent*) {
    QPainter g(this);
    g.save();
    EventGuard::run([this, &g] { Event_Paint(g); });
    // Drops any pen, clip or transform a Paint handler left on the painter, so the box is drawn
    // from a known state.
    g.restore();
    if (!mb_DrawRectangle)
        return;
    // A 100 x 60 widget gets a 90 x 50 box; at 10 or less either way nothing is drawn.
    const QRectF box(kInset, kInset, width() - 2 * kInset, height() - 2 * kInset);
    if (box.isEmpty())
        return;
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(mc_FillColor);
    g.drawRoundedRect(box, kCornerRadius, kCornerRadius);
    // A one-pixel outline along the inside of the same rectangle.
    g.setBrush(Qt::NoBrush);
    g.setPen(QPen(mc_BorderColor, 1.0));
    // The pen is centred on its path, so half a pixel inward keeps the stroke within the fill.
    g.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
}
