/*
 * Draws one status lamp as a rounded, coloured box with two text lines over it. SetStatus picks
 * one of three private setters, which change the two colours and the bottom text, and then asks
 * for a repaint in which paintEvent reads the colours. The top line is filled once, at the
 * widget's first polish, so the owner must set pLabel before the lamp is first shown.
 */
#include "ui/main/ccSensorStatusIndicator.h"
#include "ui/main/PanelText.h"

#include "app/controls/EventGuard.h"

#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>

namespace {
constexpr int kLineHeight = 20;

QLabel* makeLine(QWidget* parent, int top) {
    auto* label = new QLabel(parent);
    StylePanelText(label, 11, true, Qt::white);
    label->setGeometry(0, top, parent->width(), kLineHeight);
    return label;
}

// The soft highlight over the upper half of a lamp's body, made once.
const QImage& glowSmall() {
    static const QImage picture = [] {
        // The size is fixed and does not follow the widget: a lamp of 145 by 44 has a body of 140
        // by 39, so this covers its full width and about its upper half.
        QImage image(140, 20, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter g(&image);
        g.setRenderHint(QPainter::Antialiasing);
        QLinearGradient shine(0, 0, 0, image.height());
        shine.setColorAt(0.0, QColor(255, 255, 255, 90));
        shine.setColorAt(1.0, QColor(255, 255, 255, 0));
        g.setPen(Qt::NoPen);
        g.setBrush(shine);
        g.drawRoundedRect(QRectF(1, 1, image.width() - 2, image.height() - 1), 5, 5);
        return image;
    }();
    return picture;
}
} // namespace

ccSensorStatusIndicator::ccSensorStatusIndicator(QWidget* parent) : QWidget(parent) {
    // Must come before makeLine, which takes the label width from the parent's current width.
    resize(150, 44);
    setAttribute(Qt::WA_TranslucentBackground);
    stTopLine = makeLine(this, 3);
    stBottomLine = makeLine(this, 18);
}

ccSensorStatusIndicator::~ccSensorStatusIndicator() = default;

bool ccSensorStatusIndicator::event(QEvent* e) {
    // Qt can polish a widget more than once; the flag keeps the opening step to the first time.
    // The event still goes on to QWidget.
    if (e->type() == QEvent::Polish && !mOpened) {
        mOpened = true;
        EventGuard::run([this] { Event_Open(); });
    }
    return QWidget::event(e);
}

void ccSensorStatusIndicator::Event_Open() {
    stTopLine->setText(pLabel);
}

void ccSensorStatusIndicator::paintEvent(QPaintEvent*) {
    QPainter g(this);
    g.setRenderHint(QPainter::Antialiasing);
    const QRectF body(0, 0, width() - 5, height() - 5);
    if (body.width() <= 0 || body.height() <= 0)
        return;
    g.setPen(Qt::NoPen);
    g.setBrush(FillColor);
    g.drawRoundedRect(body, 5, 5);
    g.drawImage(QPoint(0, 0), glowSmall());
    g.setBrush(Qt::NoBrush);
    g.setPen(QPen(BorderColor, 1.0));
    // The half-pixel inset puts the centre of the 1-pixel pen inside the body, so the outline does
    // not spill past the fill.
    g.drawRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
}

void ccSensorStatusIndicator::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // No layout manages the two lines, so their width is renewed here. The tops 3 and 18 repeat
    // the constructor's values and must change together with them.
    stTopLine->setGeometry(0, 3, width(), kLineHeight);
    stBottomLine->setGeometry(0, 18, width(), kLineHeight);
}

void ccSensorStatusIndicator::SetStatus(qint64 status) {
    // Called every second with the same state; only a change costs any work.
    if (status == iLastStatus)
        return;
    if (status == -1)
        SetStatusUnknown();
    else if (status == 0)
        SetStatusFalse();
    else if (status == 1)
        SetStatusTrue();
    // A status other than -1, 0 or 1 is remembered too, but leaves colours and text as they were.
    iLastStatus = status;
    update();
}

// The setters only store colours and copy the text; the box changes on screen through the update()
// in SetStatus, so they should be called from there.
void ccSensorStatusIndicator::SetStatusFalse() {
    BorderColor = QColor(255, 51, 51);
    FillColor = QColor(204, 0, 0);
    stBottomLine->setText(pLabelFalse);
}

void ccSensorStatusIndicator::SetStatusTrue() {
    BorderColor = QColor(102, 187, 0);
    FillColor = QColor(51, 136, 0);
    stBottomLine->setText(pLabelTrue);
}

void ccSensorStatusIndicator::SetStatusUnknown() {
    BorderColor = QColor(153, 153, 153);
    FillColor = QColor(102, 102, 102);
    stBottomLine->setText(pLabelUnknown);
}
