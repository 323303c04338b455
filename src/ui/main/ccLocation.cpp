#include "ui/main/ccLocation.h"
#include "ui/main/PanelText.h"

#include "app/controls/BufferedCanvas.h"
#include "app/controls/FlowLabel.h"
#include "strings/Localized.h"

#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QResizeEvent>

namespace {
constexpr int kDesignWidth = 710;
constexpr int kBoxDesignWidth = 400;
const QColor kBoxOutline(204, 204, 204);

void styleText(QLabel* label, int pointSize, bool bold, Qt::Alignment alignment) {
    StylePanelText(label, pointSize, bold, Qt::black, alignment | Qt::AlignVCenter);
}

// A stored name may hold line breaks or other control characters; the box has one line.
QString oneLine(const QString& text) {
    QString line = text;
    for (QChar& c : line) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    return line;
}
} // namespace

ccLocation::ccLocation(QWidget* parent) : QWidget(parent) {
    resize(kDesignWidth, 65);
    setAttribute(Qt::WA_TranslucentBackground);

    StaticText1 = new FlowLabel(this);
    StaticText3 = new FlowLabel(this);
    StaticText4 = new FlowLabel(this);
    StaticText1->setText(Location());
    StaticText3->setText(System_Date());
    StaticText4->setText(System_Time());
    mCaptionPlaces = {QRect(17, 20, 70, 20), QRect(491, 14, 111, 20), QRect(491, 33, 111, 20)};
    styleText(StaticText1, 15, false, Qt::AlignRight);
    styleText(StaticText3, 11, false, Qt::AlignRight);
    styleText(StaticText4, 11, false, Qt::AlignRight);
    for (FlowLabel* caption : captions())
        caption->AutoWidth = true;

    stSystemDate = new QLabel(this);
    stSystemTime = new QLabel(this);
    styleText(stSystemDate, 11, true, Qt::AlignHCenter);
    styleText(stSystemTime, 11, true, Qt::AlignHCenter);

    cvsLocation = new BufferedCanvas(this);
    cvsLocation->setAttribute(Qt::WA_TranslucentBackground);
    connect(cvsLocation, &BufferedCanvas::Paint, this, [this](QPainter& g) { cvsLocation_Paint(g); });

    lblFollowing = new QLabel(this);
    styleText(lblFollowing, 10, false, Qt::AlignLeft);

    applyCaptionLayout();
}

ccLocation::~ccLocation() = default;

QString ccLocation::Location() {
    return Localized(QStringLiteral("ccLocation.Location"), QStringLiteral("Name:"));
}

QString ccLocation::System_Date() {
    return Localized(QStringLiteral("ccLocation.System_Date"), QStringLiteral("System Date:"));
}

QString ccLocation::System_Time() {
    return Localized(QStringLiteral("ccLocation.System_Time"), QStringLiteral("System Time:"));
}

void ccLocation::SetBackgroundColor(const QColor& colour) {
    if (colour == mBackColor)
        return;
    mBackColor = colour;
    cvsLocation->Refresh(false);
}

void ccLocation::SetDateTime(const QDateTime& date) {
    const QDateTime local = date.toLocalTime();
    const QLocale locale = QLocale::system();
    const QString dateText = locale.toString(local.date(), QLocale::ShortFormat);
    if (dateText.compare(stSystemDate->text(), Qt::CaseInsensitive) != 0)
        stSystemDate->setText(dateText);
    const QString timeText = locale.toString(local.time(), QLocale::ShortFormat);
    if (timeText.compare(stSystemTime->text(), Qt::CaseInsensitive) != 0)
        stSystemTime->setText(timeText);
}

void ccLocation::SetLocation(const QString& name) {
    if (name.compare(mLocation, Qt::CaseInsensitive) != 0) {
        mLocation = name;
        cvsLocation->Refresh(false);
    }
    applyCaptionLayout();
}

void ccLocation::cvsLocation_Paint(QPainter& g) {
    const int w = cvsLocation->width();
    const int h = cvsLocation->height();
    g.fillRect(0, 0, w, h, mBackColor);
    g.setPen(kBoxOutline);
    g.setBrush(Qt::NoBrush);
    g.drawRect(0, 0, w - 1, h - 1);
    if (mLocation.isEmpty())
        return;
    QFont font = g.font();
    font.setPointSize(15);
    font.setBold(true);
    g.setFont(font);
    g.setPen(Qt::black);
    const QString shown = QFontMetrics(font).elidedText(oneLine(mLocation), Qt::ElideRight, qMax(0, w - 10));
    g.drawText(QPoint(10, 20), shown);
}

void ccLocation::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyCaptionLayout();
}

void ccLocation::applyCaptionLayout() {
    // The name caption is locked to the left, the date and time to the right edge; the box
    // between them takes the width the panel gains.
    const int grow = width() - kDesignWidth;
    const QList<FlowLabel*> labels = captions();
    for (int i = 0; i < labels.size(); ++i) {
        QRect place = mCaptionPlaces[i];
        if (i > 0)
            place.translate(grow, 0);
        const int wanted = qMax(place.width(), labels[i]->GetOptimalWidth());
        place.setLeft(place.right() + 1 - wanted);
        labels[i]->setGeometry(place);
    }
    stSystemDate->setGeometry(606 + grow, 14, 97, 20);
    stSystemTime->setGeometry(606 + grow, 33, 97, 20);
    cvsLocation->setGeometry(89, 15, qMax(0, kBoxDesignWidth + grow), 30);
    lblFollowing->setGeometry(89, 45, qMax(0, kBoxDesignWidth + grow), 20);
}
