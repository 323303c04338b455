/*
 * Constructs the window, copies the stored settings into its controls, restores default choices on
 * request and brings the main window forward when this one closes. Load relies on the popups
 * already having their rows, because it selects by tag, by row text or by index and adds no rows
 * itself. RestoreDefaults sets controls only and does not call Save, so OK is still needed to
 * store its choices. Other code opens the window through the function that
 * installSystemSettingsOpener places in MonitorWindows.
 */
#include "ui/dialogs/winSystemSettings.h"

#include "ui/dialogs/LocationNameValidator.h"
#include "ui/dialogs/MainWindowNeighbour.h"
#include "ui/dialogs/winSystemSettings_texts.h"

#include "app/controls/EventGuard.h"
#include "app/controls/PopupMenuPXR.h"
#include "app/controls/modGlobals_popup.h"
#include "app/shell/AppServices.h"
#include "core/RuntimeException.h"
#include "monitor/cSystemSettings.h"
#include "monitor/itrMain.h"
#include "strings/mStrings.h"
#include "ui/main/MonitorWindows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QColor>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

namespace {
void enable(std::initializer_list<QWidget*> controls) {
    for (QWidget* control : controls)
        control->setEnabled(true);
}
} // namespace

// The order of the calls counts: the data mode rows must exist before Load looks for a tag among
// them, and show() comes last so that the user never sees half-filled controls.
winSystemSettings::winSystemSettings(itrMain& main, QWidget* parent) : WindowMenuWindow(parent), oMain(main) {
    setAttribute(Qt::WA_DeleteOnClose);
    CreateControls();
    BindHandlers();
    OpenControls();
    SetupDataModePopup();
    Load();
    show();
}

winSystemSettings::~winSystemSettings() = default;

// Asks oMain on every call and keeps no pointer, so each use works on the object that oMain
// returns at that moment.
cSystemSettings& winSystemSettings::Settings() const {
    return *checked(oMain.GetSysSettings(), "system settings");
}

void winSystemSettings::SetupDataModePopup() {
    {
        // Emptying the popup is no choice of a data mode: nothing may be stored for it.
        const QSignalBlocker quiet(cbDataMode);
        cbDataMode->clear();
    }
    // The tags start at 1, one above the row index: the Simulation row has index 1 but stands for
    // data mode 2.
    modGlobals::AddRowAndTag(cbDataMode, mStrings::Demo(), 1);
    modGlobals::AddRowAndTag(cbDataMode, mStrings::Simulation(), 2);
    modGlobals::AddRowAndTag(cbDataMode, mStrings::TCPIP_Tunnel(), 3);
}

// Compares the number as text, so 5 finds the row "5". The loop goes on after a hit, and with
// duplicate rows the last one stays selected. A number without a row leaves the selection alone: 9
// among the threshold rows 1 to 8 keeps the "1" chosen by the layout.
void winSystemSettings::SelectEveryRowOf(QComboBox* popup, qint64 number) {
    const QString text = QString::number(number);
    for (int row = 0; row < popup->count(); ++row) {
        if (popup->itemText(row).compare(text, Qt::CaseInsensitive) == 0)
            popup->setCurrentIndex(row);
    }
}

void winSystemSettings::Load() {
    for (QFrame* group : {RoundRectangle1, RoundRectangle2, RoundRectangle3})
        SetGroupFill(group, QColor(255, 255, 255));
    // Appends to the title already set, so Load may run only once for each window; a second run
    // would add the words again.
    setWindowTitle(windowTitle() + QLatin1Char(' ') + mStrings::System_Settings());

    txtLocationName->setText(LocationNameValidator::Fit(Settings().sLocationName, kLocationNameLimit));
    enable({StaticText2, txtLocationName});
    // The whole name is selected, so that typing replaces it at once.
    txtLocationName->selectAll();

    // The data-mode handler stays silent while its popup is disabled: loading asks for no
    // connection and stores nothing.
    cbDataMode->setEnabled(false);
    modGlobals::SetFromRowTag(cbDataMode, Settings().iDataMode);
    cbDataMode->setEnabled(true);

    // Shown, never changed here: the popup stays disabled.
    StaticText21->setEnabled(true);
    modGlobals::SetFromRowTag(cbDataRepeat, Settings().iDataAutoRepeat);

    modGlobals::SetFromText(cbModeChangeTimer, QString::number(Settings().iModeChangeTimer));
    enable({cbModeChangeTimer, StaticText6});

    SelectEveryRowOf(cbAlarmModeThreshold, Settings().iAlarmModeThreshold);
    enable({cbAlarmModeThreshold, StaticText8});

    // A setting that has no row shows none selected.
    const qint64 range = Settings().iAlarmRangeSetting;
    // The range is tested on the 64-bit value, before it is narrowed to int. With three rows, 0 to
    // 2 select a row and 3 or -1 select none; narrowing first could turn a very large number such
    // as 4294967296 into a valid 0.
    cbAlarmRangeSetting->setCurrentIndex(range >= 0 && range < cbAlarmRangeSetting->count() ? int(range)
                                                                                            : -1);
    enable({cbAlarmRangeSetting, StaticText9});

    modGlobals::SetFromRowTag(chkAutoSize, Settings().iAutoSize);
    modGlobals::SetFromRowTag(cbSystemFailureAlert, Settings().iSystemFailureAlert);
    modGlobals::SetFromRowTag(cbAlarmModeActive, Settings().iAlarmModeActive);
    modGlobals::SetFromRowTag(cbAlarmModeCleared, Settings().iAlarmModeCleared);
    modGlobals::SetFromRowTag(cbWarningModeActive, Settings().iWarningModeActive);
    modGlobals::SetFromRowTag(cbWarningModeCleared, Settings().iWarningModeCleared);
    modGlobals::SetFromRowTag(cbCautionModeActive, Settings().iCautionModeActive);
    modGlobals::SetFromRowTag(cbCautionModeCleared, Settings().iCautionModeCleared);
    modGlobals::SetFromRowTag(cbLightningAlert, Settings().bPlayLightningAlert);
    // Goes by the index, which works because pmDistanceUnit_Open adds miles first and kilometers
    // second.
    pmDistanceUnit->setCurrentIndex(Settings().bKilometers ? 1 : 0);
}

// Location name and data mode are left as they are. The numbers are tags where SetFromRowTag is
// used: 1 selects "Once" for the sounds and 2 selects "None" for the automatic size. The alarm
// range has no tags and takes row 0 by index.
void winSystemSettings::RestoreDefaults() {
    modGlobals::SetFromText(cbModeChangeTimer, QStringLiteral("30"));
    SelectEveryRowOf(cbAlarmModeThreshold, 1);
    cbAlarmRangeSetting->setCurrentIndex(0);
    modGlobals::SetFromRowTag(chkAutoSize, 2);
    modGlobals::SetFromRowTag(cbSystemFailureAlert, 1);
    for (QComboBox* popup :
         {static_cast<QComboBox*>(cbAlarmModeActive), static_cast<QComboBox*>(cbAlarmModeCleared),
          static_cast<QComboBox*>(cbWarningModeActive), static_cast<QComboBox*>(cbWarningModeCleared),
          static_cast<QComboBox*>(cbCautionModeActive), static_cast<QComboBox*>(cbCautionModeCleared)})
        modGlobals::SetFromRowTag(popup, 1);
    modGlobals::SetFromRowTag(cbLightningAlert, true);
    // These two carry integer tags; a Boolean would match none of them.
    modGlobals::SetFromRowTag(cbDataRepeat, 1);
    modGlobals::SetFromRowTag(pmDistanceUnit, 0);
}

void winSystemSettings::pbRestoreDefaults_Action() {
    RestoreDefaults();
}

// Without an open main window, or with one that has no widget yet, nothing happens.
void winSystemSettings::Event_Close() {
    if (IMainWindow* main = MainWindowNeighbour::firstOpenMainWindow(); main && main->window())
        main->window()->show();
}

void winSystemSettings::closeEvent(QCloseEvent* event) {
    // Closing by the window manager's close button, where it shows one, is Cancel: nothing
    // is saved, and the keyboard goes on as after OK or Cancel.
    WindowMenuWindow::closeEvent(event);
    // If the base class refuses the close, this window stays open and the main window must not be
    // shown over it.
    if (event->isAccepted())
        EventGuard::run([this] { Event_Close(); });
}

void installSystemSettingsOpener() {
    MonitorWindows::openers().systemSettings = [](itrMain& main) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Restores the cursor in a destructor, so the wait cursor also goes away when the
        // constructor of the window throws.
        struct CursorBack {
            ~CursorBack() { QApplication::restoreOverrideCursor(); }
        } back;
        // Over the main window, so that the floating dialog stays in front of it.
        IMainWindow* mainWindow = MainWindowNeighbour::firstOpenMainWindow();
        // The pointer is not kept: the constructor shows the window, and WA_DeleteOnClose deletes
        // it when it closes.
        new winSystemSettings(main, mainWindow ? mainWindow->window() : nullptr);
    };
}
