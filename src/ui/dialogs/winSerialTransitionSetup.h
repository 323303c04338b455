#pragma once

#include "app/shell/WindowMenuWindow.h"

#include <array>

class QCloseEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class ccOKCancel;

// The seven short texts the station writes to its serial port when it enters or leaves a mode.
// They live in the preferences: the window reads them when it opens and writes them back on
// OK; the monitor container reads each one at the moment of its mode change. One window at
// most; a closed one deletes itself.
class winSerialTransitionSetup : public WindowMenuWindow {
    Q_OBJECT
public:
    static constexpr int kWidth = 354;
    static constexpr int kHeight = 278;
    static constexpr int kRowCount = 7;
    // What can be typed into a field.
    static constexpr int kMaxTextLength = 10;

    ~winSerialTransitionSetup() override;

    // The open window brought to the front unchanged, or a new one built, loaded and shown.
    static winSerialTransitionSetup* instance();
    // The open window, or nullptr.
    static winSerialTransitionSetup* openInstance();

    // Fills the fields from the preferences without marking the window changed.
    void Load();
    // Stores all seven texts exactly as they stand and clears the changed flag; the
    // preference file is left to its next save.
    void Save();

    bool ContentsChanged() const { return mContentsChanged; }

    // The close box, File > Close and quitting: asks about unsaved edits; true refuses the
    // close.
    bool Event_CancelClose();

    void ccTakeTimes_OKClicked();
    void ccTakeTimes_CancelClicked();
    void txtAlarmExit_TextChange(const QLineEdit* field);

    // Rows 1 to 7, in the window's order: Alarm, Alarm Exit, Warning, Warning Exit, Caution,
    // Caution Exit, Failure.
    std::array<QLineEdit*, kRowCount> fields() const;

    QGroupBox* GroupBox1 = nullptr;
    QLabel* StaticText1 = nullptr;
    QLabel* StaticText2 = nullptr;
    QLabel* StaticText3 = nullptr;
    QLabel* StaticText4 = nullptr;
    QLabel* StaticText5 = nullptr;
    QLabel* StaticText6 = nullptr;
    QLabel* StaticText9 = nullptr;
    QLineEdit* txtAlarm = nullptr;
    QLineEdit* txtAlarmExit = nullptr;
    QLineEdit* txtWarning = nullptr;
    QLineEdit* txtWarningExit = nullptr;
    QLineEdit* txtCaution = nullptr;
    QLineEdit* txtCautionExit = nullptr;
    QLineEdit* txtFailure = nullptr;
    ccOKCancel* ccTakeTimes = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit winSerialTransitionSetup(QWidget* parent = nullptr);
    void CreateControls();
    void PlaceOnMainWindowScreen();
    // Closes without the question (OK, Cancel).
    void closeWithoutAsking();

    QWidget* mContent = nullptr;
    bool mContentsChanged = false;
    bool mLoaded = false;
    bool mSkipQuestion = false;
};
