/*
 * Shows a name in an outlined box with the date and time to its right, and fits the three to the
 * panel's width and to their texts. SetDateTime, SetLocation and each resize end in
 * applyCaptionLayout, which places the values first, moves their captions by the shift that
 * placeValues returns, and gives the box the width that is left. The box is painted from mLocation
 * and mBackColor, so a change to either needs a refresh of the canvas.
 */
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
constexpr int kBoxLeft = 89;
// The gap between the name box and the widest caption beside it.
constexpr int kBoxToCaption = 2;
constexpr int kValueLeft = 606;
constexpr int kValueWidth = 97;
// Room around a value's text inside its label, so that no glyph touches the label's edge.
constexpr int kValuePadding = 4;
// The same grey as the initial mBackColor, so the outline stands out only once SetBackgroundColor
// has set another colour.
const QColor kBoxOutline(204, 204, 204);

void styleText(QLabel* label, int pointSize, bool bold, Qt::Alignment alignment) {
    StylePanelText(label, pointSize, bold, Qt::black, alignment | Qt::AlignVCenter);
}

// A stored name may hold line breaks or other control characters; the box has one line.
QString oneLine(const QString& text) {
    QString line = text;
    for (QChar& c : line) {
        // The line and paragraph separators are not in the control category, so they need their
        // own tests. Each match becomes one space, so the length stays the same.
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
    // In the order of captions(), since applyCaptionLayout pairs the two lists by index.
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

    // Qt holds back a hidden widget's resize event until it is shown, so the first layout is made
    // here, when all the controls exist.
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
    // The texts follow the machine's time zone and the system locale's short formats, whatever
    // zone the caller's value is in.
    const QDateTime local = date.toLocalTime();
    const QLocale locale = QLocale::system();
    const QString dateText = locale.toString(local.date(), QLocale::ShortFormat);
    if (dateText.compare(stSystemDate->text(), Qt::CaseInsensitive) != 0)
        stSystemDate->setText(dateText);
    const QString timeText = locale.toString(local.time(), QLocale::ShortFormat);
    if (timeText.compare(stSystemTime->text(), Qt::CaseInsensitive) != 0)
        stSystemTime->setText(timeText);
    applyCaptionLayout();
}

void ccLocation::SetLocation(const QString& name) {
    // A name that differs only in letter case counts as the same, so the box and msLocation() keep
    // the earlier spelling.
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
    // A one-pixel outline covers one pixel more than the size given, so the full width and height
    // would put its right and bottom edges outside the canvas.
    g.drawRect(0, 0, w - 1, h - 1);
    if (mLocation.isEmpty())
        return;
    QFont font = g.font();
    font.setPointSize(15);
    font.setBold(true);
    g.setFont(font);
    g.setPen(Qt::black);
    // The text starts 10 pixels in, so a 400-pixel box leaves it 390 before it is cut with an
    // ellipsis. The limit stays at 0 when the box has shrunk below 10.
    const QString shown = QFontMetrics(font).elidedText(oneLine(mLocation), Qt::ElideRight, qMax(0, w - 10));
    // The point is the left end of the text's baseline, not its top corner.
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
    // Must come before the captions are placed, because the date and time captions move left with
    // their values.
    const int shift = placeValues(grow);
    const QList<FlowLabel*> labels = captions();
    int captionsLeft = width();
    for (int i = 0; i < labels.size(); ++i) {
        QRect place = mCaptionPlaces[i];
        if (i > 0)
            place.translate(grow - shift, 0);
        const int wanted = qMax(place.width(), labels[i]->GetOptimalWidth());
        // QRect's right() is left + width - 1, hence the + 1. A caption at 491 with width 111 ends
        // at 601; if its text needs 120 it starts at 482 and still ends at 601.
        place.setLeft(place.right() + 1 - wanted);
        labels[i]->setGeometry(place);
        if (i > 0)
            captionsLeft = qMin(captionsLeft, place.left());
    }
    // At the design width with a caption starting at 482, the box gets 482 - 2 - 89 = 391 pixels
    // instead of 400. On a very narrow panel it stops at 0.
    const int boxWidth = qMax(0, qMin(kBoxDesignWidth + grow, captionsLeft - kBoxToCaption - kBoxLeft));
    cvsLocation->setGeometry(kBoxLeft, 15, boxWidth, 30);
    lblFollowing->setGeometry(kBoxLeft, 45, boxWidth, 20);
}

int ccLocation::placeValues(int grow) {
    // A short date with a two-digit day needs more than the design width in Debian's default
    // sans serif. The values then widen into the margin at the right first; what that margin
    // cannot give moves them, and their captions, to the left.
    auto needed = [](const QLabel* value) {
        return QFontMetrics(value->font()).horizontalAdvance(value->text()) + kValuePadding;
    };
    // Both values take the wider one's width, so the date and time stay centred on the same axis.
    const int valueWidth = qMax(kValueWidth, qMax(needed(stSystemDate), needed(stSystemTime)));
    const int designRight = kValueLeft + kValueWidth - 1 + grow;
    // This comes to 6 pixels at any panel width, since the growth is in both terms. A value 104
    // wide at the design width needs 7 more than 97: 6 go to the right, its left edge moves from
    // 606 to 605, and 1 is returned.
    const int rightRoom = qMax(0, width() - 2 - designRight);
    const int right = designRight + qMin(valueWidth - kValueWidth, rightRoom);
    const int left = right + 1 - valueWidth;
    stSystemDate->setGeometry(left, 14, valueWidth, 20);
    stSystemTime->setGeometry(left, 33, valueWidth, 20);
    return qMax(0, kValueLeft + grow - left);
}
