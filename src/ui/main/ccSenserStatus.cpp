/*
 * Builds a fixed 170 by 190 panel with a title and three stacked status lamps, and supplies the
 * wording they show. The constructor hands each lamp its caption and its three state texts as
 * plain fields; it sets no state, so the bottom lines stay empty until SetStatus is called on a
 * lamp from outside. The static text functions all go through one local helper that adds the class
 * prefix to the key.
 */
#include "ui/main/ccSenserStatus.h"
#include "ui/main/PanelText.h"

#include "strings/Localized.h"
#include "ui/main/ccSensorStatusIndicator.h"

#include <QLabel>

namespace {
QString text(const char* name, const QString& english) {
    return Localized(QStringLiteral("ccSenserStatus.") + QLatin1String(name), english);
}

// Built during static initialisation, so WAITING() must not be called from another file's static
// initialiser.
const QString kEllipsis(QChar(0x2026));
} // namespace

ccSenserStatus::ccSenserStatus(QWidget* parent) : ccBackdrop(parent) {
    setFixedSize(170, 190);
    setAttribute(Qt::WA_TranslucentBackground);

    StaticText1 = new QLabel(this);
    StaticText1->setText(Sensor_Status());
    StaticText1->setGeometry(0, 9, 170, 20);
    StylePanelText(StaticText1, 13, true, QColor(204, 204, 204));

    ccCommunications = new ccSensorStatusIndicator(this);
    ccSensorTest = new ccSensorStatusIndicator(this);
    ccBattery = new ccSensorStatusIndicator(this);

    ccBattery->pLabel = Sensor_Battery();
    ccBattery->pLabelFalse = FAIL();
    ccBattery->pLabelTrue = PASS();
    ccBattery->pLabelUnknown = kEllipsis;
    // The lamps are 44 high with tops at 40, 86 and 132, which leaves 2 pixels between them and
    // ends the last at 176 of 190.
    ccBattery->setGeometry(14, 132, 145, 44);

    ccSensorTest->pLabel = Sensor_Test();
    ccSensorTest->pLabelFalse = FAIL();
    ccSensorTest->pLabelTrue = PASS();
    ccSensorTest->pLabelUnknown = kEllipsis;
    ccSensorTest->setGeometry(14, 86, 145, 44);

    ccCommunications->pLabel = Communication();
    ccCommunications->pLabelFalse = INACTIVE();
    ccCommunications->pLabelTrue = ACTIVE();
    ccCommunications->pLabelUnknown = WAITING();
    ccCommunications->setGeometry(14, 40, 145, 44);
}

ccSenserStatus::~ccSenserStatus() = default;

void ccSenserStatus::Event_Open() {
    set_c_FillColor(QColor(51, 51, 51));
    set_c_BorderColor(QColor(0, 0, 0));
    ccBackdrop::Event_Open();
}

QString ccSenserStatus::ACTIVE() {
    return text("ACTIVE", QStringLiteral("ACTIVE"));
}
QString ccSenserStatus::Communication() {
    return text("Communication", QStringLiteral("Communication"));
}
QString ccSenserStatus::FAIL() {
    return text("FAIL", QStringLiteral("FAIL"));
}
QString ccSenserStatus::INACTIVE() {
    return text("INACTIVE", QStringLiteral("INACTIVE"));
}
QString ccSenserStatus::PASS() {
    return text("PASS", QStringLiteral("PASS"));
}
QString ccSenserStatus::Sensor_Battery() {
    return text("Sensor_Battery", QStringLiteral("Sensor Battery"));
}
QString ccSenserStatus::Sensor_Status() {
    return text("Sensor_Status", QStringLiteral("Sensor Status"));
}
QString ccSenserStatus::Sensor_Test() {
    return text("Sensor_Test", QStringLiteral("Sensor Test"));
}
QString ccSenserStatus::WAITING() {
    // The ellipsis belongs to the English text passed in; nothing is appended to what Localized
    // returns.
    return text("WAITING", QStringLiteral("WAITING") + kEllipsis);
}
