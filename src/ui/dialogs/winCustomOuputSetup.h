#pragma once

#include "app/shell/WindowMenuWindow.h"

class QLabel;
class ccOKCancel;

// Behind "Custom TCP/IP Messages Setup...": this edition edits no custom TCP output, so the
// window only says so. OK, Cancel and the close box all close it; nothing is read or stored.
// One window at most; a closed one deletes itself.
class winCustomOuputSetup : public WindowMenuWindow {
    Q_OBJECT
public:
    static constexpr int kWidth = 354;
    static constexpr int kHeight = 409;

    ~winCustomOuputSetup() override;

    // The open window brought to the front, or a new one built and shown.
    static winCustomOuputSetup* instance();
    // The open window, or nullptr.
    static winCustomOuputSetup* openInstance();

    // Nothing to read or store in this edition.
    void Load() {}
    void Save() {}
    bool Validate() { return true; }

    void ccTakeTimes_OKClicked();
    void ccTakeTimes_CancelClicked();

    QLabel* Label1 = nullptr;
    ccOKCancel* ccTakeTimes = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit winCustomOuputSetup(QWidget* parent = nullptr);
    void CreateControls();
    void PlaceOnMainWindowScreen();

    QWidget* mContent = nullptr;
    bool mOpened = false;
};

// Makes the Utility menu's custom TCP/IP command open this window. Called once at start-up.
void installCustomOutputSetupOpener();
