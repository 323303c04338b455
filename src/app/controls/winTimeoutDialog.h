#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;

// The self-closing message window. Construction shows it non-modal and returns at once;
// it closes when OK is pressed or, after the given seconds, when its timer presses OK,
// and deletes itself when closed.
class winTimeoutDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMillisecondsPerSecond = 1000;

    winTimeoutDialog(const QString& header, const QString& message, int seconds);
    ~winTimeoutDialog() override;

    QLabel* lblHeader() const { return mHeader; }
    QLabel* lblMessage() const { return mMessage; }
    QPushButton* pbOK() const { return mOK; }
    QTimer* Timer1() const { return mTimer; }

private:
    QLabel* mHeader;
    QLabel* mMessage;
    QPushButton* mOK;
    QTimer* mTimer;
};
