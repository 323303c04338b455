#pragma once

#include <QPointer>
#include <QWidget>

class QPushButton;

// An OK and a Cancel button at fixed places: OK on the left, Cancel on the right.
// Return (or Enter) anywhere in its window presses OK and Escape presses Cancel, unless
// the focused control uses the key itself. What the buttons do is the host's.
class ccOKCancel : public QWidget {
    Q_OBJECT
public:
    explicit ccOKCancel(QWidget* parent = nullptr);
    ~ccOKCancel() override;

    QSize sizeHint() const override;

    QPushButton* pbLeft() const { return mLeft; }
    QPushButton* pbRight() const { return mRight; }

signals:
    void CancelClicked();
    void OKClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    bool event(QEvent* e) override;

private:
    void watchWindow();
    // Clicks the button when it can be pressed; false when the key is left to others.
    bool press(QPushButton* button);

    QPushButton* mLeft;
    QPushButton* mRight;
    QPointer<QWidget> mWatched;
};
