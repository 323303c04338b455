#pragma once

#include <QColor>
#include <QWidget>

class QLabel;

// One sensor lamp: a rounded box whose top line names the sensor and whose bottom line and
// colours show its state (1 good, 0 failed or low, -1 no report).
class ccSensorStatusIndicator : public QWidget {
    Q_OBJECT
public:
    explicit ccSensorStatusIndicator(QWidget* parent = nullptr);
    ~ccSensorStatusIndicator() override;

    void SetStatus(qint64 status);

    QColor BorderColor{153, 153, 153};
    QColor FillColor{102, 102, 102};
    qint64 iLastStatus = 0;
    QString pLabel;
    QString pLabelFalse;
    QString pLabelTrue;
    QString pLabelUnknown;

    QLabel* topLine() const { return stTopLine; }
    QLabel* bottomLine() const { return stBottomLine; }

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void Event_Open();
    void SetStatusFalse();
    void SetStatusTrue();
    void SetStatusUnknown();

    QLabel* stTopLine = nullptr;
    QLabel* stBottomLine = nullptr;
    bool mOpened = false;
};
