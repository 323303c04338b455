/*
 * Checks how the label places its name and distance, chooses miles or kilometres, discards and
 * rebuilds its two cached pictures, and swaps them while blinking. The fixture installs a fixed
 * text measurer and owns a bare host, and its Label helper prepares a label that has its distance
 * text but no pictures yet. Tests then fill the pictures through CreatePictures, or by painting
 * with grab, and scan pixels by colour to find where the ink lies. Blink ticks are called by hand,
 * so the blink tests never wait for the timer.
 */
#include "ui/main/ccBlinkerText.h"

#include "monitor/cSystemSettings.h"
#include "monitor/itrMain.h"
#include "platform/gui/TextMeasurer.h"
#include "support/PixelRatioGrab.h"

#include <QDir>
#include <QImage>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Every character 6.72 pixels wide, so "20 mi" measures 33.6.
class FixedMeasurer final : public TextMeasurer {
public:
    // Ignores the font, so the measured widths do not vary with the fonts installed on the
    // machine.
    double width(const QFont&, const QString& text) const override { return 6.72 * text.size(); }
};

// A host with a settings object and nothing else; the settings object loads nothing.
class UnitHost : public itrMain {
public:
    UnitHost() : settings(*this) {}
    QString Location() const override { return {}; }
    cSystemSettings* GetSysSettings() const override { return hasSettings ? &settings : nullptr; }
    // Mutable because the const GetSysSettings hands out a non-const pointer to it.
    mutable cSystemSettings settings;
    bool hasSettings = true;
};

// Bounds of the matching pixels, all inclusive. The start values lose to the first match in min
// and max, so right stays at -1 exactly when nothing matched.
struct Extent {
    int left = 1 << 20;
    int right = -1;
    int bottom = -1;
    bool found() const { return right >= 0; }
};

// Where pixels of exactly this colour lie within the columns [from, to).
Extent extentOf(const QImage& picture, const QColor& colour, int from = 0, int to = 1 << 20) {
    Extent e;
    // rgb() carries full alpha and the match is exact, so blended pixels at glyph edges do not
    // count here, whereas inkOf does count them.
    const QRgb wanted = colour.rgb();
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = from; x < std::min(to, picture.width()); ++x) {
            if (picture.pixel(x, y) != wanted)
                continue;
            e.left = std::min(e.left, x);
            e.right = std::max(e.right, x);
            e.bottom = std::max(e.bottom, y);
        }
    }
    return e;
}

// Any pixel that is not the background within the columns.
Extent inkOf(const QImage& picture, const QColor& background, int from, int to) {
    Extent e;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = from; x < std::min(to, picture.width()); ++x) {
            if (picture.pixel(x, y) == background.rgb())
                continue;
            e.left = std::min(e.left, x);
            e.right = std::max(e.right, x);
            e.bottom = std::max(e.bottom, y);
        }
    }
    return e;
}

// Writes below the current working directory and replaces a picture of the same name. No check
// depends on the files.
void saveForReview(const QImage& picture, const QString& name) {
    const QString folder = QDir::current().filePath(QStringLiteral("range-label-pictures"));
    QDir().mkpath(folder);
    picture.save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// In the regular look of type 1 the name is kCaution and the distance kGrey, on white. The blink
// look turns both texts black on red.
const QColor kWhite(0xFF, 0xFF, 0xFF);
const QColor kRed(0xFF, 0x00, 0x00);
const QColor kBlack(0x00, 0x00, 0x00);
const QColor kGrey(0x99, 0x99, 0x99);
const QColor kCaution(0xCC, 0x99, 0x00);
} // namespace

class RangeLabelTest : public ::testing::Test {
protected:
    void SetUp() override { TextMeasurer::install(&measurer); }
    // The installed pointer refers to a fixture member, so it is withdrawn before that member is
    // destroyed.
    void TearDown() override { TextMeasurer::install(nullptr); }

    // SetDistanceLabels comes last because the text depends on both the type and the unit, which
    // is reached through the host.
    std::unique_ptr<ccBlinkerText> Label(qint64 type, int height = 20) {
        auto label = std::make_unique<ccBlinkerText>();
        label->resize(130, height);
        label->setIType(type);
        label->setOMain(&host);
        label->SetDistanceLabels();
        return label;
    }

    FixedMeasurer measurer;
    // Labels keep using the host after Label returns. As a fixture member it outlives the labels
    // local to a test body.
    UnitHost host;
};

TEST_F(RangeLabelTest, TheLabelShowsAsAtRatioOneAndSharp) {
    auto label = Label(2);
    const QImage atOne = label->grab().toImage();
    if (PixelRatioGrab::handBack(atOne))
        return;
    for (double ratio : PixelRatioGrab::kRatios)
        PixelRatioGrab::expectSameAndSharp(atOne, PixelRatioGrab::grabAt(ratio), ratio);
}

TEST_F(RangeLabelTest, CautionInMilesDrawsNameAndDistanceOnBaseline17) {
    auto label = Label(1);
    EXPECT_EQ(label->sDistanceLabel, QStringLiteral("20 mi"));
    label->CreatePictures();
    const QImage& regular = label->mPicRegular();
    saveForReview(regular, QStringLiteral("caution-regular"));
    // Stops the test on a wrong size, since the corner reads below need a picture of 130 by 20.
    ASSERT_EQ(regular.size(), QSize(130, 20));
    EXPECT_EQ(regular.pixel(0, 0), kWhite.rgb());
    EXPECT_EQ(regular.pixel(129, 19), kWhite.rgb());

    // The name starts at x 7 (a glyph may sit a pixel or two inside its advance).
    const Extent name = extentOf(regular, kCaution);
    ASSERT_TRUE(name.found());
    EXPECT_GE(name.left, 7);
    EXPECT_LE(name.left, 9);
    EXPECT_EQ(name.bottom, 16); // "Caution" has no descender: its ink ends above baseline 17

    // "20 mi" is 33.6 pixels wide by the fixed metrics, so it is drawn from x 130 - 37 = 93.
    const Extent distance = extentOf(regular, kGrey);
    ASSERT_TRUE(distance.found());
    EXPECT_GE(distance.left, 93);
    EXPECT_LE(distance.left, 95);
    EXPECT_EQ(distance.bottom, 16);

    const QImage& blink = label->mPicBlink();
    saveForReview(blink, QStringLiteral("caution-blink"));
    EXPECT_EQ(blink.pixel(0, 0), kRed.rgb());
    EXPECT_EQ(blink.pixel(129, 19), kRed.rgb());
    // Both texts are black in this look, so colour cannot tell them apart and separate column
    // ranges do.
    const Extent blinkName = extentOf(blink, kBlack, 0, 80);
    const Extent blinkDistance = extentOf(blink, kBlack, 90, 130);
    // Without a match, left would still be 1048576 and pass the lower bounds below, so a match is
    // required first.
    ASSERT_TRUE(blinkName.found());
    ASSERT_TRUE(blinkDistance.found());
    EXPECT_GE(blinkName.left, 7);
    EXPECT_GE(blinkDistance.left, 93);
    EXPECT_FALSE(extentOf(blink, kCaution).found());
    EXPECT_FALSE(extentOf(blink, kGrey).found());
}

TEST_F(RangeLabelTest, TheBaselineFollowsTheHeight) {
    struct Case {
        int height;
        int lastInkRow; // baseline - 1
    };
    // The last ink row lies 4 above the height at 20 but 5 above it at 22 and 24, so a constant
    // offset from the bottom edge would not pass.
    for (const Case c : {Case{20, 16}, Case{22, 17}, Case{24, 19}}) {
        auto label = Label(3, c.height);
        label->CreatePictures();
        EXPECT_EQ(inkOf(label->mPicRegular(), kWhite, 0, 130).bottom, c.lastInkRow) << c.height;
    }
}

TEST_F(RangeLabelTest, DistanceTextsFollowTheUnitAndOnlyAChangeRebuildsThePictures) {
    struct Case {
        qint64 type;
        QString miles;
        QString kilometres;
    };
    const Case cases[] = {{1, "20 mi", "32 km"}, {2, "10 mi", "16 km"}, {3, "5 mi", "8 km"}};
    for (const Case& c : cases) {
        // The host is shared by all rounds, and the previous one left it on kilometres.
        host.settings.bKilometers = false;
        // The first call sets the text although the label's own unit already reads miles.
        auto label = Label(c.type);
        EXPECT_EQ(label->sDistanceLabel, c.miles);
        // The pictures must exist before the unit changes, or the null checks below would prove
        // nothing.
        label->CreatePictures();
        host.settings.bKilometers = true;
        label->SetDistanceLabels();
        EXPECT_EQ(label->sDistanceLabel, c.kilometres);
        EXPECT_TRUE(label->mPicRegular().isNull());
        EXPECT_TRUE(label->mPicBlink().isNull());
        label->CreatePictures();
        label->SetDistanceLabels();
        EXPECT_FALSE(label->mPicRegular().isNull()) << "a second call with the same unit changes nothing";
    }
}

TEST_F(RangeLabelTest, WithoutHostOrSettingsTheDistanceStaysEmpty) {
    // Covers two ways to have no unit: no host at all, then a host that returns null settings.
    for (bool withHost : {false, true}) {
        ccBlinkerText label;
        label.setIType(2);
        host.hasSettings = false;
        if (withHost)
            label.setOMain(&host);
        label.SetDistanceLabels();
        EXPECT_TRUE(label.sDistanceLabel.isEmpty());
        label.CreatePictures();
        // Nothing resized this label, so 130 by 20 comes from the label itself.
        EXPECT_EQ(label.mPicRegular().size(), QSize(130, 20));
        host.hasSettings = true;
    }
}

TEST_F(RangeLabelTest, AnUnsetTypePaintsPlainPictures) {
    ccBlinkerText label;
    // With a host and settings present, the missing type alone accounts for the empty pictures.
    label.setOMain(&host);
    label.SetDistanceLabels();
    label.CreatePictures();
    EXPECT_FALSE(inkOf(label.mPicRegular(), kWhite, 0, 130).found());
    EXPECT_FALSE(inkOf(label.mPicBlink(), kRed, 0, 130).found());
}

TEST_F(RangeLabelTest, WritingTheTypeDiscardsThePicturesUntilTheNextPaint) {
    auto label = Label(1);
    // Label builds no pictures, so painting has to create them here.
    label->grab();
    EXPECT_FALSE(label->mPicRegular().isNull());
    label->setIType(3);
    EXPECT_TRUE(label->mPicRegular().isNull());
    const QImage shown = label->grab().toImage();
    EXPECT_FALSE(label->mPicRegular().isNull());
    // The label is not blinking, so this red comes from the regular look of type 3 and not from
    // the blink background.
    EXPECT_TRUE(extentOf(shown.convertToFormat(QImage::Format_RGB32), kRed).found());
}

TEST_F(RangeLabelTest, ResizingKeepsThePicturesOfTheirFirstSize) {
    auto label = Label(1);
    label->CreatePictures();
    // The pictures already exist, so neither the resize nor the repaint may replace them.
    label->resize(200, 30);
    label->grab();
    EXPECT_EQ(label->mPicRegular().size(), QSize(130, 20));
}

TEST_F(RangeLabelTest, BlinkingStartsOnTheBlinkLookAndSwitchesEveryTick) {
    auto label = Label(1);
    label->CreatePictures();
    // Compares addresses: ShownPicture has to return a reference to the cached picture itself, not
    // a copy.
    EXPECT_EQ(&label->ShownPicture(), &label->mPicRegular());
    EXPECT_FALSE(label->tmrBlink()->isActive());
    EXPECT_EQ(label->tmrBlink()->interval(), 2000);

    label->SetBlinkStatus(true);
    EXPECT_TRUE(label->tmrBlink()->isActive());
    EXPECT_EQ(&label->ShownPicture(), &label->mPicBlink()); // at once
    label->tmrBlink_Action();                               // 2 s
    EXPECT_EQ(&label->ShownPicture(), &label->mPicRegular());
    label->tmrBlink_Action(); // 4 s
    EXPECT_EQ(&label->ShownPicture(), &label->mPicBlink());

    // Asking again changes nothing: the phase stays.
    label->tmrBlink_Action();
    // The third tick left the regular look showing. A restart would jump back to the blink look,
    // which is how the next check would notice it.
    label->SetBlinkStatus(true);
    EXPECT_EQ(&label->ShownPicture(), &label->mPicRegular());

    label->SetBlinkStatus(false);
    EXPECT_FALSE(label->tmrBlink()->isActive());
    EXPECT_EQ(&label->ShownPicture(), &label->mPicRegular());
    label->SetBlinkStatus(false);
    EXPECT_FALSE(label->bIsBlinking());
}

TEST_F(RangeLabelTest, StoppingDuringTheBlinkPhaseShowsTheRegularLookAtOnce) {
    auto label = Label(2);
    label->SetBlinkStatus(true);
    // No tick has run, so the label is still in its first blink phase. RGB32 makes the alpha
    // opaque, as the comparison with rgb() needs, and the corner pixel shows only background.
    const QImage blinkShown = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(blinkShown.pixel(0, 0), kRed.rgb());
    label->SetBlinkStatus(false);
    const QImage regularShown = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(regularShown.pixel(0, 0), kWhite.rgb());
}
