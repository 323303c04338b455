/*
 * Turns the container's alert state and times left into the indicator's texts and flags, and
 * handles the click that silences a repeating sound. Each DisplaySystemMode call reads the system
 * mode, enters a display state, writes time, next mode and time of change through the property
 * setters, then passes two texts to the mail engine. A setter that sees a real change calls
 * CreateImage, so one request can compose the picture several times. The state must be entered
 * before the time of change is written, because EnterState can put the placeholder back. The
 * container pointer is borrowed and may be null.
 */
#include "ui/main/cvsMode.h"

#include "app/controls/EventGuard.h"
#include "mail/clsMail.h"
#include "monitor/cSystemSettings.h"
#include "monitor/clsModeController.h"
#include "monitor/clsModeControllerCaution.h"
#include "monitor/clsModeControllerWarning.h"
#include "monitor/itrMain.h"
#include "platform/Clock.h"
#include "strings/mStrings.h"

#include <QLocale>
#include <QMouseEvent>

#include <cmath>

namespace {
// The sound setting under which a mode's sound repeats until silenced, and the repeat
// timer's mode while it does.
constexpr qint64 kRepeatedSound = 2;
constexpr int kRepeatTimerRunning = 2;
// Two times left closer than this belong to modes that end together.
constexpr double kSameEndTolerance = 0.01;
// Stands as the time of change from Reset until SetEndTimeText writes a real one.
const QString kNoEndYet = QStringLiteral("...");

// A null and an empty string compare equal here, so clearing a text that is already empty composes
// nothing.
bool differs(const QString& shown, const QString& value) {
    return QString::compare(shown, value, Qt::CaseInsensitive) != 0;
}

// Whole minutes, counting a started minute: 60.5 s is 1, 61 s to 120.5 s are 2.
QString minutesText(double seconds) {
    return QString::number(std::floor((seconds - 1.0) / 60.0) + 1.0, 'f', 0);
}

// Rounded to whole seconds, at least two digits: 5 shows "05", 59.6 shows "60".
QString twoDigitText(double seconds) {
    // Rounding comes before the sign test, so -0.4 becomes zero and shows "00" without a minus,
    // while -3 shows "-03".
    const double rounded = std::round(seconds);
    const QString digits = QString::number(std::fabs(rounded), 'f', 0).rightJustified(2, QLatin1Char('0'));
    return rounded < 0 ? QLatin1Char('-') + digits : digits;
}

// The locale's long time format names the zone ("t"); the frame is 150 pixels wide and the
// time of day is all it needs.
QString zonelessLongTimeFormat() {
    // Turns "HH:mm:ss t" into "HH:mm:ss". A "t" between single quotes is literal text and stays; a
    // doubled quote flips the flag twice and so leaves it unchanged.
    const QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    QString kept;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('t'))
            continue;
        kept.append(c);
    }
    // Dropping the zone letter leaves its separating blank behind; simplified() removes it at the
    // ends and reduces a run of blanks inside to one.
    return kept.simplified();
}
} // namespace

// The order matters. The fill colour is painted into the pre-built pictures, so it is set before
// MakePictures, and mReady must be true before Reset, whose change from an empty text to "..."
// then composes the first picture. That composition runs during construction, so it uses this
// class's own DrawModeButtonText even when a derived class overrides it.
cvsMode::cvsMode(QWidget* parent) : BufferedCanvas(parent) {
    setMouseTracking(true);
    // The container hands over oMain and pushes its first displays before Qt first shows
    // (and so opens) the control: the indicator is ready from construction.
    mbDrawRectangle = true;
    mFillColor = QColor(51, 51, 51);
    mBorderColor = QColor(0, 0, 0);
    MakePictures();
    mReady = true;
    Reset();
}

cvsMode::~cvsMode() = default;

// ---- properties ----

void cvsMode::setOMain(itrMain* main) {
    // Composed without a comparison because the container's presence itself changes the picture:
    // only with one is the ground behind the rounded body filled white.
    moMain = main;
    CreateImage();
}

void cvsMode::setICurrentMode(qint64 value) {
    if (miCurrentMode == value)
        return;
    miCurrentMode = value;
    CreateImage();
}

void cvsMode::setSTime(const QString& value) {
    if (!differs(msTime, value))
        return;
    msTime = value;
    CreateImage();
}

void cvsMode::setBMinutes(bool value) {
    if (mbMinutes == value)
        return;
    mbMinutes = value;
    CreateImage();
}

void cvsMode::setSNextMode(const QString& value) {
    if (!differs(msNextMode, value))
        return;
    msNextMode = value;
    CreateImage();
}

void cvsMode::setSNextModeChangeTime(const QString& value) {
    if (!differs(msNextModeChangeTime, value))
        return;
    msNextModeChangeTime = value;
    CreateImage();
}

void cvsMode::setSMessage(const QString& value) {
    if (!differs(msMessage, value))
        return;
    msMessage = value;
    CreateImage();
}

void cvsMode::setBShowSilence(bool value) {
    if (mbShowSilence == value)
        return;
    mbShowSilence = value;
    CreateImage();
}

// ---- display request ----

void cvsMode::DisplaySystemMode(double cautionLeft, double warningLeft, double alarmLeft, double sensorLeft) {
    // The modes 1, 2, 3 and -1 are alarm, warning, caution and failure; every other value counts
    // as no lightning. The next mode is the first milder one that outlasts the current one. With
    // 300 s of alarm, 300.005 s of warning and 900 s of caution, the warning ends with the alarm
    // (0.005 is within the tolerance), so caution follows.
    if (moMain == nullptr)
        return;
    switch (moMain->GetSystemMode()) {
    case 1:
        SetAlarm();
        SetTimeText(alarmLeft);
        if (warningLeft - alarmLeft > kSameEndTolerance)
            setSNextMode(mStrings::Warning_Mode());
        else if (cautionLeft - alarmLeft > kSameEndTolerance)
            setSNextMode(mStrings::Caution_Mode());
        else
            setSNextMode(mStrings::No_Lightning_Detected());
        // Comes after SetAlarm, since entering the state may have reset the time of change to
        // "...".
        SetEndTimeText(moMain->GetAlarmController());
        break;
    case 2:
        SetWarning();
        SetTimeText(warningLeft);
        if (cautionLeft - warningLeft > kSameEndTolerance)
            setSNextMode(mStrings::Caution_Mode());
        else
            setSNextMode(mStrings::No_Lightning_Detected());
        SetEndTimeText(moMain->GetWarningController());
        break;
    case 3:
        SetCaution();
        SetTimeText(cautionLeft);
        setSNextMode(mStrings::No_Lightning_Detected());
        SetEndTimeText(moMain->GetCautionController());
        break;
    case -1:
        // No time or next mode is written here: the failure message takes the place of those lines
        // in the picture.
        SetFailure();
        break;
    default:
        setSNextMode(mStrings::No_Lightning_Detected());
        if (DataInsufficient())
            SetNoLightningGray(sensorLeft);
        else
            SetNoLightning();
        break;
    }
    // Runs after the switch, for every mode, so that the mail engine receives the texts as they
    // now stand in the properties.
    WriteMailTexts();
}

// Exactly 60 s still shows as "60" seconds; 60.5 s shows as "1" minute and 61 s as "2". NaN equals
// nothing, not even itself, so the comparison with the error value cannot catch it and the finite
// test is needed as well.
void cvsMode::SetTimeText(double secondsLeft) {
    // A time that is no number at all is as unusable as the error value.
    if (secondsLeft == kErrorTime || !std::isfinite(secondsLeft)) {
        setSTime(mStrings::error());
        setBMinutes(false);
    } else if (secondsLeft > 60.0) {
        setSTime(minutesText(secondsLeft));
        setBMinutes(true);
    } else {
        setSTime(twoDigitText(secondsLeft));
        setBMinutes(false);
    }
}

void cvsMode::SetEndTimeText(const clsModeController* controller) {
    // No controller before the container's first start-up: the change time stays as shown.
    if (controller != nullptr)
        setSNextModeChangeTime(LongTimeText(controller->GetAlarmEnds()));
}

QString cvsMode::LongTimeText(double totalSeconds) {
    return QLocale::system().toString(TotalSeconds::toDateTime(totalSeconds).time(),
                                      zonelessLongTimeFormat());
}

// Needs a container: the one caller has already returned when there is none.
void cvsMode::WriteMailTexts() {
    clsMail* mail = moMain->MailEngine();
    if (mail == nullptr)
        return;
    mail->sNextModeChangeTime = msNextModeChangeTime;
    mail->sTimeLeftInMode =
        msTime + QLatin1Char(' ') + (mbMinutes ? mStrings::Minutes() : mStrings::Seconds());
}

bool cvsMode::DataInsufficient() const {
    return moMain != nullptr && moMain->IsDataIsInsufficient();
}

bool cvsMode::ModeSoundRepeating() const {
    return moMain != nullptr && moMain->GetTimerRepeatMode() == kRepeatTimerRunning;
}

// Both must hold: the mode's own setting asks for a repeated sound, and the repeat timer is
// running now.
bool cvsMode::RepeatsFor(qint64 activeSetting) const {
    return activeSetting == kRepeatedSound && ModeSoundRepeating();
}

// ---- display states ----

void cvsMode::EnterState(qint64 state, bool resetOnlyWithData) {
    // Staying in the same state changes nothing here, so a time of change already shown survives
    // the repeated display requests.
    if (miCurrentMode == state)
        return;
    if (!resetOnlyWithData || !DataInsufficient())
        Reset();
    setICurrentMode(state);
}

void cvsMode::SetAlarm() {
    EnterState(Alarm, true);
    const cSystemSettings* settings = moMain ? moMain->GetSysSettings() : nullptr;
    // Worked out again on every request, not only on entering the state, so the prompt follows the
    // repeat timer. Without a container or settings there is no prompt.
    setBShowSilence(settings != nullptr && RepeatsFor(settings->iAlarmModeActive));
    setSMessage(QString());
}

void cvsMode::SetAlarmGray() {
    EnterState(AlarmGray, false);
    const cSystemSettings* settings = moMain ? moMain->GetSysSettings() : nullptr;
    setBShowSilence(settings != nullptr && RepeatsFor(settings->iAlarmModeActive));
    setSMessage(QString());
}

void cvsMode::SetCaution() {
    EnterState(Caution, true);
    const cSystemSettings* settings = moMain ? moMain->GetSysSettings() : nullptr;
    setBShowSilence(settings != nullptr && RepeatsFor(settings->iCautionModeActive));
    setSMessage(QString());
}

void cvsMode::SetCautionGray() {
    EnterState(CautionGray, false);
    const cSystemSettings* settings = moMain ? moMain->GetSysSettings() : nullptr;
    setBShowSilence(settings != nullptr && RepeatsFor(settings->iCautionModeActive));
    setSMessage(QString());
}

void cvsMode::SetFailure() {
    // The time of change is reset on entering failure even while the sensor data are insufficient.
    EnterState(Failure, false);
    const cSystemSettings* settings = moMain ? moMain->GetSysSettings() : nullptr;
    setBShowSilence(settings != nullptr && RepeatsFor(settings->iSystemFailureAlert));
    setSMessage(mStrings::Failure());
}

void cvsMode::SetNoLightning() {
    // While the data are insufficient the state stays as it is, and so does the time of
    // change.
    if (miCurrentMode != NoLightning && !DataInsufficient()) {
        Reset();
        setICurrentMode(NoLightning);
    }
    // No setting is consulted here: a running repeat timer alone brings up the prompt.
    setBShowSilence(ModeSoundRepeating());
    setSMessage(mStrings::No_Lightning_Detected_ALLCAPS());
}

// Shows either the waiting message or, once the sensor communication state is at least 1, a
// countdown to sufficient data: 90 s gives "2" with minutes, 45 s gives "45" with seconds. The
// countdown lines are drawn only while the message is empty, so it is cleared first.
void cvsMode::SetNoLightningGray(double sensorLeft) {
    EnterState(NoLightningGray, false);
    setBShowSilence(ModeSoundRepeating());
    if (moMain == nullptr || moMain->GetSensorCommunicationState() < 1) {
        setSMessage(mStrings::Awaiting_Sensor_Message());
        return;
    }
    setSMessage(QString());
    if (sensorLeft > 60.0) {
        setBMinutes(true);
        setSTime(minutesText(sensorLeft));
    } else {
        setBMinutes(false);
        setSTime(twoDigitText(sensorLeft));
    }
    setSNextMode(mStrings::No_Lightning_Detected());
}

void cvsMode::SetWarning() {
    EnterState(Warning, true);
    const cSystemSettings* settings = moMain ? moMain->GetSysSettings() : nullptr;
    setBShowSilence(settings != nullptr && RepeatsFor(settings->iWarningModeActive));
    setSMessage(QString());
}

void cvsMode::SetWarningGray() {
    EnterState(WarningGray, false);
    const cSystemSettings* settings = moMain ? moMain->GetSysSettings() : nullptr;
    setBShowSilence(settings != nullptr && RepeatsFor(settings->iWarningModeActive));
    setSMessage(QString());
}

// Leaves the time left, the next mode and the silence prompt alone; callers that need them changed
// set them afterwards.
void cvsMode::Reset() {
    setSNextModeChangeTime(kNoEndYet);
    setSMessage(QString());
}

// ---- silencing ----

bool cvsMode::IsWithinButton(int x, int y) const {
    // The right bound follows the control's width. In a control 170 pixels wide, x from 10 to 160
    // and y from 10 to 76 count as the button.
    return x >= kButtonOffset && x <= width() - kButtonOffset && y >= kButtonOffset &&
           y <= kButtonHeight + kButtonOffset;
}

void cvsMode::mousePressEvent(QMouseEvent* e) {
    const QPoint at = e->position().toPoint();
    // The signal goes out first, so a listener that changes the prompt also decides whether this
    // press is taken.
    EventGuard::run([this, at] { emit MouseDown(at.x(), at.y()); });
    mPressTaken = mbShowSilence && IsWithinButton(at.x(), at.y());
    if (mPressTaken)
        e->accept();
    else
        e->ignore();
}

void cvsMode::mouseMoveEvent(QMouseEvent* e) {
    // Reached without a pressed button because the constructor turned mouse tracking on. The event
    // is ignored afterwards so that it also travels on to the parent.
    if (mbShowSilence) {
        const QPoint at = e->position().toPoint();
        if (IsWithinButton(at.x(), at.y()))
            setCursor(Qt::PointingHandCursor);
        else
            unsetCursor();
    }
    e->ignore();
}

void cvsMode::mouseReleaseEvent(QMouseEvent* e) {
    // Qt delivers the release to the pressed widget even when it declined the press.
    if (!mPressTaken) {
        e->ignore();
        return;
    }
    // Cleared before silencing, so one press silences at most once. Letting go outside the button
    // cancels the click, but the release is still accepted because the press was.
    mPressTaken = false;
    const QPoint at = e->position().toPoint();
    if (IsWithinButton(at.x(), at.y()))
        EventGuard::run([this] { SilenceAlarm(); });
    e->accept();
}

void cvsMode::leaveEvent(QEvent* e) {
    unsetCursor();
    BufferedCanvas::leaveEvent(e);
}

// Hides the prompt at once and then stops the repetition in the container. The next display
// request works the prompt out again from the repeat timer. The cursor is restored here because
// mouse moves leave it alone once the prompt is gone.
void cvsMode::SilenceAlarm() {
    setBShowSilence(false);
    if (moMain != nullptr)
        moMain->ClearRepeat();
    unsetCursor();
}
