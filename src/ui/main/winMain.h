#pragma once

#include "app/shell/AppServices.h"
#include "app/shell/WindowMenuWindow.h"

#include <QColor>
#include <QString>
#include <QTimer>
#include <QtGlobal>

class ccMainSerial;
class QMenuBar;

// The application's main window: it hosts the monitor container, which fills it and runs
// the station, keeps its place as a preference, comes to the front when the station mode
// changes and carries the menu bar. Keys typed anywhere in it reach the container.
class winMain : public WindowMenuWindow, public IMainWindow {
    Q_OBJECT
public:
    static constexpr int kDesignWidth = 900;
    static constexpr int kDesignHeight = 590;
    static constexpr int kMaximumSize = 32000;
    // The position some window systems report for a minimized window.
    static constexpr int kMinimizedPosition = -32000;
    static constexpr int kRedrawDelayMs = 250;
    static constexpr int kClosingDelayMs = 1500;
    static inline const QColor kBuildBackground{230, 230, 230};
    static inline const QColor kOpenBackground{255, 255, 255};

    // Builds the window and its container, initializes the container and shows the window.
    // An exception of the container's initialization leaves the constructor before the
    // window is shown (no window remains).
    explicit winMain(bool bForceDemo, QWidget* parent = nullptr);
    ~winMain() override;

    // ---- IMainWindow ----
    QWidget* window() override { return this; }
    IMonitorContainer* ccMainSerial1() override;
    // Best effort: window systems may refuse to raise or focus a window on a program's
    // request (Wayland always does).
    void RestoreAndBringToFront(bool maximize) override;

    ccMainSerial* container() const { return mContainer; }
    qint64 GetDataMode() const;
    bool GetIsMonitoringSerial() const { return true; }
    QString GetSerialName() const;

    bool bForceDemo() const { return mbForceDemo; }
    bool bMinimized() const { return mbMinimized; }
    const QTimer& Timer1() const { return mTimer1; }
    const QTimer& tmrClosing() const { return mTmrClosing; }

    // Whether a key pressed while `focus` has the keyboard stays with it instead of going to
    // the container: true for a field that takes typed text and is not read-only.
    static bool KeepsTypedText(const QWidget* focus);

protected:
    // The station's Utility commands, which the menu bar leaves off until a window enables them.
    void EnableMenuItems() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildLayout();
    void AddMenuHandlers();
    void PlaceOnMainScreen();
    void SetBackground(const QColor& colour);
    // Renders the window's content again and shows it.
    void Redraw(bool eraseBackground);

    void Event_Open();
    void Event_Maximize();
    void Event_Minimize();
    void Event_Restored();
    void Event_Moved();
    void Event_Resized();
    void Timer1_Action();
    void tmrClosing_Action();
    // True when the key went to the container.
    bool ForwardKey(QObject* watched, QKeyEvent* key);
    int ContentHeight() const;

    ccMainSerial* mContainer = nullptr;
    QWidget* mContent = nullptr;
    QMenuBar* mMenuBar = nullptr;
    QTimer mTimer1;
    QTimer mTmrClosing;
    bool mbForceDemo = false;
    bool mbMinimized = false;
    bool mOpened = false;
};
