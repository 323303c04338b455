/*
 * Builds two label lines inside a group box and rewrites the lower one for each mode it is given.
 * mDataMode first picks text and colour together, then applies both, so an unknown mode returns
 * with neither changed.
 */
#include "ui/main/ccDataMode.h"
#include "ui/main/PanelText.h"

#include "strings/mStrings.h"

#include <QGroupBox>
#include <QLabel>
#include <QPalette>

namespace {
QLabel* makeLine(QWidget* parent, const QRect& place, int pointSize, bool bold) {
    auto* label = new QLabel(parent);
    label->setGeometry(place);
    StylePanelText(label, pointSize, bold, Qt::black);
    return label;
}
} // namespace

ccDataMode::ccDataMode(QWidget* parent) : QWidget(parent) {
    setFixedSize(170, 65);
    setAttribute(Qt::WA_TranslucentBackground);
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setGeometry(2, 6, 166, 52);
    // Placed in the group box's coordinates, since that is the parent.
    stTitle = makeLine(GroupBox1, QRect(2, 15, 166, 20), 11, false);
    stDataMode = makeLine(GroupBox1, QRect(2, 33, 166, 20), 12, true);
    stTitle->setText(mStrings::DataMode());
}

ccDataMode::~ccDataMode() = default;

void ccDataMode::mDataMode(qint64 mode) {
    QString text;
    QColor colour;
    switch (mode) {
    case 0:
        text = mStrings::Live_Data_Mode();
        colour = QColor(51, 153, 0);
        break;
    case 1:
        text = mStrings::Demo_Data_Mode();
        colour = QColor(204, 0, 0);
        break;
    case 2:
        text = mStrings::Simulation_Mode();
        colour = QColor(0, 102, 204);
        break;
    case 3:
        text = mStrings::Demo_With_Tunnel();
        // The same green as live data, so only the text tells the two apart.
        colour = QColor(51, 153, 0);
        break;
    default:
        return;
    }
    stDataMode->setText(text);
    // Replaces only the text colour, which makeLine had set to black.
    QPalette palette = stDataMode->palette();
    palette.setColor(QPalette::WindowText, colour);
    stDataMode->setPalette(palette);
}

void ccDataMode::SetBackgroundColor(const QColor& /*colour*/) {
}

void ccDataMode::setOMain(itrMain* main) {
    moMain = main;
    stTitle->setText(mStrings::DataMode());
}
