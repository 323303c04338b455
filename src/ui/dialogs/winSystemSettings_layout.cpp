/*
 * Builds the settings window in code: it places every control at fixed coordinates, connects their
 * signals to handlers and fills the popups with rows. CreateControls must run first, since
 * BindHandlers and OpenControls dereference the widgets it makes. BindHandlers must come before
 * OpenControls, because the polishing there raises Open and only a connected handler can then fill
 * its popup. Most rows given at creation are therefore placeholders that the Open handlers
 * replace, usually with rows that carry a tag. Those tags are what loading looks up and saving
 * writes, so changing one changes the meaning of settings already stored.
 */
#include "ui/dialogs/winSystemSettings.h"

#include "ui/dialogs/LocationNameValidator.h"
#include "ui/dialogs/winSystemSettings_texts.h"

#include "app/controls/EventGuard.h"
#include "app/controls/PopupMenuPXR.h"
#include "app/controls/ccOKCancel.h"
#include "app/controls/modGlobals_popup.h"
#include "core/modGlobals_time.h"
#include "platform/DataPaths.h"
#include "strings/mStrings.h"

#include <QColor>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>

namespace Text = winSystemSettingsText;

namespace {
constexpr int kPopupHeight = 20;
constexpr int kConnectionButtonHeight = 24;
constexpr int kUpTimePointSize = 11;
constexpr QSize kSetupIconSize(16, 16);

// The icon of the serial custom-output button, read once and kept for the run.
const QPixmap& picSetup() {
    // The static is built at the first call, which must come after the application object exists,
    // as a QPixmap needs one. An unreadable file gives a null pixmap, and the button then simply
    // has no icon.
    static const QPixmap picture(QDir(DataPaths::resourcesFolder()).filePath(QStringLiteral("picSetup.png")));
    return picture;
}

// Several-row texts keep their rows apart with a carriage return.
QStringList rowsOf(const QString& text) {
    // Empty parts are kept: a text with one carriage return gives two rows even if nothing follows
    // it, and a text without any gives one row.
    return text.split(QLatin1Char('\r'));
}

QStringList numberRows(std::initializer_list<int> numbers) {
    QStringList rows;
    for (const int n : numbers)
        rows.append(QString::number(n));
    return rows;
}

// Carries the corner radius from makeGroup to SetGroupFill, so that a group can be filled again
// later without its caller knowing the radius.
const char kRadiusProperty[] = "cornerRadius";

// The frame has no style of its own until SetGroupFill runs. Its object name must be unique in the
// window, because the style sheet selects the frame by that name.
QFrame* makeGroup(QWidget* parent, const char* name, const QRect& bounds, int radius) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    frame->setGeometry(bounds);
    frame->setProperty(kRadiusProperty, radius);
    return frame;
}

// An etched line: dark above and left, light below and right, white between.
QFrame* makeSeparator(QWidget* parent, const char* name, const QRect& bounds) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    frame->setGeometry(bounds);
    // The name in the selector ties the rule to this one frame. A bare QFrame selector would also
    // match any label placed inside it, since QLabel derives from QFrame.
    frame->setStyleSheet(
        QStringLiteral("QFrame#%1 { border-top: 1px solid #BBBBBB; border-left: 1px solid #BBBBBB; "
                       "border-bottom: 1px solid #FFFFFF; border-right: 1px solid #FFFFFF; "
                       "background: #FFFFFF; }")
            .arg(QLatin1String(name)));
    return frame;
}

QLabel* makeLabel(QWidget* parent, const QString& text, const QRect& bounds, bool bold) {
    auto* label = new QLabel(parent);
    // Fixed before the text is set, so that a text with angle brackets is shown as it stands and
    // not taken for rich text.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setGeometry(bounds);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    if (bold) {
        // font() gives a read-only reference, so the change is made on a copy that has to be set
        // back.
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

// Adding rows to an empty combo box selects the first one. That happens before BindHandlers has
// connected anything, so no change handler sees it.
template <class Popup> Popup* makePopup(QWidget* parent, const QRect& bounds, const QStringList& layoutRows) {
    auto* popup = new Popup(parent);
    popup->setGeometry(bounds);
    popup->addItems(layoutRows);
    return popup;
}

QPushButton* makeButton(QWidget* parent, const QString& caption, const QRect& bounds) {
    auto* button = new QPushButton(caption, parent);
    button->setGeometry(bounds);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

// Replaces all rows of a popup and with them its selection, so it must run before Load picks the
// stored value. Only the emptying is silenced: the blocker ends with its scope, before the first
// new row is added. A row with an invalid QVariant is one that is recognised by its index or text
// instead of a tag.
void fillRows(QComboBox* popup, const QList<std::pair<QString, QVariant>>& rows) {
    {
        // Emptying a popup is no choice of a row: its change handler must not run.
        const QSignalBlocker quiet(popup);
        popup->clear();
    }
    for (const auto& [text, tag] : rows)
        modGlobals::AddRowAndTag(popup, text, tag);
}
} // namespace

// Every widget gets a Qt parent, which deletes it, so nothing here needs an explicit delete. The
// values set here only hold until OpenControls and Load replace them.
void winSystemSettings::CreateControls() {
    setWindowTitle(Text::LayoutTitle());
    // CustomizeWindowHint drops the default title bar buttons, and only the title is asked for
    // again, which leaves OK and Cancel as the regular ways out. Changing the flags hides a
    // visible window, so this belongs before show().
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(kWidth, kHeight);
    auto* content = new QWidget(this);
    setCentralWidget(content);

    // The group frame is a sibling of the controls it surrounds, not their parent, so all
    // coordinates count from the content widget. Later siblings are stacked above earlier ones: a
    // frame created after its controls would cover them with its white background.
    RoundRectangle1 = makeGroup(content, "RoundRectangle1", QRect(14, 10, 485, 135), 5);
    SetGroupFill(RoundRectangle1, QColor(255, 255, 255));
    Rectangle1 = makeSeparator(content, "Rectangle1", QRect(29, 38, 453, 2));
    StaticText1 = makeLabel(content, Text::General_Settings(), QRect(34, 18, 140, 20), false);
    StaticText2 = makeLabel(content, Text::LocationNameLabel(), QRect(20, 46, 189, 20), true);
    txtLocationName = new QLineEdit(content);
    txtLocationName->setGeometry(209, 45, 273, 22);
    txtLocationName->setMaxLength(kLocationNameLimit);
    // A validator judges only what the user types. Text given to setText bypasses it, which is why
    // Load passes the stored name through LocationNameValidator::Fit first.
    txtLocationName->setValidator(new LocationNameValidator(kLocationNameLimit, txtLocationName));
    txtLocationName->setFrame(true);
    txtLocationName->setText(mStrings::Kestrow_Sensor());
    StaticText20 = makeLabel(content, Text::Distance(), QRect(20, 78, 189, 20), true);
    pmDistanceUnit = makePopup<PopupMenuPXR>(content, QRect(209, 79, 273, kPopupHeight),
                                             rowsOf(mStrings::US_Miles_Kilometers()));
    // This one is a plain QComboBox and has no Open signal, so OpenControls calls its filling
    // method directly.
    cbDataRepeat =
        makePopup<QComboBox>(content, QRect(209, 109, 236, kPopupHeight), rowsOf(mStrings::On_Off()));
    cbDataRepeat->setEnabled(false);
    StaticText21 = makeLabel(content, Text::SerialPortDataRepeat(), QRect(20, 108, 182, 20), true);
    StaticText21->setEnabled(false);
    pbSerialSetup = new QPushButton(content);
    pbSerialSetup->setGeometry(457, 107, 25, 22);
    pbSerialSetup->setIcon(QIcon(picSetup()));
    pbSerialSetup->setIconSize(kSetupIconSize);
    pbSerialSetup->setAutoDefault(false);
    pbSerialSetup->setFocusPolicy(Qt::StrongFocus);
    pbSerialSetup->setEnabled(false);

    RoundRectangle2 = makeGroup(content, "RoundRectangle2", QRect(14, 169, 485, 118), 5);
    SetGroupFill(RoundRectangle2, QColor(255, 255, 255));
    Rectangle2 = makeSeparator(content, "Rectangle2", QRect(29, 196, 455, 2));
    StaticText5 = makeLabel(content, Text::System_Mode_Settings(), QRect(34, 175, 140, 20), false);
    StaticText6 = makeLabel(content, Text::Mode_Change_Timer(), QRect(20, 204, 189, 20), true);
    StaticText7 = makeLabel(content, mStrings::Minutes(), QRect(291, 205, 116, 20), false);
    StaticText8 = makeLabel(content, Text::Alarm_Mode_Threshold(), QRect(20, 230, 189, 20), true);
    StaticText9 = makeLabel(content, Text::Alarm_Range_Setting(), QRect(20, 257, 189, 20), true);
    // These rows are final, as the Open handler of this popup leaves them alone. Each text is also
    // the stored value: "45" is saved as 45. A new step needs only another number in the list.
    cbModeChangeTimer =
        makePopup<PopupMenuPXR>(content, QRect(214, 203, 65, kPopupHeight),
                                numberRows({2, 5, 10, 15, 20, 25, 30, 35, 40, 45, 60, 90, 120}));
    modGlobals::SetFromText(cbModeChangeTimer, QStringLiteral("30"));
    // BindHandlers connects no Open handler to this popup, so these rows stay too.
    cbAlarmModeThreshold = makePopup<PopupMenuPXR>(content, QRect(214, 229, 65, kPopupHeight),
                                                   numberRows({1, 2, 3, 4, 5, 6, 7, 8}));
    modGlobals::SetFromText(cbAlarmModeThreshold, QStringLiteral("1"));
    cbAlarmRangeSetting = makePopup<PopupMenuPXR>(content, QRect(214, 256, 250, kPopupHeight),
                                                  rowsOf(mStrings::Alarm_Range_Only_Alarm_a()));

    RoundRectangle3 = makeGroup(content, "RoundRectangle3", QRect(515, 10, 320, 278), 8);
    SetGroupFill(RoundRectangle3, QColor(255, 255, 255));
    Rectangle4 = makeSeparator(content, "Rectangle4", QRect(534, 31, 290, 2));
    StaticText10 = makeLabel(content, Text::Alert_Settings(), QRect(534, 10, 140, 20), false);
    StaticText11 = makeLabel(content, Text::System_Failure(), QRect(521, 40, 199, 20), true);
    StaticText12 = makeLabel(content, Text::Alarm_Mode_Active(), QRect(521, 65, 199, 20), true);
    StaticText13 = makeLabel(content, Text::Alarm_Mode_Cleared(), QRect(521, 91, 199, 20), true);
    stWarningActiveLbl = makeLabel(content, Text::Warning_Mode_Active(), QRect(521, 117, 199, 20), true);
    stWarningClearedLbl = makeLabel(content, Text::Warning_Mode_Cleared(), QRect(521, 143, 199, 20), true);
    stCautionActiveLbl = makeLabel(content, Text::Caution_Mode_Active(), QRect(521, 169, 199, 20), true);
    stCautionClearedLbl = makeLabel(content, Text::Caution_Mode_Cleared(), QRect(521, 195, 199, 20), true);
    StaticText18 = makeLabel(content, Text::Lightning_Alert(), QRect(521, 221, 199, 20), true);
    StaticText19 = makeLabel(content, Text::Auto_Size(), QRect(521, 247, 199, 20), true);
    // A first set of rows for the six mode popups, replaced by FillModeSoundPopup. The system
    // failure popup below gets a set of its own because it offers no "Off".
    const QStringList soundRows = rowsOf(mStrings::Repeated_Once_Off());
    cbSystemFailureAlert = makePopup<PopupMenuPXR>(content, QRect(724, 38, 100, kPopupHeight),
                                                   rowsOf(mStrings::Repeated_Once()));
    cbAlarmModeActive = makePopup<PopupMenuPXR>(content, QRect(724, 63, 100, kPopupHeight), soundRows);
    cbAlarmModeCleared = makePopup<PopupMenuPXR>(content, QRect(724, 89, 100, kPopupHeight), soundRows);
    cbWarningModeActive = makePopup<PopupMenuPXR>(content, QRect(724, 115, 100, kPopupHeight), soundRows);
    cbWarningModeCleared = makePopup<PopupMenuPXR>(content, QRect(724, 141, 100, kPopupHeight), soundRows);
    cbCautionModeActive = makePopup<PopupMenuPXR>(content, QRect(724, 167, 100, kPopupHeight), soundRows);
    cbCautionModeCleared = makePopup<PopupMenuPXR>(content, QRect(724, 193, 100, kPopupHeight), soundRows);
    cbLightningAlert =
        makePopup<PopupMenuPXR>(content, QRect(724, 219, 65, kPopupHeight), rowsOf(mStrings::On_Off()));
    chkAutoSize =
        makePopup<PopupMenuPXR>(content, QRect(724, 245, 100, kPopupHeight), rowsOf(mStrings::On_Off()));

    pbRestoreDefaults = makeButton(content, Text::Restore_Defaults(), QRect(20, 308, 130, 20));
    ccOKCancel1 = new ccOKCancel(content);
    ccOKCancel1->setGeometry(663, 301, 172, 27);
    // The text is a placeholder until stUpTime_Open writes the start time.
    stUpTime = makeLabel(content, mStrings::unnamed(), QRect(313, 308, 344, 20), false);
    QFont upTimeFont = stUpTime->font();
    upTimeFont.setPointSize(kUpTimePointSize);
    stUpTime->setFont(upTimeFont);

    // The data-mode controls lie above the content's top edge: they take part in loading and
    // saving, but nobody sees them, whatever their visibility.
    pbTunnel = makeButton(content, mStrings::Setup(), QRect(382, -151, 100, 20));
    pbTunnel->setVisible(false);
    cbDataMode =
        makePopup<PopupMenuPXR>(content, QRect(209, -152, 169, kPopupHeight), rowsOf(mStrings::Live_Demo()));
    cbDataMode->setVisible(false);
    StaticText3 = makeLabel(content, Text::Data_Mode(), QRect(20, -152, 189, 20), true);
    StaticText3->setVisible(false);
    pbCOMPort = makeButton(content, mStrings::COM_Port(), QRect(410, -151, 80, 20));
    pbCOMPort->setVisible(false);

    // Centres the window in the area left free by task bars and docks. In an area 1920 pixels wide
    // that starts at 0, the centre lies at x = 959 and the window extends equally to both sides.
    // Without a primary screen the position is left to the platform.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect place(QPoint(0, 0), QSize(kWidth, kHeight));
        place.moveCenter(screen->availableGeometry().center());
        move(place.topLeft());
    }
}

// Writes the whole style sheet anew on each call, so border and radius survive a change of colour.
// RoundRectangle1 with white gives the selector QFrame#RoundRectangle1, a radius of 5px and the
// background #ffffff. A frame without the radius property gets square corners, as an invalid
// variant converts to 0, and name() leaves out any transparency of the colour.
void winSystemSettings::SetGroupFill(QFrame* group, const QColor& fill) {
    group->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid #CCCCCC; border-radius: %2px; "
                                        "background: %3; }")
                             .arg(group->objectName())
                             .arg(group->property(kRadiusProperty).toInt())
                             .arg(fill.name()));
}

// The three helpers take a member function pointer and wrap it in a lambda, so the arguments of
// the signal are dropped. Passing this as the context object ends each connection together with
// the window. Change and action handlers run through EventGuard::run, while Open and the OK and
// Cancel signals call their methods directly.
void winSystemSettings::BindHandlers() {
    const auto onOpen = [this](PopupMenuPXR* popup, void (winSystemSettings::*handler)()) {
        connect(popup, &PopupMenuPXR::Open, this, [this, handler] { (this->*handler)(); });
    };
    // currentIndexChanged is also emitted when code changes the selection, not just when the user
    // does, so Load and RestoreDefaults reach these handlers as well.
    const auto onChange = [this](QComboBox* popup, void (winSystemSettings::*handler)()) {
        connect(popup, &QComboBox::currentIndexChanged, this,
                [this, handler] { EventGuard::run([this, handler] { (this->*handler)(); }); });
    };
    const auto onAction = [this](QPushButton* button, void (winSystemSettings::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                [this, handler] { EventGuard::run([this, handler] { (this->*handler)(); }); });
    };

    onOpen(pmDistanceUnit, &winSystemSettings::pmDistanceUnit_Open);
    onChange(cbDataRepeat, &winSystemSettings::cbDataRepeat_Change);
    onAction(pbSerialSetup, &winSystemSettings::pbSerialSetup_Action);
    onOpen(cbModeChangeTimer, &winSystemSettings::cbModeChangeTimer_Open);
    onOpen(cbAlarmRangeSetting, &winSystemSettings::cbAlarmRangeSetting_Open);
    onChange(cbAlarmRangeSetting, &winSystemSettings::cbAlarmRangeSetting_Change);
    onOpen(cbSystemFailureAlert, &winSystemSettings::cbSystemFailureAlert_Open);
    // The six popups share one filling method. The popup is captured by value, so each connection
    // keeps its own pointer after the loop has moved on.
    for (PopupMenuPXR* popup : {cbAlarmModeActive, cbAlarmModeCleared, cbWarningModeActive,
                                cbWarningModeCleared, cbCautionModeActive, cbCautionModeCleared})
        connect(popup, &PopupMenuPXR::Open, this, [this, popup] { FillModeSoundPopup(popup); });
    onOpen(cbLightningAlert, &winSystemSettings::cbLightningAlert_Open);
    onOpen(chkAutoSize, &winSystemSettings::chkAutoSize_Open);
    onAction(pbRestoreDefaults, &winSystemSettings::pbRestoreDefaults_Action);
    connect(ccOKCancel1, &ccOKCancel::OKClicked, this, [this] { ccOKCancel1_OKClicked(); });
    connect(ccOKCancel1, &ccOKCancel::CancelClicked, this, [this] { ccOKCancel1_CancelClicked(); });
    onAction(pbTunnel, &winSystemSettings::pbTunnel_Action);
    onChange(cbDataMode, &winSystemSettings::cbDataMode_Change);
    onAction(pbCOMPort, &winSystemSettings::pbCOMPort_Action);
}

void winSystemSettings::OpenControls() {
    // A PopupMenuPXR raises Open when it is first polished; polishing it now rather than
    // at the first show lets the loading find every popup filled.
    pmDistanceUnit->ensurePolished();
    // Called by hand, because a QComboBox raises no Open when it is polished.
    cbDataRepeat_Open();
    cbModeChangeTimer->ensurePolished();
    cbAlarmModeThreshold->ensurePolished();
    cbAlarmRangeSetting->ensurePolished();
    for (PopupMenuPXR* popup :
         {cbSystemFailureAlert, cbAlarmModeActive, cbAlarmModeCleared, cbWarningModeActive,
          cbWarningModeCleared, cbCautionModeActive, cbCautionModeCleared, cbLightningAlert, chkAutoSize})
        popup->ensurePolished();
    stUpTime_Open();
    ConnectionButton_Open(pbTunnel);
    // No Open handler is connected here either; SetupDataModePopup gives this popup its rows after
    // this method returns.
    cbDataMode->ensurePolished();
    ConnectionButton_Open(pbCOMPort);
}

// The row order and the tags have to agree: loading and saving go by the index, where 1 means
// kilometers, while RestoreDefaults looks for tag 0.
void winSystemSettings::pmDistanceUnit_Open() {
    fillRows(pmDistanceUnit, {{Text::Miles(), 0}, {Text::Kilometers(), 1}});
}

// The tag is the value kept in iDataAutoRepeat, so a row may move but must keep its number.
void winSystemSettings::cbDataRepeat_Open() {
    fillRows(cbDataRepeat, {{mStrings::Off(), 0},
                            {mStrings::Serial_Dumb_Data_Repeat(), 1},
                            {mStrings::Serial_Transition(), 2},
                            {mStrings::Serial_Both(), 3}});
}

void winSystemSettings::cbModeChangeTimer_Open() {
    // Keeps the rows of the layout, "30" selected.
}

void winSystemSettings::cbAlarmRangeSetting_Open() {
    // No tags: the row's index is the setting.
    fillRows(cbAlarmRangeSetting, {{mStrings::Alarm_Range_Only(), QVariant()},
                                   {mStrings::Alarm_and_Warning_Ranges(), QVariant()},
                                   {mStrings::Alarm_Warning_and_Caution_Ranges(), QVariant()}});
}

void winSystemSettings::cbSystemFailureAlert_Open() {
    // Deliberately no "Off": a failure of the station always sounds.
    fillRows(cbSystemFailureAlert, {{mStrings::Repeated(), 2}, {mStrings::Once(), 1}});
}

// The tags run against the row order: a stored 2 selects row 0 and a stored 0 selects row 2. The
// index must therefore never be taken for the setting.
void winSystemSettings::FillModeSoundPopup(QComboBox* popup) {
    fillRows(popup, {{mStrings::Repeated(), 2}, {mStrings::Once(), 1}, {mStrings::Off(), 0}});
}

// The tags are Booleans here, matching the bool that Load passes in and the toBool() with which
// saving reads the choice back.
void winSystemSettings::cbLightningAlert_Open() {
    fillRows(cbLightningAlert, {{mStrings::On(), true}, {mStrings::Off(), false}});
}

// A popup of three choices in spite of its prefix. RestoreDefaults selects tag 2, "None".
void winSystemSettings::chkAutoSize_Open() {
    fillRows(chkAutoSize, {{mStrings::Max(), 0}, {mStrings::Standard(), 1}, {mStrings::None(), 2}});
}

void winSystemSettings::stUpTime_Open() {
    // When the program started, not when the dialog opened.
    const QDateTime opened = modGlobals::dtmAppOpened.toLocalTime();
    // Date and time follow the short formats of the user's system. The text is written once for
    // each window and does not change while it is open.
    const QLocale locale = QLocale::system();
    stUpTime->setText(QStringLiteral("Running Since ") +
                      locale.toString(opened.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                      locale.toString(opened.time(), QLocale::ShortFormat));
}

// Raises the height and keeps the width: pbTunnel goes from 100 by 20 to 100 by 24 pixels.
void winSystemSettings::ConnectionButton_Open(QPushButton* button) {
    button->resize(button->width(), kConnectionButtonHeight);
}

// Save closes the window itself once everything is stored. After a failure it returns with the
// window still open, so no close() may be added here.
void winSystemSettings::ccOKCancel1_OKClicked() {
    Save();
}

// Leaves without calling Save. The window deletes itself on closing, so the next opening reads the
// stored settings afresh.
void winSystemSettings::ccOKCancel1_CancelClicked() {
    close();
}
