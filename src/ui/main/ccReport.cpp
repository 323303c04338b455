#include "ui/main/ccReport.h"

#include "ui/main/PanelText.h"
#include "ui/main/ccBlinkerText.h"

#include "app/controls/EventGuard.h"
#include "app/controls/FlowLabel.h"
#include "app/controls/PopupMenuPXR.h"
#include "app/controls/SimpleButton.h"
#include "platform/DataPaths.h"
#include "strings/Localized.h"
#include "strings/mStrings.h"

#include <QDir>
#include <QEvent>
#include <QPainter>
#include <QTimer>

namespace {
constexpr int kReportWidth = 710;
constexpr int kReportHeight = 205;
constexpr int kRecountMs = 10000;
// The Range column: the range labels, and the All Ranges caption under them.
constexpr int kRangeColumnWidth = 130;

const QColor kReportCautionColour(0xCC, 0x99, 0x00);
const QColor kReportWarningColour(0xFF, 0x66, 0x00);
const QColor kReportAlarmColour(0xFF, 0x00, 0x00);
const QColor kEtchShadow(0xBB, 0xBB, 0xBB);

// A separator drawn as an etched line: white, with a grey top and left edge.
class EtchedLine final : public QWidget {
public:
    EtchedLine(const QRect& place, QWidget* parent) : QWidget(parent) {
        setGeometry(place);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter g(this);
        const int w = width();
        const int h = height();
        g.fillRect(0, 0, w, h, Qt::white);
        g.setPen(kEtchShadow);
        g.drawLine(0, 0, w - 1, 0);
        g.drawLine(0, 0, 0, h - 1);
        g.setPen(Qt::white);
        g.drawLine(0, h - 1, w - 1, h - 1);
        g.drawLine(w - 1, 0, w - 1, h - 1);
    }
};

QImage loadPicture(const char* fileName) {
    return QImage(QDir(DataPaths::resourcesFolder()).filePath(QString::fromLatin1(fileName)));
}
} // namespace

ccReport::ccReport(QWidget* parent) : QWidget(parent) {
    resize(kReportWidth, kReportHeight);
    // The host's background shows through: the panel paints nothing of its own.
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
    CreateControls();
}

ccReport::~ccReport() = default;

QString ccReport::NoValue() {
    return QString(QChar(0x2014));
}

QString ccReport::Reset_Failed() {
    return Localized(QStringLiteral("ccReport.Reset_Failed"),
                     QStringLiteral("The historical data could not be reset."));
}

const QImage& ccReport::resetHistoricalOn() {
    static const QImage picture = loadPicture("resetHistoricalOn.png");
    return picture;
}

const QImage& ccReport::resetHistoricalOff() {
    static const QImage picture = loadPicture("resetHistoricalOff.png");
    return picture;
}

FlowLabel* ccReport::AddLabel(const QString& text, const QRect& place, int pixelSize, bool bold, bool centred,
                              bool multiLine, const QColor& colour) {
    auto* label = new FlowLabel(text, this);
    const Qt::Alignment horizontal = centred ? Qt::AlignHCenter : Qt::AlignLeft;
    StylePanelText(label, pixelSize, bold, colour,
                   horizontal | (multiLine ? Qt::AlignTop : Qt::AlignVCenter));
    // The grid's bounds were laid out for sizes counted in pixels: a 13 taller than 13 pixels
    // would no longer fit its 20-pixel row.
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    label->setWordWrap(multiLine);
    label->setGeometry(place);
    label->AutoWidth = false;
    label->MinWidth = 0;
    label->MaxWidth = 0;
    // Each label registers with the grow-right layout as it opens.
    mLabels.append(label);
    mLabelPlaces.append(place);
    return label;
}

void ccReport::CreateControls() {
    tmr = new QTimer(this);
    tmr->setInterval(kRecountMs);
    tmr->setSingleShot(false);
    connect(tmr, &QTimer::timeout, this, &ccReport::tmr_Action);

    pmRange = new PopupMenuPXR(this);
    pmRange->setGeometry(345, 63, 83, 16);
    QFont popupFont = pmRange->font();
    popupFont.setPixelSize(10);
    pmRange->setFont(popupFont);

    new EtchedLine(QRect(10, 36, 690, 2), this);
    new EtchedLine(QRect(10, 83, 690, 2), this);
    new EtchedLine(QRect(10, 158, 690, 2), this);

    cSimpleButton1 = new SimpleButton(this);
    cSimpleButton1->setGeometry(531, 9, 165, 19);
    cSimpleButton1->setAttribute(Qt::WA_TranslucentBackground);
    cSimpleButton1->pImageOn = resetHistoricalOn();
    cSimpleButton1->pImageOff = resetHistoricalOff();
    connect(cSimpleButton1, &SimpleButton::Action, this, &ccReport::cSimpleButton1_Action);

    AddLabel(mStrings::Close_Near_and_Distant(), {142, 165, 211, 20}, 13, false, false, false);
    // As wide as the range labels above it: in Debian's default sans serif the bold caption
    // needs more than the 75 pixels the design gave it.
    AddLabel(mStrings::All_Ranges(), {8, 165, kRangeColumnWidth, 20}, 13, true, false, false);
    AddLabel(mStrings::Close(), {142, 132, 211, 20}, 13, false, false, false);
    AddLabel(mStrings::Close_and_Near(), {142, 112, 211, 20}, 13, false, false, false);
    AddLabel(mStrings::Close_Near_and_Distant(), {142, 91, 211, 20}, 13, false, false, false);
    AddLabel(mStrings::Description(), {145, 59, 150, 20}, 11, true, false, false);
    AddLabel(mStrings::Range(), {8, 59, 60, 20}, 11, true, false, false);
    AddLabel(mStrings::Mode_Change_Timer(), {610, 42, 85, 38}, 11, true, true, true);
    AddLabel(mStrings::Time_in_Mode_Today(), {526, 42, 76, 38}, 11, true, true, true);
    AddLabel(mStrings::Last_Flash_Occurred(), {431, 41, 86, 38}, 11, true, true, true);
    AddLabel(mStrings::Flashes_Past_30_Minutes(), {339, 41, 92, 15}, 11, true, true, true);
    stHistoricalSince = AddLabel(QString(), {159, 9, 325, 20}, 11, true, false, false);
    AddLabel(mStrings::Historical_Data_Since(), {25, 9, 132, 20}, 11, false, false, false);

    ccCautionBlinker = new ccBlinkerText(this);
    ccCautionBlinker->setGeometry(8, 90, kRangeColumnWidth, 20);
    ccWarningBlinker = new ccBlinkerText(this);
    ccWarningBlinker->setGeometry(8, 111, kRangeColumnWidth, 20);
    ccAlarmBlinker = new ccBlinkerText(this);
    ccAlarmBlinker->setGeometry(8, 132, kRangeColumnWidth, 20);

    const QString dash = NoValue();
    stXMinFlashCaution =
        AddLabel(QStringLiteral("0"), {365, 91, 44, 20}, 13, true, true, false, kReportCautionColour);
    stXMinFlashAll = AddLabel(dash, {365, 165, 44, 20}, 13, true, true, false);
    stXMinFlashWarning =
        AddLabel(QStringLiteral("0"), {365, 112, 44, 20}, 13, true, true, false, kReportWarningColour);
    stXMinFlashAlarm = AddLabel(QStringLiteral("0"), {365, 132, 44, 20}, 13, true, true, false, kReportAlarmColour);
    stLastAlarmAll = AddLabel(dash, {424, 165, 93, 20}, 13, false, true, false);
    stLastCautionFlash = AddLabel(dash, {415, 91, 110, 20}, 13, false, true, false);
    stLastWarningFlash = AddLabel(dash, {415, 112, 110, 20}, 13, false, true, false);
    stLastAlarmFlash = AddLabel(dash, {415, 132, 110, 20}, 13, false, true, false);
    stTotalTimeInMode = AddLabel(dash, {528, 165, 73, 20}, 13, false, true, false);
    stTimeInAlarm = AddLabel(dash, {524, 132, 80, 20}, 13, false, true, false);
    stTimeInWarning = AddLabel(dash, {524, 112, 80, 20}, 13, false, true, false);
    stTimeInCaution = AddLabel(dash, {524, 91, 80, 20}, 13, false, true, false);
    stModeChangeTmrCaution = AddLabel(dash, {597, 91, 110, 20}, 13, false, true, false);
    stModeChangeTmrWarning = AddLabel(dash, {597, 112, 110, 20}, 13, false, true, false);
    stModeChangeTmrAlarm = AddLabel(dash, {597, 132, 110, 20}, 13, false, true, false);
    stModeChangeTmrAll = AddLabel(dash, {616, 165, 73, 20}, 13, false, true, false);

    // The controls open before the panel does: the range labels get their types and the
    // popup its rows here, so the panel's own opening finds both ready.
    ccCautionBlinker->setIType(1);
    ccWarningBlinker->setIType(2);
    ccAlarmBlinker->setIType(3);
    pmRange_Open();
    connect(pmRange, &QComboBox::currentIndexChanged, this, &ccReport::pmRange_Change);

    tmr->start();
}

void ccReport::setOMain(itrMain* main) {
    moMain = main;
    ccAlarmBlinker->setOMain(main);
    ccWarningBlinker->setOMain(main);
    ccCautionBlinker->setOMain(main);
}

bool ccReport::event(QEvent* e) {
    // Opened when first shown, not when first polished: the main window polishes its panels
    // while it lays itself out, before its container has its settings, and the first counts
    // and history start would then wait for the first 10-second recount.
    if (e->type() == QEvent::Show && !mOpened) {
        mOpened = true;
        EventGuard::run([this] { Event_Open(); });
    }
    return QWidget::event(e);
}

void ccReport::Event_Open() {
    emit Open();
    SetDistanceLabels();
    UpdateCounts();
}

void ccReport::SetBackgroundColor(const QColor&) {
    ApplyLayouts();
}

void ccReport::SetDistanceLabels() {
    ccCautionBlinker->SetDistanceLabels();
    ccWarningBlinker->SetDistanceLabels();
    ccAlarmBlinker->SetDistanceLabels();
}

void ccReport::ApplyLayouts() {
    // Grow-right: a label that sizes itself keeps its left edge; grow-left holds no label.
    // Every label of this panel has a fixed width, so each stays where the table puts it
    // whatever the panel's width.
    for (int i = 0; i < mLabels.size(); ++i) {
        FlowLabel* label = mLabels[i];
        QRect place = mLabelPlaces[i];
        if (label->AutoWidth) {
            int w = label->GetOptimalWidth();
            if (label->MinWidth > 0)
                w = qMax(w, label->MinWidth);
            if (label->MaxWidth > 0)
                w = qMin(w, label->MaxWidth);
            place.setWidth(w);
        }
        if (label->geometry() != place)
            label->setGeometry(place);
    }
}

void ccReport::SetCellText(FlowLabel* cell, const QString& text) {
    if (cell->text().compare(text, Qt::CaseInsensitive) != 0)
        cell->setText(text);
}
