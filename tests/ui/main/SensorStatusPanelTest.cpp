// The panel has a text constant named like GoogleTest's FAIL macro; this file never uses
// the macro.
#include <gtest/gtest.h>
#undef FAIL
#include "ui/main/ccSenserStatus.h"
#include "ui/main/ccSensorStatusIndicator.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {
const QString kEllipsis(QChar(0x2026));

// Counts the paint passes a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    // Returning false passes each event on to the lamp, so counting does not stop it from
    // painting. The counters live on the test's stack and die before the panel; Qt drops a
    // destroyed filter object from the widget by itself.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

class SensorStatusPanel : public ::testing::Test {
protected:
    // Showing and grabbing forces a first full paint, and processEvents then drains what the
    // opening queued. Without that, leftover paint events would be counted in tests that expect
    // none.
    SensorStatusPanel() {
        panel.show();
        panel.grab();
        QApplication::processEvents();
    }

    // The order matches LookCase::bottom: 0 communication, 1 self-test, 2 battery. The index is
    // unchecked, so it must stay within 0 to 2.
    ccSensorStatusIndicator* lamp(int index) const {
        return std::array{panel.ccCommunications, panel.ccSensorTest, panel.ccBattery}[index];
    }

    ccSenserStatus panel;
};

TEST_F(SensorStatusPanel, TitlesAndBackdropAfterOpening) {
    EXPECT_EQ(panel.titleLabel()->text(), QStringLiteral("Sensor Status"));
    EXPECT_EQ(panel.titleLabel()->palette().color(QPalette::WindowText), QColor(204, 204, 204));
    EXPECT_EQ(panel.ccCommunications->topLine()->text(), QStringLiteral("Communication"));
    EXPECT_EQ(panel.ccSensorTest->topLine()->text(), QStringLiteral("Sensor Test"));
    EXPECT_EQ(panel.ccBattery->topLine()->text(), QStringLiteral("Sensor Battery"));
    // Top to bottom in that order.
    EXPECT_LT(panel.ccCommunications->y(), panel.ccSensorTest->y());
    EXPECT_LT(panel.ccSensorTest->y(), panel.ccBattery->y());
    EXPECT_EQ(panel.c_FillColor(), QColor(51, 51, 51));
    EXPECT_EQ(panel.c_BorderColor(), QColor(0, 0, 0));
    EXPECT_TRUE(panel.b_DrawRectangle());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lamp(i)->FillColor, QColor(102, 102, 102));
        EXPECT_EQ(lamp(i)->BorderColor, QColor(153, 153, 153));
        // The recorded status starts at 0 while the look is grey, not the red that belongs to 0.
        // Tests that want the red look must therefore leave 0 first.
        EXPECT_EQ(lamp(i)->iLastStatus, 0);
        EXPECT_EQ(lamp(i)->topLine()->textFormat(), Qt::PlainText);
        EXPECT_EQ(lamp(i)->topLine()->width(), lamp(i)->width());
    }
}

// One reported status with the colours shared by the three lamps and the caption each lamp gives
// it.
struct LookCase {
    qint64 status;
    QColor fill;
    QColor border;
    const char* bottom[3]; // communication, self-test, battery
};

class SensorLampLooks : public SensorStatusPanel, public ::testing::WithParamInterface<LookCase> {};

TEST_P(SensorLampLooks, EachLampShowsTheStatusWithItsOwnCaption) {
    const LookCase& c = GetParam();
    for (int i = 0; i < 3; ++i) {
        // Pass through another state first so the look really changes.
        lamp(i)->SetStatus(c.status == 1 ? 0 : 1);
        // For status 0 the lamp goes 0, 1, 0, and for -1 it goes 0, 1, -1. For status 1 the detour
        // to 0 is no change on a fresh lamp, but the step to 1 is.
        lamp(i)->SetStatus(c.status);
        EXPECT_EQ(lamp(i)->FillColor, c.fill) << i;
        EXPECT_EQ(lamp(i)->BorderColor, c.border) << i;
        EXPECT_EQ(lamp(i)->bottomLine()->text(), QString::fromUtf8(c.bottom[i])) << i;
        EXPECT_EQ(lamp(i)->iLastStatus, c.status);
    }
}

INSTANTIATE_TEST_SUITE_P(
    AllStates, SensorLampLooks,
    ::testing::Values(
        LookCase{1, QColor(51, 136, 0), QColor(102, 187, 0), {"ACTIVE", "PASS", "PASS"}},
        LookCase{0, QColor(204, 0, 0), QColor(255, 51, 51), {"INACTIVE", "FAIL", "FAIL"}},
        LookCase{-1, QColor(102, 102, 102), QColor(153, 153, 153), {"WAITING\u2026", "\u2026", "\u2026"}}));

TEST_F(SensorStatusPanel, SameStatusAgainChangesAndRepaintsNothing) {
    ccSensorStatusIndicator* lampUnderTest = panel.ccCommunications;
    PaintCounter counter;
    lampUnderTest->installEventFilter(&counter);

    lampUnderTest->SetStatus(1);
    QApplication::processEvents();
    EXPECT_GT(counter.paints, 0);

    // Writing to the label directly plants a text the lamp does not know of; a second SetStatus(1)
    // that rewrote the caption would erase it. The events are processed before the counter is
    // cleared, so the marker's own repaint is not counted.
    lampUnderTest->bottomLine()->setText(QStringLiteral("marker"));
    QApplication::processEvents();
    counter.paints = 0;
    lampUnderTest->SetStatus(1);
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);
    EXPECT_EQ(lampUnderTest->bottomLine()->text(), QStringLiteral("marker"));
}

TEST_F(SensorStatusPanel, FirstStatusZeroKeepsTheNoReportLook) {
    // Equal to the recorded 0, so it is taken as a repeat: the grey look stays and no caption is
    // written.
    panel.ccBattery->SetStatus(0);
    EXPECT_EQ(panel.ccBattery->FillColor, QColor(102, 102, 102));
    EXPECT_EQ(panel.ccBattery->BorderColor, QColor(153, 153, 153));
    EXPECT_TRUE(panel.ccBattery->bottomLine()->text().isEmpty());
}

TEST_F(SensorStatusPanel, UnknownStatusIsRecordedButKeepsTheLook) {
    ccSensorStatusIndicator* lampUnderTest = panel.ccSensorTest;
    // The detour over -1 makes the following 0 a real change, which gives the red look and the
    // "FAIL" caption checked below.
    lampUnderTest->SetStatus(-1);
    lampUnderTest->SetStatus(0);
    PaintCounter counter;
    lampUnderTest->installEventFilter(&counter);
    // The values just outside the known range -1 to 1, and the lowest possible one. Each differs
    // from the status before it, so a repaint is expected although colours and caption stay as 0
    // left them.
    for (qint64 bad : {qint64{2}, qint64{-2}, std::numeric_limits<qint64>::min()}) {
        counter.paints = 0;
        lampUnderTest->SetStatus(bad);
        QApplication::processEvents();
        EXPECT_EQ(lampUnderTest->iLastStatus, bad);
        EXPECT_EQ(lampUnderTest->FillColor, QColor(204, 0, 0));
        EXPECT_EQ(lampUnderTest->bottomLine()->text(), QStringLiteral("FAIL"));
        EXPECT_GT(counter.paints, 0) << bad;
    }
    // A known state afterwards applies its look again, even the one shown before.
    lampUnderTest->SetStatus(0);
    EXPECT_EQ(lampUnderTest->iLastStatus, 0);
    lampUnderTest->SetStatus(1);
    EXPECT_EQ(lampUnderTest->bottomLine()->text(), QStringLiteral("PASS"));
}

TEST_F(SensorStatusPanel, LampBodyIsPaintedInTheStateColour) {
    // A fresh lamp already holds 0, so it must pass through -1 to turn red.
    panel.ccCommunications->SetStatus(-1);
    panel.ccCommunications->SetStatus(0);
    const QImage image = panel.ccCommunications->grab().toImage();
    ASSERT_FALSE(image.isNull());
    // The lower body is below the highlight and the text lines' glyphs at its left edge.
    const QColor body(image.pixel(4, image.height() - 8));
    EXPECT_EQ(body, QColor(204, 0, 0));
}

TEST_F(SensorStatusPanel, RendersSomething) {
    panel.ccCommunications->SetStatus(1);
    panel.ccSensorTest->SetStatus(0);
    panel.ccBattery->SetStatus(-1);
    EXPECT_FALSE(panel.grab().isNull());
}
} // namespace
