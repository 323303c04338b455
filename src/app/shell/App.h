#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <memory>

class AppServices;
class IMainWindow;
class QWidget;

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

    explicit App(AppServices& services, QObject* parent = nullptr);
    ~App() override;

    // The one application object, or nullptr before it exists.
    static App* instance();
    AppServices& services() { return mServices; }

    // ---- start-up and shut-down ----
    // Result of Event_Open: Quit means the caller must not go on and must leave the loop.
    enum class StartupResult { Ok, Quit };
    StartupResult Event_Open();
    void Event_Close();
    void Event_EnableMenuItems() {}
    // Returns true (handled) for every exception; only the first of a run is reported.
    bool Event_UnhandledException(const std::exception* error);
    // Returns false when the application must quit.
    bool AppInit_InDemo();
    void RestoreMain(int autoSize);
    void Restart();

    // ---- menu commands (bound to MenuBar1 items by name) ----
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
    AppServices& mServices;
    struct StartupState;
    std::unique_ptr<StartupState> mStartup;
};
