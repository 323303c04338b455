#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <exception>
#include <memory>

class AppServices;
class IMainWindow;
class QWidget;
class Win32Mutex;

// The application object: exactly one per run. The QApplication itself is made by main();
// this object carries the program's own state and its event handlers.
class App : public QObject {
    Q_OBJECT
public:
    // Version record.
    static constexpr int MajorVersion = 7;
    static constexpr int MinorVersion = 1;
    static constexpr int BugVersion = 7;
    static constexpr int NonReleaseVersion = 162;
    static constexpr int StageCode = 3;
    static QString ShortVersion();
    static QString LongVersion();
    static QString PackageInfo();
    // The maker, as the error log and the bug reporter name it.
    static QString CompanyName();
    // Name of the lock that marks the running instance; not the preferences identifier.
    static QString SingleInstanceIdentifier();

    // Becomes the handler of UnhandledExceptions for its lifetime.
    explicit App(AppServices& services, QObject* parent = nullptr);
    ~App() override;

    // The one application object, or nullptr before it exists.
    static App* instance();
    AppServices& services() { return mServices; }

    // ---- start-up and shut-down ----
    // Result of Event_Open: Quit means the caller must not go on and must leave the loop.
    // Every step that quits has already called QCoreApplication::exit with StartupExitCode. An
    // exception from a step goes to Event_UnhandledException; start-up then quits when no main
    // window is open, with a code that is not 0.
    enum class StartupResult { Ok, Quit };
    StartupResult Event_Open();
    // 0, or kStartupErrorExitCode once start-up ended for an error (a data folder or data
    // file it cannot use, a lock it cannot make, an exception): whoever ran the program can
    // tell. A second start while the station runs is no error.
    static constexpr int kStartupErrorExitCode = 1;
    int StartupExitCode() const { return mStartupExitCode; }
    // Saves the preferences, unless this run never loaded them (a refused second start
    // touches no file).
    void Event_Close();
    void Event_EnableMenuItems() {}
    // Returns true (handled) for every exception; only the first of a run is reported, every
    // later one is written to stderr. Never throws. `error` may be nullptr (not a std::exception).
    bool Event_UnhandledException(const std::exception* error) noexcept;
    // For a catch block at an event boundary: hands the exception being handled to the
    // application's handler (UnhandledExceptions::handleCurrent). Never throws.
    static void HandleCurrentException() noexcept;
    // Returns false when the application must quit (it has then called exit(0)).
    bool AppInit_InDemo();
    void RestoreMain(int autoSize);
    void Restart();
    // Loads the preferences; from then on quitting saves them.
    void LoadPreferences();
    // The single-instance guard while this instance holds it.
    Win32Mutex* Mutex() const { return mMutex.get(); }
    // The open main window, or nullptr.
    IMainWindow* findMainWindow() const;

    // ---- menu commands (bound to MenuBar1 items by name) ----
    // Binds the application-level handlers below to their items; once, at start-up, after
    // the application object exists and before Event_Open.
    void _ApplicationAddMenuHandlers();
    // "App.Prefs": caption of the Preferences item and title of the preferences window.
    static QString Prefs(const QString& language = {});
    // The maker's web site, opened by the Website command.
    static constexpr char kWebsiteAddress[] = "https://www.ombrel.com/";
    // The moment this build was made; a new value on every call.
    static QDateTime BuildDate();
    bool _EditPreferences_Action();
    bool _FilePrinterSetup_Action();
    bool _HelpAboutFulgara_Action();
    bool _HelpShowDataFile_Action();
    bool _HelpUserGuide_Action();
    bool _HelpWebsite_Action();
    bool _ReportsReportManager_Action();
    bool _UtilityClearLogFile_Action();
    void Handle_PrintSetup();
    bool IsSetupValid();
    void PreferencesShow();
    void ShowAbout();
    void ShowHelp();

private:
    bool CheckSingleInstance();
    StartupResult Quit(int exitCode = 0);

    AppServices& mServices;
    std::unique_ptr<Win32Mutex> mMutex;
    bool mPreferencesLoaded = false;
    int mStartupExitCode = 0;
    bool bAppCrashed = false;
};
