// The application's menu commands, the about box command and the set-up check.
#include "app/shell/App.h"

#include "core/modGlobals.h"
#include "app/shell/AppServices.h"
#include "app/shell/MenuBar1.h"
#include "platform/print/PrinterSetup.h"
#include "app/shell/WindowMenuWindow.h"
#include "app/shell/qovAboutBox.h"
#include "platform/DataPaths.h"
#include "platform/DesktopServices.h"
#include "platform/DialogService.h"
#include "platform/gui/PlatformWindow.h"
#include "prefs/Preferences.h"
#include "strings/Localized.h"
#include "strings/mStrings.h"

#include <QDebug>
#include <QFileInfo>
#include <QLabel>
#include <QPrinter>
#include <QUrl>

namespace {
const QString kPrintSettings = QStringLiteral("kPrintSettings");
const QString kManualFile = QStringLiteral("fulgara-7.0-manual.pdf");
constexpr int kBase64LineLength = 76;

// Connection methods as the connection settings number them.
constexpr qint64 kConnectionTunnel = 3;

// Cuts the Base64 text into lines of at most 76 characters, with a newline between lines and none
// after the last: 100 encoded characters give one line of 76 and one of 24. Empty text stays
// empty.
QString encodeBase64Lines(const QString& text) {
    const QByteArray encoded = text.toUtf8().toBase64();
    QByteArray wrapped;
    for (qsizetype i = 0; i < encoded.size(); i += kBase64LineLength) {
        if (i > 0)
            wrapped += '\n';
        wrapped += encoded.mid(i, kBase64LineLength);
    }
    return QString::fromLatin1(wrapped);
}

QString copyrightCaption() {
    return QStringLiteral("Copyright \u00A9 %1 %2. All rights reserved.")
        .arg(App::BuildDate().date().year())
        .arg(App::CompanyName());
}

// The about box with its texts; `productLine` heads the build line.
void showAboutBox(const QString& productLine) {
    // The box is a shared instance, so every text is set again at each call; FitTexts comes after
    // the last of them because it has to work on the new texts.
    qovAboutBox* box = qovAboutBox::instance();
    box->Name->setText(App::PackageInfo());
    // An empty product line still leaves its newline, so the build number stays on the second
    // line.
    box->Information->setText(productLine + QLatin1Char('\n') + QStringLiteral("Build: ") +
                              QString::number(App::NonReleaseVersion));
    box->Copyright->setText(copyrightCaption());
    box->FitTexts();
    PlatformWindow::bringToFront(box);
}
} // namespace

QString App::Prefs(const QString& language) {
    return Localized(QStringLiteral("App.Prefs"), QStringLiteral("Preferences..."), language);
}

QDateTime App::BuildDate() {
    return QDateTime(QDate(2017, 9, 22), QTime(16, 38, 5));
}

void App::_ApplicationAddMenuHandlers() {
    MenuBar1& bar = MenuBar1::instance();
    // Wraps a member function pointer in a callable for the menu bar and passes the handler's bool
    // through. The item names below are plain text, so the compiler does not notice one that
    // matches no menu item.
    const auto bind = [&bar, this](const char* item, bool (App::*handler)()) {
        bar.addApplicationHandler(QLatin1String(item), this, [this, handler] { return (this->*handler)(); });
    };
    bind("EditPreferences", &App::_EditPreferences_Action);
    bind("FilePrinterSetup", &App::_FilePrinterSetup_Action);
    bind("HelpAboutFulgara", &App::_HelpAboutFulgara_Action);
    bind("HelpShowDataFile", &App::_HelpShowDataFile_Action);
    bind("HelpUserGuide", &App::_HelpUserGuide_Action);
    bind("HelpWebsite", &App::_HelpWebsite_Action);
    bind("ReportsReportManager", &App::_ReportsReportManager_Action);
    bind("UtilityClearLogFile", &App::_UtilityClearLogFile_Action);
}

bool App::_EditPreferences_Action() {
    PreferencesShow();
    return true;
}

bool App::_FilePrinterSetup_Action() {
    Handle_PrintSetup();
    return true;
}

bool App::_HelpAboutFulgara_Action() {
    showAboutBox(App::PackageInfo());
    return true;
}

// Opens the folder that holds the data file, not the file itself. With no data file open nothing
// happens, yet the command still counts as handled.
bool App::_HelpShowDataFile_Action() {
    const QString file = mServices.databaseFilePath();
    if (!file.isEmpty())
        DesktopServices::openLocalPath(QFileInfo(file).absolutePath());
    return true;
}

bool App::_HelpUserGuide_Action() {
    ShowHelp();
    return true;
}

bool App::_HelpWebsite_Action() {
    DesktopServices::openUrl(QUrl(QString::fromLatin1(kWebsiteAddress)));
    return true;
}

bool App::_ReportsReportManager_Action() {
    mServices.showReportManager();
    return true;
}

bool App::_UtilityClearLogFile_Action() {
    // The default button keeps the log; only the explicit "Clear Log" answer empties it.
    const int answer = modGlobals::Alert(modGlobals::AlertTypes::Question, mStrings::Clear_Log_File(),
                                         mStrings::Do_you_really_want_to_cl(), mStrings::Cancel(),
                                         mStrings::Clear_Log(), QString());
    if (answer == DialogService::kCancel)
        mServices.ClearLog();
    return true;
}

// The stored settings are applied first, so the dialog starts from the last choice. They are
// written back only when the dialog is accepted; a cancelled one leaves the preference as it was.
void App::Handle_PrintSetup() {
    QPrinter printer;
    PrinterSetup::ApplySetupString(
        printer, PrinterSetup::DecodeStored(Preferences::StringValue(kPrintSettings, QString())));
    if (!PrinterSetup::RunPageSetupDialog(printer))
        return;
    Preferences::setStringValue(kPrintSettings, encodeBase64Lines(PrinterSetup::SetupString(printer)));
}

// Keeps to one preferences window: an open one is found by its name and brought to the front. A
// window that reported another name would be missed here, and a second one would be requested.
void App::PreferencesShow() {
    const QList<WindowMenuWindow*> windows = WindowMenuWindow::openWindows();
    for (WindowMenuWindow* window : windows) {
        if (window->sName() == u"winPrefs") {
            PlatformWindow::bringToFront(window);
            return;
        }
    }
    IMonitorContainer* controller = nullptr;
    // The loop runs to the end, so with several main windows the last in the list supplies the
    // controller. A main window whose container is null counts as none.
    for (WindowMenuWindow* window : windows) {
        if (auto* main = dynamic_cast<IMainWindow*>(window))
            controller = main->ccMainSerial1();
    }
    // Without a main window there are no settings to load into the preferences window.
    if (!controller) {
        qDebug() << "App.PreferencesShow: no main window";
        return;
    }
    mServices.showPreferences(controller);
}

void App::ShowAbout() {
    showAboutBox(QString());
}

void App::ShowHelp() {
    const QFileInfo manual(DataPaths::resourcesFolder() + QLatin1Char('/') + kManualFile);
    // isFile is false for a missing path and also for a folder of that name; both end in the
    // message.
    if (!manual.isFile()) {
        modGlobals::MessageBox(mStrings::Error_Opening_User_Guide(), mStrings::Could_not_find_the_User());
        return;
    }
    DesktopServices::openLocalPath(manual.absoluteFilePath());
}

// Checks the settings of the chosen connection only; a missing ConnectionMethod reads as 0 and so
// takes the serial branch.
bool App::IsSetupValid() {
    if (Preferences::IntegerValue(QStringLiteral("ConnectionMethod"), 0) == kConnectionTunnel) {
        // Only the stored values are tested, no connection is tried. A port without a usable whole
        // number becomes 0 and fails, as a stored 0 does; port 5000 with a non-empty address
        // passes.
        return Preferences::WholeIntegerValue(QStringLiteral("TunnelPort")).value_or(0) != 0 &&
               !Preferences::StringValue(QStringLiteral("TunnelAddress"), QString()).isEmpty();
    }
    const QString portName = Preferences::StringValue(QStringLiteral("SerialPortName"), QString());
    // A port that cannot be found fails without a log entry; only one that is found but not
    // available is logged below.
    if (modGlobals::FindSerialPort(portName).isEmpty())
        return false;
    if (!modGlobals::IsSerialPortAvailable(portName)) {
        mServices.dbLog_Insert(QStringLiteral("The Serial Port '") + portName +
                                   QStringLiteral("' could not be opened."),
                               QString());
        return false;
    }
    qDebug().noquote() << QStringLiteral("Serial Port Being Used: ") + portName;
    return true;
}
