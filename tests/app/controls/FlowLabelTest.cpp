/*
 * Checks the width a label computes from its text and how a flow layout places labels by that
 * width. The fixture installs a measurer with fixed character widths, so the expected positions
 * can be worked out by hand.
 */
#include "app/controls/FlowLabel.h"
#include "platform/gui/TextMeasurer.h"

#include <QFont>

#include <gtest/gtest.h>

namespace {
// Every character is 10 pixels wide, 15 in a bold font, whatever fonts the machine has.
class FixedMeasurer final : public TextMeasurer {
public:
    double width(const QFont& font, const QString& text) const override {
        // The fraction tells truncation from rounding: "abc" gives 30.9 + 6 = 36.9, which must
        // become 36 and not 37.
        return text.size() * (font.bold() ? 15.0 : 10.0) + 0.9;
    }
};

class FlowLabelTest : public ::testing::Test {
protected:
    FixedMeasurer measurer;
    FlowLabelTest() { TextMeasurer::install(&measurer); }
    // The installed pointer refers to a member of the fixture, so it is withdrawn before that
    // member is destroyed.
    ~FlowLabelTest() override { TextMeasurer::install(nullptr); }
};

TEST_F(FlowLabelTest, OptimalWidthIsTheTextWidthPlusSixTruncated) {
    FlowLabel label;
    EXPECT_EQ(label.GetOptimalWidth(), 6); // 0.9 + 6 truncated
    label.setText("abc");
    EXPECT_EQ(label.GetOptimalWidth(), 36);
    QFont bold = label.font();
    bold.setBold(true);
    label.setFont(bold);
    EXPECT_EQ(label.GetOptimalWidth(), 51);
}

TEST_F(FlowLabelTest, ShowsMarkupAsPlainText) {
    FlowLabel label("<b>x</b>");
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
}

TEST_F(FlowLabelTest, FlowLayoutPlacesLabelsByTheirOptimalWidth) {
    QWidget host;
    auto* layout = new FlowLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* first = new FlowLabel("abcd");   // 46
    auto* second = new FlowLabel("ab");    // 26
    auto* third = new FlowLabel("abcdef"); // 66: no room left on the first line
    auto* fixed = new FlowLabel("abcdefghij");
    for (FlowLabel* label : {first, second, third}) {
        label->AutoWidth = true;
        layout->addWidget(label);
    }
    fixed->AutoWidth = true;
    fixed->MaxWidth = 30;
    layout->addWidget(fixed);
    // The second label starts at 46 + 4 = 50 and ends at 76. The third would end at 80 + 66 = 146,
    // beyond 100, and wraps. The last is cut to 30 by MaxWidth, starts at 66 + 4 = 70 and ends at
    // exactly 100, which still fits.
    layout->setGeometry(QRect(0, 0, 100, 400));

    EXPECT_EQ(first->geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(first->width(), 46);
    EXPECT_EQ(second->geometry().topLeft(), QPoint(50, 0));
    EXPECT_EQ(second->width(), 26);
    EXPECT_EQ(third->x(), 0);
    EXPECT_GT(third->y(), 0);
    EXPECT_EQ(third->width(), 66);
    EXPECT_EQ(fixed->x(), 70);
    EXPECT_EQ(fixed->y(), third->y());
    EXPECT_EQ(fixed->width(), 30);
}
} // namespace
