/*
 * Drives the data mode panel through its setters and reads the result back from its two labels.
 * mDataMode picks the text and colour of the mode label for modes 0 to 3 and leaves both alone for
 * other values. The title label has one fixed text, which setOMain writes again. Each test builds
 * its own panel, so no state passes between them.
 */
#include "ui/main/ccDataMode.h"

#include <QLabel>
#include <QPixmap>
#include <gtest/gtest.h>
#include <limits>

namespace {
QColor textColour(const QLabel* label) {
    return label->palette().color(QPalette::WindowText);
}

struct ModeCase {
    qint64 mode;
    const char* text;
    QColor colour;
};

class DataModePanelModes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(DataModePanelModes, ShowsTheModeNameInItsColour) {
    ccDataMode panel;
    // Start from a different mode so a missing colour change shows.
    panel.mDataMode(GetParam().mode == 2 ? 1 : 2);
    // Modes 0, 1 and 3 arrive here from 2, and mode 2 from 1. Modes 0 and 3 share one green, so
    // neither could serve as the other's start.
    panel.mDataMode(GetParam().mode);
    EXPECT_EQ(panel.modeLabel()->text(), QString::fromUtf8(GetParam().text));
    EXPECT_EQ(textColour(panel.modeLabel()), GetParam().colour);
}

INSTANTIATE_TEST_SUITE_P(AllModes, DataModePanelModes,
                         ::testing::Values(ModeCase{0, "Live Data Mode", QColor(51, 153, 0)},
                                           ModeCase{1, "Demo Data Mode", QColor(204, 0, 0)},
                                           ModeCase{2, "Simulation Mode", QColor(0, 102, 204)},
                                           ModeCase{3, "Demo Data Tunnel", QColor(51, 153, 0)}));

TEST(DataModePanel, ModeOutsideTheKnownOnesKeepsThePreviousLine) {
    ccDataMode panel;
    panel.mDataMode(1);
    // These are the neighbours of the range 0 to 3 and the limits of qint64. The low 32 bits of
    // the minimum are all zero, so a panel that narrowed the mode to int would show "Live Data
    // Mode" for it.
    for (qint64 bad :
         {qint64{-1}, qint64{4}, std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()}) {
        panel.mDataMode(bad);
        EXPECT_EQ(panel.modeLabel()->text(), QStringLiteral("Demo Data Mode")) << bad;
        EXPECT_EQ(textColour(panel.modeLabel()), QColor(204, 0, 0)) << bad;
    }
}

TEST(DataModePanel, TitleIsSetAtBuildAndStaysAfterEachHostAssignment) {
    ccDataMode panel;
    EXPECT_EQ(panel.titleLabel()->text(), QStringLiteral("Data Mode:"));
    EXPECT_EQ(panel.oMain(), nullptr);
    // Spoiling the title first proves that setOMain writes it, even when the host stays null.
    panel.titleLabel()->setText(QStringLiteral("changed"));
    panel.setOMain(nullptr);
    EXPECT_EQ(panel.titleLabel()->text(), QStringLiteral("Data Mode:"));
    panel.setOMain(nullptr);
    EXPECT_EQ(panel.titleLabel()->text(), QStringLiteral("Data Mode:"));
}

TEST(DataModePanel, LabelsShowTextPlainAndTheBackgroundSetterChangesNothing) {
    ccDataMode panel;
    panel.mDataMode(0);
    EXPECT_EQ(panel.modeLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(panel.titleLabel()->textFormat(), Qt::PlainText);
    // Red is none of the mode colours, so a setter that reached the text would fail the colour
    // check.
    panel.SetBackgroundColor(Qt::red);
    EXPECT_EQ(panel.modeLabel()->text(), QStringLiteral("Live Data Mode"));
    EXPECT_EQ(textColour(panel.modeLabel()), QColor(51, 153, 0));
    EXPECT_EQ(panel.size(), QSize(170, 65));
}

TEST(DataModePanel, RendersSomething) {
    ccDataMode panel;
    panel.mDataMode(2);
    const QPixmap shot = panel.grab();
    EXPECT_FALSE(shot.isNull());
}
} // namespace
