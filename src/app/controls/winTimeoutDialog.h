#pragma once

#include <QWidget>

class ApplicationIconCanvas;
class QLabel;
class QPushButton;
class QTimer;

// The self-closing message window. Construction shows it modeless and returns at once;
// it closes when OK is pressed or, after the given seconds, when its timer presses OK,
// and deletes itself when closed. Nobody waits for it, so nothing answers Return or
// Escape: a key meant for another window never dismisses a report unread.
class winTimeoutDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMillisecondsPerSecond = 1000;
    static constexpr int kWidth = 487;
    static constexpr int kHeight = 225;

    // Shown over `owner` (the main window), which keeps the keyboard: an owner still being
    // built is waited for, so the box never opens underneath it.
    winTimeoutDialog(const QString& header, const QString& message, int seconds, QWidget* owner = nullptr);
    ~winTimeoutDialog() override;

    ApplicationIconCanvas* Canvas1() const { return mCanvas; }
    QLabel* stHeader() const { return mHeader; }
    QLabel* stMsg() const { return mMessage; }
    QPushButton* pbOK() const { return mOK; }
    QTimer* Timer1() const { return mTimer; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void pbOK_Action();
    void Timer1_Action();
    void centreOnMainScreen();

    ApplicationIconCanvas* mCanvas;
    QLabel* mHeader;
    QLabel* mMessage;
    QPushButton* mOK;
    QTimer* mTimer;
};
