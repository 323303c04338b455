#pragma once

#include <QWidget>

class QGroupBox;
class QLabel;
class itrMain;

// The dashboard panel that names the data mode the station runs in: a fixed title and one
// coloured line. The monitor container pushes the mode; the panel keeps none of its own.
class ccDataMode : public QWidget {
    Q_OBJECT
public:
    explicit ccDataMode(QWidget* parent = nullptr);
    ~ccDataMode() override;

    // 0 live, 1 demo, 2 simulation, 3 demo data through a tunnel; any other value leaves
    // the line as it is.
    void mDataMode(qint64 mode);
    // Shared by the dashboard panels; this one has no background of its own to change.
    void SetBackgroundColor(const QColor& colour);

    itrMain* oMain() const { return moMain; }
    void setOMain(itrMain* main);

    QLabel* titleLabel() const { return stTitle; }
    QLabel* modeLabel() const { return stDataMode; }

private:
    itrMain* moMain = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* stTitle = nullptr;
    QLabel* stDataMode = nullptr;
};
