/*
 * Shows three short summaries (the alarm rule, the network state and the e-mail notifications),
 * each with an icon, a title and an edit button. The update methods are driven from outside: each
 * composes a sentence from settings, preferences, the data file or its arguments, and rewrites its
 * label only when the sentence differs from the last one kept. The buttons hand over to openers
 * held by MonitorWindows or to the App object, and do nothing when the target is not there.
 * Pictures come from a small cache shared by icons and buttons.
 */
#include "ui/main/ccSettings.h"
#include "ui/main/MonitorWindows.h"
#include "ui/main/PanelText.h"

#include "app/controls/BufferedCanvas.h"
#include "app/controls/SimpleButton.h"
#include "app/shell/App.h"
#include "core/RuntimeException.h"
#include "datafile/clsT_Setup.h"
#include "datafile/clsT_UserProfile.h"
#include "mail/clsMail.h"
#include "monitor/cSystemSettings.h"
#include "monitor/itrMain.h"
#include "platform/DataPaths.h"
#include "prefs/Preferences.h"
#include "strings/Localized.h"
#include "strings/mStrings.h"

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QPainter>

namespace {

constexpr int kWidth = 230;
constexpr int kHeight = 300;
// The three sections repeat every 95 pixels, with titles at 8, 103 and 198, so each divider lies 9
// pixels above the title that follows it.
const QRect kRectangle1(9, 94, 200, 2);
const QRect kRectangle2(9, 189, 200, 2);
const QColor kDividerShade(187, 187, 187);
const QColor kDividerLight(255, 255, 255);
constexpr int kTextPixels = 11;

QString text(const char* name, const char* english) {
    return Localized(QStringLiteral("ccSettings.") + QLatin1String(name), QString::fromUtf8(english));
}

// Each picture is read from the program's resources on first use and kept for the run; a
// missing file gives a null picture, which draws nothing.
QImage picture(const QString& name) {
    // A null picture is cached as well, so a file added later is not noticed until the next run.
    // The table has no lock, so calls must stay on one thread.
    static QHash<QString, QImage> loaded;
    auto found = loaded.find(name);
    if (found == loaded.end())
        found = loaded.insert(
            name, QImage(QDir(DataPaths::resourcesFolder()).filePath(name + QStringLiteral(".png"))));
    return *found;
}

// Replaces the first "%<n>" only: a value put in earlier must not be read as a placeholder
// by a later step, and later occurrences stay as the template has them.
void replaceFirst(QString& target, const QString& placeholder, const QString& value) {
    // With no such placeholder indexOf gives -1 and the target stays as it is, so a template may
    // leave a value out.
    const qsizetype at = target.indexOf(placeholder);
    if (at >= 0)
        target.replace(at, placeholder.size(), value);
}

// Writes the label only when the text differs, letter case aside, from the last one written.
void showWhenChanged(QLabel* label, QString& last, const QString& text) {
    // A change in letter case alone, such as "Never" to "never", is not written. The remembered
    // text moves on only together with the label, so the two stay in step.
    if (QString::compare(text, last, Qt::CaseInsensitive) == 0)
        return;
    label->setText(text);
    last = text;
}

void drawDivider(QPainter& g, const QRect& place, const QColor& fill) {
    g.fillRect(place, fill);
    // One-pixel sunken edge: shade on the top and left, light on the bottom and right.
    g.fillRect(QRect(place.left(), place.top(), place.width(), 1), kDividerShade);
    // right() and bottom() of a QRect are the last pixels inside it, so all four strips stay
    // within the place. The light strips start one pixel in, which leaves the top right and bottom
    // left corners to the shade.
    g.fillRect(QRect(place.left(), place.top(), 1, place.height()), kDividerShade);
    g.fillRect(QRect(place.left() + 1, place.bottom(), place.width() - 1, 1), kDividerLight);
    g.fillRect(QRect(place.right(), place.top() + 1, 1, place.height() - 1), kDividerLight);
}

BufferedCanvas* makeIcon(QWidget* parent, const QString& pictureName, const QPoint& at) {
    auto* canvas = new BufferedCanvas(parent);
    canvas->setAttribute(Qt::WA_TranslucentBackground);
    canvas->setFocusPolicy(Qt::NoFocus);
    // The name is captured by value because painting happens long after this function has
    // returned. The canvas is also the connection's context, so the connection ends with it. The
    // picture is drawn unscaled from the corner, and whatever exceeds 16 by 17 is cut off.
    QObject::connect(canvas, &BufferedCanvas::Paint, canvas, [pictureName](QPainter& g) {
        const QImage image = picture(pictureName);
        if (!image.isNull())
            g.drawImage(0, 0, image);
    });
    canvas->setGeometry(QRect(at, QSize(16, 17)));
    return canvas;
}

SimpleButton* makeEditButton(QWidget* parent, const QPoint& at) {
    auto* button = new SimpleButton(parent);
    // The pictures are fetched while the button is being made, not at paint time as for the icons,
    // so the resources folder must be known before the panel is constructed.
    button->pImageOff = picture(QStringLiteral("editOff"));
    button->pImageOn = picture(QStringLiteral("editOn"));
    button->setAttribute(Qt::WA_TranslucentBackground);
    button->setGeometry(QRect(at, QSize(49, 19)));
    return button;
}

QLabel* makeLabel(QWidget* parent, const QString& caption, const QRect& place, bool bold) {
    auto* label = new QLabel(parent);
    // Stored text (a translation, a setting) is never read as markup.
    StylePanelText(label, 11, bold, Qt::black, Qt::AlignLeft | Qt::AlignTop);
    // The panel's boxes were laid out for 11 points on a 72-dot-per-inch scale, that is 11
    // pixels; at 11 points of a 96-dot screen the rule's sentence would lose its last line.
    QFont font = label->font();
    // Works on a copy of the font, so it has to go back through setFont. It must follow
    // StylePanelText, because setPixelSize replaces the size the font had.
    font.setPixelSize(kTextPixels);
    label->setFont(font);
    label->setWordWrap(true);
    label->setText(caption);
    label->setGeometry(place);
    return label;
}

// Restores the pointer however the dialog's opening ends.
class WaitPointer {
public:
    // Qt keeps override pointers on a stack, so each set needs exactly one restore. A copy of this
    // object would restore twice, hence the deleted copy operations.
    WaitPointer() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitPointer() { QGuiApplication::restoreOverrideCursor(); }
    WaitPointer(const WaitPointer&) = delete;
    WaitPointer& operator=(const WaitPointer&) = delete;
};

} // namespace

ccSettings::ccSettings(QWidget* parent) : QWidget(parent) {
    setFixedSize(kWidth, kHeight);
    setAttribute(Qt::WA_TranslucentBackground);

    Canvas1 = makeIcon(this, QStringLiteral("generalSettings"), QPoint(14, 10));
    Canvas2 = makeIcon(this, QStringLiteral("networkSettings"), QPoint(14, 105));
    Canvas3 = makeIcon(this, QStringLiteral("notifictionSettings"), QPoint(14, 200));

    csbSystemSettings = makeEditButton(this, QPoint(156, 8));
    connect(csbSystemSettings, &SimpleButton::Action, this, &ccSettings::csbSystemSettings_Action);
    csbNetworkSettings = makeEditButton(this, QPoint(156, 103));
    connect(csbNetworkSettings, &SimpleButton::Action, this, &ccSettings::csbNetworkSettings_Action);

    StaticText1 = makeLabel(this, System_Settings(), QRect(38, 8, 120, 27), true);
    StaticText2 = makeLabel(this, Network_Settings(), QRect(38, 103, 120, 27), true);
    StaticText3 = makeLabel(this, Notifications(), QRect(38, 198, 120, 27), true);
    // The three texts below are only starting values; UpdateAlarmSettingsText,
    // UpdateNotificationSettings and the two network updates replace them.
    stAlarmSettings = makeLabel(this, Alarm_Mode(), QRect(14, 34, 190, 55), false);
    stNetworkSettings = makeLabel(this, mStrings::Networking_is_disabled_i(), QRect(14, 129, 190, 48), false);
    stNotifications = makeLabel(this, mStrings::No_notifications_are_con(), QRect(14, 224, 190, 55), false);

    csbNotifications = makeEditButton(this, QPoint(156, 198));
    connect(csbNotifications, &SimpleButton::Action, this, &ccSettings::csbNotifications_Action);
}

ccSettings::~ccSettings() = default;

void ccSettings::paintEvent(QPaintEvent*) {
    QPainter g(this);
    drawDivider(g, kRectangle1, mRectangle1Fill);
    drawDivider(g, kRectangle2, mRectangle2Fill);
}

void ccSettings::csbSystemSettings_Action() {
    // Stays in force for the whole opener call and is undone at the end of the scope, also when
    // the opener throws.
    const WaitPointer wait;
    const auto& open = MonitorWindows::openers().systemSettings;
    if (open && moMain)
        open(*moMain);
}

void ccSettings::csbNetworkSettings_Action() {
    // Without an application object the click has no effect.
    if (App* app = App::instance())
        app->PreferencesShow();
}

void ccSettings::csbNotifications_Action() {
    // Modal: returns once the window has closed. Its OK refreshes this panel through the host.
    const auto& open = MonitorWindows::openers().notifications;
    // Needs both a registered opener and a host; with either one missing the click is ignored.
    if (open && moMain)
        open(*moMain);
}

void ccSettings::SetBackgroundColor(const QColor& colour) {
    mRectangle1Fill = colour;
    // This fill is used for the first divider alone, so only that strip is repainted.
    update(kRectangle1);
}

void ccSettings::UpdateAlarmSettingsText() {
    // Unlike the button handlers, this does not skip a missing host: both pointers go through
    // checked(), so call it only when the host and its settings exist.
    const cSystemSettings& settings =
        *checked(checked(moMain, "ccSettings.oMain")->GetSysSettings(), "ccSettings.oMain.GetSysSettings");
    // Noun and verb change together: a threshold of 1 gives "flash is", 2 gives "flashes are". A
    // threshold of 0 would also take the singular.
    const QString flashText = settings.iAlarmModeThreshold > 1 ? flashes_are() : flash_is();
    QString rangeText;
    switch (settings.iAlarmRangeSetting) {
    case 0:
        rangeText = Alarm_Range();
        break;
    case 1:
        rangeText = Alarm_and_Warning_Ranges();
        break;
    case 2:
        rangeText = Alarm_Warning_and_Caution_Ranges();
        break;
    default:
        break; // shown with no range name, not reported
    }
    // Starts from a fresh template on each call, since filling it uses up the placeholders. In
    // English, threshold 3, timer 15 and range setting 1 give "Alarm Mode is active when 3
    // lightning flashes are detected in the past 15 minutes in Alarm and Warning Ranges."
    QString sentence = Alarm_Mode();
    replaceFirst(sentence, QStringLiteral("%1"), QString::number(settings.iAlarmModeThreshold));
    replaceFirst(sentence, QStringLiteral("%2"), flashText);
    replaceFirst(sentence, QStringLiteral("%3"), QString::number(settings.iModeChangeTimer));
    replaceFirst(sentence, QStringLiteral("%4"), rangeText);
    showWhenChanged(stAlarmSettings, sLastAlarmSettingsText, sentence);
}

bool ccSettings::IsMailServerSetup(const gDataFile::clsT_Setup::ServerSettings& setup) const {
    // The engine is tested only for presence; the server check itself is static and looks at the
    // record passed in. No host or no engine counts as not set up.
    const clsMail* engine = moMain ? moMain->MailEngine() : nullptr;
    return engine && clsMail::IsServerSetup(setup);
}

void ccSettings::UpdateNotificationSettings() {
    // A data file without its setup row reads as an empty record: e-mail off, no test mode.
    // Read once a second: once, and only the server settings; the password, which may be
    // megabytes, only as stored or not.
    const auto setup = gDataFile::clsT_Setup::GetServerSettings();
    // All three conditions must hold. The two flags are tested first, so the server check runs
    // only for enabled e-mail outside test mode.
    const bool active = setup.enabled && !setup.testMode && IsMailServerSetup(setup);
    // The user profiles are consulted only when e-mail is active. Otherwise test mode decides the
    // wording first, even with e-mail switched off; what remains, including enabled e-mail without
    // a usable server, shows as turned off.
    QString state;
    if (active)
        state = gDataFile::clsT_UserProfile::HaveAValidUseSetup() ? mStrings::Configured_for_Notifications()
                                                                  : mStrings::Not_Yet_Configured();
    else
        state = setup.testMode ? mStrings::Disabled_For_Test() : NotificationsTurnedOff();
    showWhenChanged(stNotifications, sLastRecipientMessage, state);
}

void ccSettings::UpdateNetworkSettings(const QString& lastCommunication) {
    QString note = NetworkNetworkSettings();
    // The time is inserted just as the caller formatted it; an empty string means nothing has been
    // received and puts the word from Never() in its place.
    replaceFirst(note, QStringLiteral("%1"), lastCommunication.isEmpty() ? Never() : lastCommunication);
    showWhenChanged(stNetworkSettings, sLastNetworkSettingsText, note);
}

void ccSettings::UpdateSerialNetworkSettings(qint64 clients) {
    QString note;
    // Read again on every call, so a changed preference shows at the next update. With no stored
    // value networking counts as allowed. When it is off, the client count is not used.
    if (Preferences::BooleanValue(QStringLiteral("AllowOthersToMonitor"), true)) {
        note = NetworkSerialSettings();
        replaceFirst(note, QStringLiteral("%1"), QString::number(clients));
    } else {
        note = NetworkDisabled();
    }
    showWhenChanged(stNetworkSettings, sLastSerialText, note);
}

// ---- texts ----

QString ccSettings::Alarm_and_Warning_Ranges() {
    return text("Alarm_and_Warning_Ranges", "Alarm and Warning Ranges");
}
QString ccSettings::Alarm_Mode() {
    // A translation may put the placeholders in another order, because they are filled by number:
    // %1 threshold, %2 noun with verb, %3 minutes, %4 ranges. One that is left out drops its value
    // silently.
    return text("Alarm_Mode",
                "Alarm Mode is active when %1 lightning %2 detected in the past %3 minutes in %4.");
}
QString ccSettings::Alarm_Range() {
    return text("Alarm_Range", "Alarm Range");
}
QString ccSettings::Alarm_Warning_and_Caution_Ranges() {
    return text("Alarm_Warning_and_Caution_Ranges", "Alarm, Warning and Caution Ranges");
}
QString ccSettings::AskForPassword() {
    return text("AskForPassword", "Please input the administrative password.");
}
QString ccSettings::Clients() {
    return text("Clients", "Clients");
}
QString ccSettings::ConnectionInfo() {
    return text("ConnectionInfo", "Connection Info:");
}
QString ccSettings::flashes_are() {
    // Noun and verb form one text so that a translation can inflect them together; it has to fit
    // the %2 of Alarm_Mode().
    return text("flashes_are", "flashes are");
}
QString ccSettings::flash_is() {
    return text("flash_is", "flash is");
}
QString ccSettings::NetworkDisabled() {
    return text("NetworkDisabled", "Fulgara Simulator network is disabled.");
}
QString ccSettings::NetworkNetworkSettings() {
    // %1 receives either a time or the text of Never(), so a translation has to read well with
    // both.
    return text("NetworkNetworkSettings", "Last communication received at %1");
}
QString ccSettings::NetworkRefresh() {
    return text("NetworkRefresh", "Network refresh initiated.");
}
QString ccSettings::NetworkReset() {
    return text("NetworkReset", "Network reset initiated.");
}
QString ccSettings::NetworkSerialSettings() {
    // %1 is the client count. The same sentence serves every number, 0 and 1 included.
    return text("NetworkSerialSettings",
                "Networking enabled.  There are %1 clients monitoring this location.");
}
QString ccSettings::Network_Settings() {
    return text("Network_Settings", "Network Settings");
}
QString ccSettings::Never() {
    return text("Never", "Never");
}
QString ccSettings::NoClientConnections() {
    return text("NoClientConnections", "No Client Connections");
}
QString ccSettings::NoNotifications() {
    return text("NoNotifications", "No Email notifications are configured.");
}
QString ccSettings::NotificationMSG() {
    return text("NotificationMSG", "There are %1 recipients set up to receive Email.");
}
QString ccSettings::Notifications() {
    return text("Notifications", "Notifications");
}
QString ccSettings::NotificationsTurnedOff() {
    return text("NotificationsTurnedOff", "Email Notificatons Turned Off");
}
QString ccSettings::Refresh() {
    return text("Refresh", "Refresh");
}
QString ccSettings::Reset() {
    return text("Reset", "Reset");
}
QString ccSettings::System_Settings() {
    return text("System_Settings", "System Settings");
}
