#pragma once

#include "app/shell/WindowMenuWindow.h"

#include <array>

class BufferedCanvas;
class QKeyEvent;
class QLabel;

// The simulator's key legend: which key makes which sensor message, with a paragraph on the
// current data mode. Every key typed into it goes on to the monitor container of each open main
// window, as if typed there. One window at most; a closed one deletes itself.
class winSimulator : public WindowMenuWindow {
    Q_OBJECT
public:
    static constexpr int kWidth = 706;
    static constexpr int kHeight = 449;
    static constexpr int kKeyCount = 8;

    ~winSimulator() override;

    // The open window, or a new one built and shown.
    static winSimulator* instance();
    // The open window, or nullptr.
    static winSimulator* openInstance();

    // The texts and title of each data mode.
    void SetDemo();
    void SetSimulator();

    // Passes the key to every open main window's container; always false (not handled here).
    bool Event_KeyDown(const QString& key);
    // Gives the key label of the index its letter.
    void stKey_Open(int index);

    static QString DemoModeMessage();
    static QString DemoWindowTitle();
    static QString Key();
    static QString kMessage();
    static QString SensorMessage();
    static QString SimulatorWindowTitle();

    BufferedCanvas* Canvas1 = nullptr;
    QLabel* stMessage = nullptr;
    QLabel* StaticText8 = nullptr;
    QLabel* StaticText9 = nullptr;
    QLabel* StaticText10 = nullptr;
    // Rows 1 to 8: sensor message and description.
    std::array<QLabel*, kKeyCount> rowMessages{};
    std::array<QLabel*, kKeyCount> rowDescriptions{};
    std::array<QLabel*, kKeyCount> stKey{};

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    explicit winSimulator(QWidget* parent = nullptr);
    void CreateControls();
    void PlaceOverMainWindow();
};

// Makes the monitor container's key-legend command open this window and its shut-down close
// it. Called once at start-up.
void installKeyInstructionsOpener();
