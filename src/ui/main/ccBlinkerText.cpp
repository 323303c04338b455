/*
 * Prepares a range label as two pictures and copies one of them at each paint. A null picture
 * counts as stale: setIType and a changed distance unit clear both, and the next paint rebuilds
 * them through MakePicture, where the looks differ only by the Look passed in. SetBlinkStatus
 * starts or stops the timer, whose ticks flip the bit that ShownPicture reads. Type and host have
 * to be set before SetDistanceLabels, which picks the text from both.
 */
#include "ui/main/ccBlinkerText.h"

#include "app/controls/EventGuard.h"
#include "core/PXR_Debug.h"
#include "monitor/cSystemSettings.h"
#include "monitor/itrMain.h"
#include "platform/gui/TextMeasurer.h"
#include "strings/Localized.h"

#include <QApplication>
#include <QPainter>
#include <QTimer>

#include <cmath>

namespace {
constexpr int kBlinkerWidth = 130;
constexpr int kBlinkerHeight = 20;
constexpr int kBlinkMs = 2000;
constexpr int kNameLeft = 7;
constexpr int kDistanceRightGap = 4;
constexpr int kFontPixels = 13;

const QColor kBlinkerWhite(0xFF, 0xFF, 0xFF);
const QColor kBlinkerRed(0xFF, 0x00, 0x00);
const QColor kBlack(0x00, 0x00, 0x00);
const QColor kGrey(0x99, 0x99, 0x99);
const QColor kBlinkerCautionColour(0xCC, 0x99, 0x00);
const QColor kBlinkerWarningColour(0xFF, 0x66, 0x00);
const QColor kBlinkerAlarmColour(0xFF, 0x00, 0x00);

QString rangeText(const char* name, const char* english) {
    return Localized(QStringLiteral("ccBlinkerText.") + QLatin1String(name), QString::fromUtf8(english));
}
} // namespace

ccBlinkerText::ccBlinkerText(QWidget* parent) : QWidget(parent) {
    resize(kBlinkerWidth, kBlinkerHeight);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setFocusPolicy(Qt::NoFocus);
    // A child of the control, so it is deleted with it; it stays stopped until
    // SetBlinkStatus(true).
    mTimer = new QTimer(this);
    mTimer->setInterval(kBlinkMs);
    mTimer->setSingleShot(false);
    connect(mTimer, &QTimer::timeout, this, &ccBlinkerText::tmrBlink_Action);
}

ccBlinkerText::~ccBlinkerText() = default;

QString ccBlinkerText::Caution() {
    return rangeText("Caution", "Caution");
}
QString ccBlinkerText::Warning() {
    return rangeText("Warning", "Warning");
}
QString ccBlinkerText::Alarm() {
    return rangeText("Alarm", "Alarm");
}
QString ccBlinkerText::ThirtyTwoKM() {
    return rangeText("ThirtyTwoKM", "32 km");
}
QString ccBlinkerText::SixteenKM() {
    return rangeText("SixteenKM", "16 km");
}
QString ccBlinkerText::EightKM() {
    return rangeText("EightKM", "8 km");
}
QString ccBlinkerText::Twenty_Mile() {
    return rangeText("Twenty_Mile", "20 mi");
}
QString ccBlinkerText::Ten_Mile() {
    return rangeText("Ten_Mile", "10 mi");
}
QString ccBlinkerText::Five_Mile() {
    return rangeText("Five_Mile", "5 mi");
}

// The references point at file constants, so callers may keep them.
const QColor& ccBlinkerText::RangeColour(qint64 type) {
    switch (type) {
    case 1:
        return kBlinkerCautionColour;
    case 2:
        return kBlinkerWarningColour;
    case 3:
        return kBlinkerAlarmColour;
    default:
        return kBlinkerWhite;
    }
}

QFont ccBlinkerText::PictureFont() const {
    QFont font = QApplication::font();
    // Counted in pixels, as the baseline and the gaps are.
    font.setPixelSize(kFontPixels);
    font.setBold(true);
    return font;
}

void ccBlinkerText::setIType(qint64 type) {
    miType = type;
    mRegular = QImage();
    mBlink = QImage();
}

bool ccBlinkerText::HasSettings() const {
    return moMain && moMain->GetSysSettings();
}

const QImage& ccBlinkerText::ShownPicture() const {
    // Both flags count: stopping leaves the bit true, and mIsBlinking alone then brings back the
    // regular look.
    return (mIsBlinking && mBlinkBit) ? mBlink : mRegular;
}

void ccBlinkerText::paintEvent(QPaintEvent*) {
    EventGuard::run([this] {
        // The ratio test catches a move to a screen of another scale, for which the old pictures
        // have the wrong resolution.
        if (mRegular.isNull() || mBlink.isNull() || mRegular.devicePixelRatio() != devicePixelRatioF())
            CreatePictures();
        const QImage& picture = ShownPicture();
        if (picture.isNull())
            return;
        QPainter g(this);
        g.drawImage(QPoint(0, 0), picture);
    });
}

void ccBlinkerText::CreatePictures() {
    CreateRegularText();
    CreateBlinkText();
}

void ccBlinkerText::CreateRegularText() {
    // With the flag true the name takes the range colour, and the second colour here goes unused.
    mRegular = MakePicture({kBlinkerWhite, RangeColour(miType), kGrey, true});
    update();
}

void ccBlinkerText::CreateBlinkText() {
    mBlink = MakePicture({kBlinkerRed, kBlack, kBlack, false});
    update();
}

QImage ccBlinkerText::MakePicture(const Look& look) const {
    const int w = width();
    const int h = height();
    // One pixel per device pixel, so the text is as sharp as the screen; the painter counts in
    // the control's own pixels.
    const qreal ratio = devicePixelRatioF();
    // Rounded up so no edge is cut: 130 x 20 at ratio 1.25 gives 163 x 25. The minimum of 1 keeps
    // the image from being null, which a QPainter could not open.
    QImage picture(int(std::ceil(qMax(w, 1) * ratio)), int(std::ceil(qMax(h, 1) * ratio)),
                   QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(look.background);

    QString name;
    switch (miType) {
    case 1:
        name = Caution();
        break;
    case 2:
        name = Warning();
        break;
    case 3:
        name = Alarm();
        break;
    default:
        break;
    }

    QPainter g(&picture);
    g.setRenderHint(QPainter::TextAntialiasing);
    const QFont font = PictureFont();
    g.setFont(font);
    // Three quarters of the height plus 2: a height of 20 gives 10 + 5 + 2 = 17.
    const int baseline = int(h / 2.0 + h / 4.0 + 2.0);
    // An unset type sets no colour of its own: the name stays in the background's white.
    g.setPen(look.nameInRangeColour ? RangeColour(miType) : look.name);
    g.drawText(QPoint(kNameLeft, baseline), name);

    PXR_Debug::Assert(miType != 0, QStringLiteral("Type Not Set"));
    // Without a host the name stands in for the distance, drawn again at the right.
    const QString right = HasSettings() ? sDistanceLabel : name;
    g.setPen(look.distance);
    // Measured in the font the painter uses, so the text ends at the gap. A width of 35.6 in a
    // control 130 wide gives x = 130 - int(39.6) = 91.
    const double textWidth = TextMeasurer::instance().width(font, right);
    g.drawText(QPoint(w - int(textWidth + kDistanceRightGap), baseline), right);
    return picture;
}

void ccBlinkerText::SetBlinkStatus(bool blink) {
    // A repeated call must not restart the timer or the phase, or frequent calls could hold off
    // the tick.
    if (blink == mIsBlinking)
        return;
    if (blink)
        mTimer->start();
    else
        mTimer->stop();
    mIsBlinking = blink;
    // Blinking opens with the red look at once, not after the first 2000 ms.
    mBlinkBit = true;
    update();
}

// Red and regular each last one interval, so a full cycle takes 4 seconds.
void ccBlinkerText::tmrBlink_Action() {
    mBlinkBit = !mBlinkBit;
    update();
}

void ccBlinkerText::SetDistanceLabels() {
    PXR_Debug::Assert(miType != 0, QStringLiteral("Type Not Set"));
    if (!moMain)
        return;
    const cSystemSettings* settings = moMain->GetSysSettings();
    if (!settings)
        return;
    const bool kilometers = settings->bKilometers;
    // The empty test lets the first call through when the unit is miles, since mKilometers already
    // starts false.
    if (kilometers == mKilometers && !sDistanceLabel.isEmpty())
        return;
    switch (miType) {
    case 1:
        sDistanceLabel = kilometers ? ThirtyTwoKM() : Twenty_Mile();
        break;
    case 2:
        sDistanceLabel = kilometers ? SixteenKM() : Ten_Mile();
        break;
    case 3:
        sDistanceLabel = kilometers ? EightKM() : Five_Mile();
        break;
    default:
        break;
    }
    // The old distance is drawn into both pictures, so neither can be kept.
    mRegular = QImage();
    mBlink = QImage();
    mKilometers = kilometers;
    update();
}
