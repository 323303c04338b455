// The indicator's caption constants share their names with GoogleTest's FAIL macro; this
// file never uses the macro.
#include <gtest/gtest.h>
#undef FAIL
#include "ui/main/cvsMode.h"

#include "datafile/DataFileFixture.h"
#include "datafile/clsT_Comm.h"
#include "mail/clsMail.h"
#include "monitor/cSystemSettings.h"
#include "monitor/clsModeController.h"
#include "monitor/clsModeControllerCaution.h"
#include "monitor/clsModeControllerWarning.h"
#include "monitor/itrMain.h"
#include "platform/Clock.h"
#include "platform/gui/TextMeasurer.h"
#include "support/PixelRatioGrab.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <memory>

// gtest finds PrintTo through the namespace of its argument, so the overload has to sit where
// QString lives. The macro pair opens that namespace when Qt is built with one and is empty
// otherwise.
QT_BEGIN_NAMESPACE
// Failures show texts as text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {
// Stands in the indicator and in the mail engine for a time of change that is not known. The tests
// compare both against this one constant.
const QString kNoEndYet = QStringLiteral("...");

// The container as the indicator sees it; every answer is set by the test.
class FakeStation : public itrMain {
public:
    QString Location() const override { return {}; }
    cSystemSettings* GetSysSettings() const override { return settings.get(); }
    // Resets the repeat mode as well as counting. After a silencing click the next
    // DisplaySystemMode therefore finds no repeating sound, which the click test relies on when it
    // expects the prompt to stay away.
    void ClearRepeat() override {
        ++clearRepeatCalls;
        repeatMode = 0;
    }
    clsModeController* GetAlarmController() const override { return alarm; }
    clsModeControllerCaution* GetCautionController() const override { return caution; }
    clsModeControllerWarning* GetWarningController() const override { return warning; }
    int GetSensorCommunicationState() const override { return communication; }
    qint64 GetSystemMode() const override { return systemMode; }
    int GetTimerRepeatMode() const override { return repeatMode; }
    bool IsDataIsInsufficient() const override { return dataInsufficient; }
    bool IsVisible() const override { return visible; }
    clsMail* MailEngine() const override { return mail; }

    // Owned here, unlike the mail engine and the three controllers below, which are borrowed
    // pointers kept alive by the fixture. The controllers stay null in the plain ModeIndicator
    // fixture, so its displays have no end time to show.
    std::unique_ptr<cSystemSettings> settings;
    clsMail* mail = nullptr;
    clsModeController* alarm = nullptr;
    clsModeControllerWarning* warning = nullptr;
    clsModeControllerCaution* caution = nullptr;
    qint64 systemMode = 0;
    int repeatMode = 0;
    // The tests use 1 for working communication, 0 for failed and -1 for no report. With
    // insufficient data and mode 0, both 0 and -1 bring up the awaiting message, while 1 leaves
    // the message empty.
    int communication = 1;
    bool dataInsufficient = false;
    bool visible = true;
    int clearRepeatCalls = 0;
};

// Widths proportional to the font's pixel size, so a fit can be worked out by hand.
class ScaledMeasurer final : public TextMeasurer {
public:
    // Registers itself for its own lifetime, so a test opens a block around it and asks for sizes
    // inside that block. Two of them must not overlap: the first to be destroyed installs null and
    // takes the other one out as well.
    explicit ScaledMeasurer(double perPixel) : mPerPixel(perPixel) { TextMeasurer::install(this); }
    ~ScaledMeasurer() override { TextMeasurer::install(nullptr); }
    // The text is ignored, so a caption's length plays no part. The font must have its size set in
    // pixels, because Qt reports a pixel size of -1 for a font sized in points.
    double width(const QFont& font, const QString&) const override { return font.pixelSize() * mPerPixel; }

private:
    double mPerPixel;
};

// Collects pictures for a person to look at; the tests check no more than that saving worked.
// mkpath also succeeds when the folder exists, so calling this again for each picture does no
// harm.
QString outputFolder() {
    const QString folder =
        QDir(QString::fromStdString(::testing::TempDir())).filePath(QStringLiteral("mode-indicator"));
    QDir().mkpath(folder);
    return folder;
}

void sendMouse(QWidget& widget, QEvent::Type type, QPoint at) {
    // Qt expects the buttons still held after the event, so a release reports none. A move sent
    // through here counts as a drag with the left button down; the pointer test builds its own
    // moves where it needs plain hovering.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), widget.mapToGlobal(QPointF(at)), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    // sendEvent delivers at once, so the effects of the event can be checked as soon as this
    // returns and the event may live on the stack.
    QApplication::sendEvent(&widget, &event);
}

// Silencing needs both the press and the release on the button. Tests that separate the two call
// sendMouse directly.
void click(QWidget& widget, QPoint at) {
    sendMouse(widget, QEvent::MouseButtonPress, at);
    sendMouse(widget, QEvent::MouseButtonRelease, at);
}

// Sets up an indicator on a fake container with a mail engine but no mode controllers. Tests
// change the station's answers, call display and read the result from the indicator, its composed
// picture or the mail texts. Members are destroyed in reverse order, so the indicator goes first,
// while the station and mail it was given still exist.
class ModeIndicator : public ::testing::Test {
protected:
    // The folder is static state of cvsMode and so is shared by the indicators of the whole
    // process. A test that changes it has to put it back.
    static void SetUpTestSuite() { cvsMode::setPictureFolder(QStringLiteral(FULGARA_RESOURCES_DIR)); }

    ModeIndicator() {
        station.settings = std::make_unique<cSystemSettings>(station);
        // The program's defaults: each sound once.
        station.settings->iAlarmModeActive = 1;
        // In these settings 1 means the sound plays once and 2 that it repeats. With 1 everywhere
        // no alert mode prompts for silence until a test asks for it.
        station.settings->iWarningModeActive = 1;
        station.settings->iCautionModeActive = 1;
        station.settings->iSystemFailureAlert = 1;
        // Keeps whatever the mail engine does on its timer out of the tests, so the texts they
        // read come from the display calls.
        mail.timer()->stop();
        station.mail = &mail;
        // The pixel positions and widths in the tests are worked out for this size. It is set
        // before the container, because handing over the container composes the picture.
        indicator.resize(170, 203);
        indicator.setOMain(&station);
    }

    // The order is caution, warning, alarm, sensor, the same as in DisplaySystemMode and the
    // reverse of the mode numbers 3, 2, 1. The arguments are all doubles, so a swapped pair
    // compiles without complaint.
    void display(double caution, double warning, double alarm, double sensor = 0) {
        indicator.DisplaySystemMode(caution, warning, alarm, sensor);
    }

    // Reads the composed picture and not the painted widget, so no paint event is needed. The
    // coordinates are image pixels, which match the widget's logical ones only at a pixel ratio of
    // 1.
    QColor pixel(int x, int y) const { return indicator.picImage().pixelColor(x, y); }

    FakeClock clock;
    FakeStation station;
    clsMail mail;
    cvsMode indicator;
};

// ---- display states ----

struct StateCase {
    // Serves as the file name of the saved picture and, with its hyphens replaced, as the name of
    // the test.
    const char* name;
    qint64 systemMode;
    bool insufficient;
    int communication;
    qint64 state;
    // The message is the text in the body under the button, while the caption is written on the
    // button itself. Failure is the one state in the table that has both.
    const char* message;
    const char* caption;
    QColor button; // body colour of the button
};

class ModeIndicatorStates : public ModeIndicator, public ::testing::WithParamInterface<StateCase> {};

TEST_P(ModeIndicatorStates, ModeAndDataStateChooseTheDisplay) {
    const StateCase& c = GetParam();
    station.systemMode = c.systemMode;
    station.dataInsufficient = c.insufficient;
    station.communication = c.communication;
    // The four times are equal and well above zero, so the outcome can depend only on the mode,
    // the data state and the communication.
    display(600, 600, 600, 600);

    EXPECT_EQ(indicator.iCurrentMode(), c.state);
    EXPECT_EQ(indicator.sMessage(), QString::fromUtf8(c.message));
    EXPECT_EQ(cvsMode::CaptionText(indicator.iCurrentMode()), QString::fromUtf8(c.caption));
    EXPECT_FALSE(indicator.bShowSilence());
    // The lower left of the button's body, below the gloss and clear of the caption.
    EXPECT_EQ(pixel(17, 60), c.button);
    // Around the indicator's rounded body: white once the container is set.
    EXPECT_EQ(pixel(0, 0), QColor(255, 255, 255));
    EXPECT_EQ(pixel(8, 100), QColor(51, 51, 51));

    // Grabbing runs the widget's paint event, which the pixel checks on the composed picture above
    // do not touch.
    const QPixmap shot = indicator.grab();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(
        shot.save(QDir(outputFolder()).filePath(QString::fromUtf8(c.name) + QStringLiteral(".png")), "PNG"));
}

// A running alert outranks the data state: mode 1 with insufficient data and communication -1
// still gives a plain Alarm without a message. In mode 0 the insufficient flag picks grey instead
// of green, and only then does the communication state decide whether the awaiting message
// appears.
INSTANTIATE_TEST_SUITE_P(
    EachModeAndDataState, ModeIndicatorStates,
    ::testing::Values(
        StateCase{"alarm", 1, false, 1, cvsMode::Alarm, "", "Alarm", QColor(204, 0, 0)},
        StateCase{"alarm-insufficient", 1, true, -1, cvsMode::Alarm, "", "Alarm", QColor(204, 0, 0)},
        StateCase{"warning", 2, false, 1, cvsMode::Warning, "", "Warning", QColor(255, 102, 0)},
        StateCase{"caution", 3, false, 1, cvsMode::Caution, "", "Caution", QColor(238, 187, 0)},
        StateCase{"failure", -1, false, 0, cvsMode::Failure, "Failure", "Failure", QColor(176, 176, 176)},
        StateCase{"no-lightning", 0, false, 1, cvsMode::NoLightning, "NO LIGHTNING DETECTED", "",
                  QColor(51, 136, 0)},
        StateCase{"sensor-wait", 0, true, 1, cvsMode::NoLightningGray, "", "", QColor(176, 176, 176)},
        StateCase{"awaiting-failed", 0, true, 0, cvsMode::NoLightningGray, "AWAITING SENSOR MESSAGE", "",
                  QColor(176, 176, 176)},
        StateCase{"awaiting-no-report", 0, true, -1, cvsMode::NoLightningGray, "AWAITING SENSOR MESSAGE", "",
                  QColor(176, 176, 176)}),
    [](const ::testing::TestParamInfo<StateCase>& param) {
        std::string name = param.param.name;
        // gtest accepts only letters, digits and underscores in a parameter name, so
        // "no-lightning" becomes "no_lightning". The picture file keeps the hyphen.
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

// The fixture has handed over the container but requested no display, so this is the picture
// composed by setOMain alone.
TEST_F(ModeIndicator, BeforeTheFirstDisplayNoButtonAndNoEndTime) {
    EXPECT_EQ(indicator.iCurrentMode(), cvsMode::None);
    EXPECT_EQ(indicator.sNextModeChangeTime(), kNoEndYet);
    EXPECT_TRUE(indicator.sMessage().isEmpty());
    EXPECT_EQ(indicator.c_FillColor(), QColor(51, 51, 51));
    EXPECT_EQ(indicator.c_BorderColor(), QColor(0, 0, 0));
    EXPECT_TRUE(indicator.b_DrawRectangle());
    // With a mode set this spot shows the button's colour. The plain body colour here proves that
    // no button was drawn.
    EXPECT_EQ(pixel(17, 60), QColor(51, 51, 51));
    // The next-change frame is there, its body below its gloss.
    EXPECT_EQ(pixel(30, 188), QColor(102, 102, 102));
    EXPECT_TRUE(indicator.grab().save(QDir(outputFolder()).filePath(QStringLiteral("none.png")), "PNG"));
}

TEST_F(ModeIndicator, WithoutContainerNothingIsShownOrChanged) {
    cvsMode lone;
    lone.resize(170, 203);
    // Counted after the resize, so that compositions made while building and sizing the widget do
    // not blur the comparison.
    const int compositions = lone.compositionCount();
    lone.DisplaySystemMode(100, 100, 100, 100);
    EXPECT_EQ(lone.iCurrentMode(), cvsMode::None);
    EXPECT_EQ(lone.compositionCount(), compositions);
    // The picture has no white backing and is not painted.
    EXPECT_EQ(lone.picImage().pixelColor(0, 0).alpha(), 0);
    QImage shot(lone.size(), QImage::Format_ARGB32);
    shot.fill(Qt::transparent);
    // Leaving out DrawWindowBackground stops Qt from filling the background itself. The image
    // starts transparent, so an alpha of 0 afterwards means that the paint event drew nothing at
    // this spot.
    lone.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(shot.pixelColor(85, 100).alpha(), 0);
}

TEST_F(ModeIndicator, HiddenContainerPaintsNothingButStillComposes) {
    // This is the container's own answer from IsVisible, not the visibility of the indicator
    // widget.
    station.visible = false;
    station.systemMode = 1;
    const int compositions = indicator.compositionCount();
    display(600, 600, 600);
    // Composing goes on while hidden, so the picture is already up to date when the container
    // becomes visible again.
    EXPECT_GT(indicator.compositionCount(), compositions);
    EXPECT_EQ(indicator.picImage().pixelColor(17, 60), QColor(204, 0, 0));
    QImage shot(indicator.size(), QImage::Format_ARGB32);
    shot.fill(Qt::transparent);
    indicator.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(shot.pixelColor(17, 60).alpha(), 0);
}

// ---- time texts ----

struct TimeCase {
    double secondsLeft;
    const char* time;
    // Tells which unit goes with the number. Exactly 60 seconds still counts as seconds; 60.5 is
    // already shown in minutes.
    bool minutes;
    const char* mailText;
};

class ModeIndicatorTimes : public ModeIndicator, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(ModeIndicatorTimes, TimeLeftIsShownAndHandedToTheMail) {
    const TimeCase& c = GetParam();
    // The same rule in each alert mode, each from its own time left.
    for (qint64 mode : {1, 2, 3}) {
        SCOPED_TRACE(mode);
        station.systemMode = mode;
        // Given to the two modes that are not running. 5000 seconds would come out as more than 80
        // minutes, which no row expects, so reading the time of the wrong mode fails the test.
        const double other = 5000;
        display(mode == 3 ? c.secondsLeft : other, mode == 2 ? c.secondsLeft : other,
                mode == 1 ? c.secondsLeft : other);
        EXPECT_EQ(indicator.sTime(), QString::fromUtf8(c.time));
        EXPECT_EQ(indicator.bMinutes(), c.minutes);
        EXPECT_EQ(mail.sTimeLeftInMode, QString::fromUtf8(c.mailText));
    }
}

// Above 60 seconds the text is in minutes rounded up, but a half second over does not start a new
// one: 61 gives 2 and 121 gives 3, while 60.5 gives 1 and 120.5 gives 2. From 60 down it is in
// rounded seconds padded to two digits, so 59.6 gives 60 and 0.4 gives 00. The value -999 is shown
// as an error text, which also reaches the mail.
INSTANTIATE_TEST_SUITE_P(
    Table, ModeIndicatorTimes,
    ::testing::Values(TimeCase{61, "2", true, "2 Minutes"}, TimeCase{60.5, "1", true, "1 Minutes"},
                      TimeCase{120.5, "2", true, "2 Minutes"}, TimeCase{121, "3", true, "3 Minutes"},
                      TimeCase{60, "60", false, "60 Seconds"}, TimeCase{59.6, "60", false, "60 Seconds"},
                      TimeCase{5, "05", false, "05 Seconds"}, TimeCase{0.4, "00", false, "00 Seconds"},
                      TimeCase{-999, "*error*", false, "*error* Seconds"}));

// In mode 0 with insufficient data the countdown comes from the fourth time, the sensor's. The
// three mode times are zero here, so a countdown taken from one of them would show.
TEST_F(ModeIndicator, SensorWaitCountsDownWithoutAnErrorCase) {
    station.dataInsufficient = true;
    display(0, 0, 0, 61);
    EXPECT_EQ(indicator.sTime(), QStringLiteral("2"));
    EXPECT_TRUE(indicator.bMinutes());
    EXPECT_EQ(indicator.sNextMode(), QStringLiteral("No Lightning Detected"));
    display(0, 0, 0, 7);
    EXPECT_EQ(indicator.sTime(), QStringLiteral("07"));
    EXPECT_FALSE(indicator.bMinutes());
    EXPECT_EQ(mail.sTimeLeftInMode, QStringLiteral("07 Seconds"));

    // Communication lost: the message takes over, the countdown stays as it was.
    station.communication = 0;
    display(0, 0, 0, 3);
    EXPECT_EQ(indicator.sMessage(), QStringLiteral("AWAITING SENSOR MESSAGE"));
    // Three seconds were passed in, yet the old text remains. While a message is shown the time
    // text is stale, so it must not be read as the current countdown.
    EXPECT_EQ(indicator.sTime(), QStringLiteral("07"));
}

// ---- next mode ----

struct NextCase {
    qint64 systemMode;
    // Same order as the parameters of DisplaySystemMode, so a row can be passed straight through.
    double caution, warning, alarm;
    const char* next;
};

class ModeIndicatorNextMode : public ModeIndicator, public ::testing::WithParamInterface<NextCase> {};

TEST_P(ModeIndicatorNextMode, ModeThatFollowsComesFromTheTimesLeft) {
    const NextCase& c = GetParam();
    station.systemMode = c.systemMode;
    display(c.caution, c.warning, c.alarm);
    EXPECT_EQ(indicator.sNextMode(), QString::fromUtf8(c.next));
}

INSTANTIATE_TEST_SUITE_P(Table, ModeIndicatorNextMode,
                         ::testing::Values(NextCase{1, 300, 100.005, 100, "Caution Mode"},
                                           NextCase{1, 100, 100.005, 100, "No Lightning Detected"},
                                           NextCase{1, 300, 200, 100, "Warning Mode"},
                                           NextCase{1, 100.02, 100, 100, "Caution Mode"},
                                           NextCase{2, 200, 100, 0, "Caution Mode"},
                                           NextCase{2, 100.005, 100, 0, "No Lightning Detected"},
                                           NextCase{3, 100, 0, 0, "No Lightning Detected"},
                                           NextCase{0, 0, 0, 0, "No Lightning Detected"}));

// ---- silence prompt ----

TEST_F(ModeIndicator, PromptOnlyWhileTheModesOwnSoundRepeats) {
    struct Case {
        qint64 systemMode;
        // A pointer to the setting that belongs to the mode, so that one loop can switch exactly
        // that setting while the others keep their value.
        qint64 cSystemSettings::*setting;
    };
    const Case cases[] = {{1, &cSystemSettings::iAlarmModeActive},
                          {2, &cSystemSettings::iWarningModeActive},
                          {3, &cSystemSettings::iCautionModeActive},
                          {-1, &cSystemSettings::iSystemFailureAlert}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.systemMode);
        station.systemMode = c.systemMode;
        cSystemSettings& s = *station.settings;
        // The other three settings are left on repeat. An indicator that looked at the wrong one
        // would prompt in the first step below.
        s.iAlarmModeActive = s.iWarningModeActive = s.iCautionModeActive = s.iSystemFailureAlert = 2;
        s.*c.setting = 1; // this mode's sound plays once; the others would repeat
        station.repeatMode = 2;
        display(600, 600, 600);
        EXPECT_FALSE(indicator.bShowSilence());

        // Now the setting allows repeating, but no sound is repeating at the moment, so there is
        // nothing to silence.
        s.*c.setting = 2;
        station.repeatMode = 0;
        display(600, 600, 600);
        EXPECT_FALSE(indicator.bShowSilence());

        // Both conditions hold for the first time: the mode's own setting is 2 and the container
        // reports a repeating sound.
        station.repeatMode = 2;
        display(600, 600, 600);
        EXPECT_TRUE(indicator.bShowSilence());
    }

    // All clear prompts whenever a sound repeats, whatever the settings say.
    station.systemMode = 0;
    station.settings->iAlarmModeActive = 0;
    // Covers both the green and the grey all-clear display.
    for (bool insufficient : {false, true}) {
        station.dataInsufficient = insufficient;
        station.repeatMode = 2;
        display(0, 0, 0, 600);
        EXPECT_TRUE(indicator.bShowSilence()) << insufficient;
        station.repeatMode = 0;
        display(0, 0, 0, 600);
        EXPECT_FALSE(indicator.bShowSilence()) << insufficient;
    }
}

TEST_F(ModeIndicator, ClickOnTheButtonSilencesAndTheNextUpdateKeepsItSilent) {
    station.systemMode = 2;
    station.settings->iWarningModeActive = 2;
    station.repeatMode = 2;
    display(600, 400, 0);
    ASSERT_TRUE(indicator.bShowSilence());
    EXPECT_TRUE(
        indicator.grab().save(QDir(outputFolder()).filePath(QStringLiteral("warning-silence.png")), "PNG"));

    // Records the MouseDown signal. It is sent on a press wherever the pointer is, on the button
    // or off it, and not on a release.
    QList<QPoint> pressed;
    QObject::connect(&indicator, &cvsMode::MouseDown, [&](int x, int y) { pressed.append(QPoint(x, y)); });

    // Just outside each edge of the button: nothing.
    const int width = indicator.width();
    // At a width of 170 the button covers x from 10 to 160 and y from 10 to 76, bounds included.
    // The first four points miss it by one pixel on the left, right, top and bottom; the last lies
    // well below.
    for (QPoint outside :
         {QPoint(9, 40), QPoint(width - 9, 40), QPoint(80, 9), QPoint(80, 77), QPoint(80, 150)}) {
        click(indicator, outside);
        EXPECT_TRUE(indicator.bShowSilence()) << outside.x() << "," << outside.y();
    }
    // Pressed on the button but released off it: nothing either.
    sendMouse(indicator, QEvent::MouseButtonPress, QPoint(80, 40));
    sendMouse(indicator, QEvent::MouseButtonRelease, QPoint(80, 120));
    EXPECT_TRUE(indicator.bShowSilence());
    EXPECT_EQ(station.clearRepeatCalls, 0);
    // Five clicks outside plus the single press on the button. The releases add nothing.
    EXPECT_EQ(pressed.size(), 6);
    EXPECT_EQ(pressed.first(), QPoint(9, 40));

    // The bottom right corner is on the button, bounds included.
    click(indicator, QPoint(width - 10, 76));
    EXPECT_FALSE(indicator.bShowSilence());
    EXPECT_EQ(station.clearRepeatCalls, 1);
    EXPECT_EQ(pressed.size(), 7);

    // The warning setting is still 2, but the click made the station drop its repeat mode to 0.
    // That is what keeps the prompt from coming back with this update.
    display(600, 400, 0);
    EXPECT_FALSE(indicator.bShowSilence());
    // Without a prompt, a click on the button does nothing but tell the owner.
    click(indicator, QPoint(10, 10));
    EXPECT_EQ(station.clearRepeatCalls, 1);
    EXPECT_EQ(pressed.size(), 8);
}

TEST_F(ModeIndicator, PointerShowsTheFingerOverTheButtonOnlyWhilePrompting) {
    station.systemMode = 0;
    // No prompt is showing yet, so even a move across the button's area must leave the arrow.
    sendMouse(indicator, QEvent::MouseMove, QPoint(80, 40));
    EXPECT_EQ(indicator.cursor().shape(), Qt::ArrowCursor);

    station.repeatMode = 2;
    display(0, 0, 0);
    ASSERT_TRUE(indicator.bShowSilence());
    // Built by hand because sendMouse would report the left button as held. This is a pointer that
    // merely hovers, and it is sent twice.
    QMouseEvent move(QEvent::MouseMove, QPointF(80, 40), indicator.mapToGlobal(QPointF(80, 40)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&indicator, &move);
    EXPECT_EQ(indicator.cursor().shape(), Qt::PointingHandCursor);
    QMouseEvent below(QEvent::MouseMove, QPointF(80, 120), indicator.mapToGlobal(QPointF(80, 120)),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&indicator, &below);
    EXPECT_EQ(indicator.cursor().shape(), Qt::ArrowCursor);

    QApplication::sendEvent(&indicator, &move);
    // The last move left the pointer over the button. No further move arrives once it has left the
    // widget, so the leave event itself has to restore the arrow.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&indicator, &leave);
    EXPECT_EQ(indicator.cursor().shape(), Qt::ArrowCursor);
}

// ---- recomposition ----

TEST_F(ModeIndicator, SettersRecomposeOnlyOnARealChange) {
    // Pairs each text setter with its getter, so that one loop can check that the four follow the
    // same rule.
    struct TextSetter {
        const char* name;
        void (cvsMode::*set)(const QString&);
        QString (cvsMode::*get)() const;
    };
    const TextSetter texts[] = {
        {"sTime", &cvsMode::setSTime, &cvsMode::sTime},
        {"sNextMode", &cvsMode::setSNextMode, &cvsMode::sNextMode},
        {"sNextModeChangeTime", &cvsMode::setSNextModeChangeTime, &cvsMode::sNextModeChangeTime},
        {"sMessage", &cvsMode::setSMessage, &cvsMode::sMessage}};
    for (const TextSetter& t : texts) {
        SCOPED_TRACE(t.name);
        int before = indicator.compositionCount();
        (indicator.*t.set)(QStringLiteral("Caution Mode"));
        EXPECT_EQ(indicator.compositionCount(), before + 1);
        (indicator.*t.set)(QStringLiteral("CAUTION mode"));
        // Texts that differ only in case count as equal. The setter then skips the composition and
        // also keeps the old spelling, which the getter check below shows.
        EXPECT_EQ(indicator.compositionCount(), before + 1);
        EXPECT_EQ((indicator.*t.get)(), QStringLiteral("Caution Mode"));
        (indicator.*t.set)(QStringLiteral("Warning Mode"));
        EXPECT_EQ(indicator.compositionCount(), before + 2);
    }

    int before = indicator.compositionCount();
    indicator.setBMinutes(indicator.bMinutes());
    indicator.setBShowSilence(indicator.bShowSilence());
    indicator.setICurrentMode(indicator.iCurrentMode());
    // Three calls with the values already in place leave the count alone.
    EXPECT_EQ(indicator.compositionCount(), before);
    indicator.setBMinutes(!indicator.bMinutes());
    indicator.setBShowSilence(!indicator.bShowSilence());
    indicator.setICurrentMode(cvsMode::Caution);
    // One composition for each of the three changes. Setters compose at once and do not gather
    // changes, so the count can be read straight after the calls.
    EXPECT_EQ(indicator.compositionCount(), before + 3);

    // Colours are only stored.
    before = indicator.compositionCount();
    indicator.setC_FillColor(QColor(1, 2, 3));
    indicator.setC_BorderColor(QColor(4, 5, 6));
    indicator.setB_DrawRectangle(false);
    EXPECT_EQ(indicator.compositionCount(), before);
    // The container handed over again: always composed.
    indicator.setOMain(&station);
    EXPECT_EQ(indicator.compositionCount(), before + 1);
}

TEST_F(ModeIndicator, SameDisplayAgainComposesNothingButRewritesTheMailTexts) {
    station.systemMode = 1;
    display(300, 200, 100);
    const int before = indicator.compositionCount();
    // Marks the mail texts so that a rewrite can be seen. The indicator's own setters skip equal
    // values, but the mail must get its texts on each request all the same.
    mail.sTimeLeftInMode = QStringLiteral("stale");
    mail.sNextModeChangeTime = QStringLiteral("stale");
    display(300, 200, 100);
    EXPECT_EQ(indicator.compositionCount(), before);
    // Alarm has 100 seconds left, which rounds up to 2 minutes. The time of change is the three
    // dots, as this fixture has no controller to supply an end.
    EXPECT_EQ(mail.sTimeLeftInMode, QStringLiteral("2 Minutes"));
    EXPECT_EQ(mail.sNextModeChangeTime, kNoEndYet);
}

TEST_F(ModeIndicator, NoMailEngineIsNoFault) {
    station.mail = nullptr;
    station.systemMode = 1;
    display(300, 200, 100);
    // The indicator's own texts are still updated when there is no mail engine to hand them to.
    EXPECT_EQ(indicator.sTime(), QStringLiteral("2"));
}

// ---- drawing ----

TEST_F(ModeIndicator, CaptionShrinksPointByPointButNeverBelowEight) {
    station.systemMode = 3;
    display(600, 0, 0);
    {
        // 5 pixels of width per pixel of size: 130 at 26 is not narrower than 170 - 40.
        ScaledMeasurer measurer(5.0);
        // The size starts at 32, where the width would be 160, and goes down by one until the
        // width is below 130. At 25 it is 125, the first that fits.
        EXPECT_EQ(indicator.CaptionTextSize(), 25);
    }
    {
        ScaledMeasurer measurer(4.0);
        // 32 times 4 is 128, already below 130, so the start size is kept.
        EXPECT_EQ(indicator.CaptionTextSize(), 32);
    }
    {
        // A caption far too wide at every size.
        ScaledMeasurer measurer(1000.0);
        // Even 8 gives a width of 8000. The search stops there instead of running on to sizes of
        // zero or less.
        EXPECT_EQ(indicator.CaptionTextSize(), 8);
        // Done inside the block, while the wide measurer is still installed. The mode was Caution,
        // so this is a real change and does compose.
        indicator.setICurrentMode(cvsMode::Alarm); // composes with the caption at its floor
        EXPECT_FALSE(indicator.picImage().isNull());
    }
    // No caption: the start size.
    station.systemMode = 0;
    display(0, 0, 0);
    EXPECT_EQ(indicator.CaptionTextSize(), 32);
}

TEST_F(ModeIndicator, MessageWordsTakeALineEach) {
    station.systemMode = 0;
    display(0, 0, 0);
    ASSERT_EQ(indicator.sMessage(), QStringLiteral("NO LIGHTNING DETECTED"));
    // Text rows of the three words (baselines 100, 116 and 132); below the last word and
    // above the frame, where the unit and next-mode lines would be, stays the body colour.
    auto rowHasText = [&](int top, int bottom) {
        // Any pixel that differs from the body colour counts, smoothed glyph edges included. The
        // columns from 8 to 161 stay inside the body, clear of its border.
        for (int y = top; y <= bottom; ++y)
            for (int x = 8; x < 162; ++x)
                if (pixel(x, y) != QColor(51, 51, 51))
                    return true;
        return false;
    };
    EXPECT_TRUE(rowHasText(92, 99));
    EXPECT_TRUE(rowHasText(108, 115));
    EXPECT_TRUE(rowHasText(124, 131));
    // The unit and the next mode are left out while a message is shown.
    EXPECT_FALSE(rowHasText(136, 150));

    station.systemMode = 1;
    display(600, 600, 600);
    // The counterpart to the empty rows above: in a mode without a message the same area does hold
    // text, so the check looks in the right place.
    EXPECT_TRUE(rowHasText(136, 140)); // the next mode's line
}

// A screen of high density shows what ratio 1 shows, drawn at its own pixels: the prompting
// caption and the time, and the message words. The button answers the same logical area
// at every ratio. Each case is a test of its own, as each ratio's run hands back one picture.
struct RatioCase {
    const char* name;
    qint64 systemMode;
    int repeatMode;
};

class ModeIndicatorAtRatios : public ModeIndicator, public ::testing::WithParamInterface<RatioCase> {};

TEST_P(ModeIndicatorAtRatios, ShowsAsAtRatioOneAndSharp) {
    const RatioCase& c = GetParam();
    station.systemMode = c.systemMode;
    station.settings->iAlarmModeActive = 2;
    station.repeatMode = c.repeatMode;
    display(600, 400, 200);
    // Taken before the clicks, because silencing removes the prompt from the picture.
    const QImage atOne = indicator.grab().toImage();

    // Just below the button, then its bottom row.
    click(indicator, QPoint(80, cvsMode::kButtonOffset + cvsMode::kButtonHeight + 1));
    // A click one row too low changes nothing: the prompting case still prompts, and the other
    // case had no prompt to begin with.
    EXPECT_EQ(indicator.bShowSilence(), c.repeatMode == 2);
    click(indicator, QPoint(80, cvsMode::kButtonOffset + cvsMode::kButtonHeight));
    EXPECT_FALSE(indicator.bShowSilence());

    // In a run started for another ratio this hands the picture back and the test ends there.
    // Otherwise the run goes on to grab at each ratio and compare with its own picture.
    if (PixelRatioGrab::handBack(atOne))
        return;
    for (double ratio : PixelRatioGrab::kRatios)
        PixelRatioGrab::expectSameAndSharp(atOne, PixelRatioGrab::grabAt(ratio), ratio);
}

INSTANTIATE_TEST_SUITE_P(Table, ModeIndicatorAtRatios,
                         ::testing::Values(RatioCase{"alarm_prompting", 1, 2},
                                           RatioCase{"all_clear_message", 0, 0}),
                         [](const ::testing::TestParamInfo<RatioCase>& param) {
                             return std::string(param.param.name);
                         });

TEST_F(ModeIndicator, MissingPicturesDrawNothingAndBreakNothing) {
    // The icon in the middle of the all-clear buttons is there with the shipped pictures.
    EXPECT_NE(indicator.ButtonPicture(cvsMode::NoLightning).pixelColor(75, 33), QColor(51, 136, 0));
    // The icon covers this spot, so a colour other than the button's plain one shows that it was
    // loaded and drawn.
    EXPECT_NE(indicator.ButtonPicture(cvsMode::NoLightningGray).pixelColor(75, 33), QColor(176, 176, 176));
    // The gloss lightens the top of a button.
    EXPECT_NE(indicator.ButtonPicture(cvsMode::Alarm).pixelColor(75, 17), QColor(204, 0, 0));

    // Changed before the new indicator is built. The fixture's own indicator was made with the
    // shipped pictures, so it cannot stand in for this case.
    cvsMode::setPictureFolder(QDir(outputFolder()).filePath(QStringLiteral("no-such-folder")));
    cvsMode bare;
    bare.resize(170, 203);
    bare.setOMain(&station);
    // Without icon and gloss the same spots show the bare button colour, the opposite of the
    // checks above.
    EXPECT_EQ(bare.ButtonPicture(cvsMode::NoLightning).pixelColor(75, 33), QColor(51, 136, 0));
    EXPECT_EQ(bare.ButtonPicture(cvsMode::NoLightningGray).pixelColor(75, 33), QColor(176, 176, 176));
    EXPECT_EQ(bare.ButtonPicture(cvsMode::Alarm).pixelColor(75, 17), QColor(204, 0, 0));
    station.systemMode = 0;
    bare.DisplaySystemMode(0, 0, 0, 0);
    EXPECT_FALSE(bare.grab().isNull());
    // The folder is shared, so later tests would draw without pictures if it stayed changed. The
    // checks above are EXPECTs and not ASSERTs, so a failed one does not skip this line.
    cvsMode::setPictureFolder(QStringLiteral(FULGARA_RESOURCES_DIR));
}

TEST_F(ModeIndicator, LongTimeTextHasNoZone) {
    const QDateTime moment(QDate(2024, 6, 3), QTime(14, 7, 9));
    const QString text = cvsMode::LongTimeText(TotalSeconds::fromDateTime(moment));
    // Only minutes and seconds are looked for, because the hour may read 14 or 2 depending on the
    // locale.
    EXPECT_TRUE(text.contains(QStringLiteral("07:09"))) << text.toStdString();
    const QString zone = moment.timeZoneAbbreviation();
    // A string contains the empty string, so without this guard an empty abbreviation would fail
    // the check.
    if (!zone.isEmpty()) {
        EXPECT_FALSE(text.contains(zone)) << text.toStdString();
    }
    // Taking out the zone must not leave a blank at either end.
    EXPECT_EQ(text, text.trimmed());
}

// ---- with the real mode controllers ----

// A data file, the settings loaded from it and the three controllers, as the container
// builds them; mode-change timer 2 minutes.
class ModeIndicatorWithControllers : public DataFileFixture {
protected:
    static void SetUpTestSuite() { cvsMode::setPictureFolder(QStringLiteral(FULGARA_RESOURCES_DIR)); }

    void SetUp() override {
        // The base class comes first, as the settings below are loaded from the data file it
        // provides.
        DataFileFixture::SetUp();
        station.settings =
            std::make_unique<cSystemSettings>(station, [] { return QStringLiteral("127.0.0.1"); });
        station.settings->LoadPrefs();
        // Set after LoadPrefs, which could otherwise overwrite it, and before the controllers are
        // built.
        station.settings->iModeChangeTimer = 2;
        caution = std::make_unique<clsModeControllerCaution>(station);
        warning = std::make_unique<clsModeControllerWarning>(station);
        alarm = std::make_unique<clsModeController>(1, station);
        station.caution = caution.get();
        station.warning = warning.get();
        station.alarm = alarm.get();
        mail = std::make_unique<clsMail>();
        mail->timer()->stop();
        station.mail = mail.get();
        indicator.resize(170, 203);
        // Comes last, because handing over the container composes at once and the station should
        // have its answers ready by then.
        indicator.setOMain(&station);
    }

    // Takes down what SetUp built in reverse order, before the base class ends its own work on the
    // data file. The station's borrowed pointers are not cleared, so no display may be requested
    // after this.
    void TearDown() override {
        mail.reset();
        alarm.reset();
        warning.reset();
        caution.reset();
        station.settings.reset();
        DataFileFixture::TearDown();
    }

    void flash(const QString& code) {
        // The time comes from the fake clock, so a flash lands exactly where the test has advanced
        // to.
        const QDateTime now = clock.now().toLocalTime();
        // The controllers count the logged messages.
        gDataFile::clsT_Comm::AddComm(station.Location(), code, now, false);
        const bool isAlarm = code == QLatin1String("UA");
        const bool isWarning = code == QLatin1String("UW");
        // A flash also feeds the milder modes: "UA" reaches all three controllers, "UW" warning
        // and caution, and other codes caution alone. That is why an alarm later steps down
        // through warning and caution instead of ending at once.
        caution->SetFlash(now, isAlarm, isAlarm || isWarning);
        if (isAlarm || isWarning)
            warning->SetFlash(now, isAlarm);
        if (isAlarm)
            alarm->SetFlash(now, false);
    }

    // The display request as the container makes it: the modes' times left, asked in turn.
    void update() {
        const double a = alarm->TimeLeftInAlarm();
        const double w = warning->TimeLeftInAlarm();
        const double c = caution->TimeLeftInAlarm();
        // The most severe mode with time left wins. A time of exactly 0 counts as over, so a mode
        // ends at its end time and not a second later.
        station.systemMode = a > 0 ? 1 : w > 0 ? 2 : c > 0 ? 3 : 0;
        indicator.DisplaySystemMode(c, w, a, 0);
    }

    // Expected texts go through the same formatter as the indicator's, so the comparisons hold in
    // any locale.
    static QString timeOfDay(int hour, int minute, int second) {
        return cvsMode::LongTimeText(
            TotalSeconds::fromDateTime(QDateTime(QDate(2024, 6, 3), QTime(hour, minute, second))));
    }

    // Declared before the controllers, which are built on it, so it is also destroyed after them.
    FakeStation station;
    std::unique_ptr<clsModeControllerCaution> caution;
    std::unique_ptr<clsModeControllerWarning> warning;
    std::unique_ptr<clsModeController> alarm;
    std::unique_ptr<clsMail> mail;
    cvsMode indicator;
};

TEST_F(ModeIndicatorWithControllers, EndTimeOfTheRunningModeFollowsEachChange) {
    // 12:00:00 one caution flash: Caution to 12:02:00.
    flash(QStringLiteral("UC"));
    update();
    EXPECT_EQ(indicator.iCurrentMode(), cvsMode::Caution);
    EXPECT_EQ(indicator.sNextModeChangeTime(), timeOfDay(12, 2, 0));
    EXPECT_EQ(mail->sNextModeChangeTime, timeOfDay(12, 2, 0));
    // Exactly 120 seconds are left, which makes 2 full minutes.
    EXPECT_EQ(mail->sTimeLeftInMode, QStringLiteral("2 Minutes"));
    EXPECT_EQ(indicator.sNextMode(), QStringLiteral("No Lightning Detected"));

    // 12:00:30 an alarm flash: Alarm to 12:02:30, then Warning to 12:03:30 and Caution to
    // 12:04:30. The reset to "..." and the new end happen in the same request.
    clock.advance(30);
    flash(QStringLiteral("UA"));
    const int before = indicator.compositionCount();
    update();
    EXPECT_EQ(indicator.iCurrentMode(), cvsMode::Alarm);
    EXPECT_EQ(indicator.sNextModeChangeTime(), timeOfDay(12, 2, 30));
    // Warning outlasts alarm by 60 seconds, far more than the tolerance for ending together.
    EXPECT_EQ(indicator.sNextMode(), QStringLiteral("Warning Mode"));
    EXPECT_GT(indicator.compositionCount(), before);
    EXPECT_TRUE(
        indicator.grab().save(QDir(outputFolder()).filePath(QStringLiteral("alarm-with-end.png")), "PNG"));

    // Moves to 12:02:30, the exact end of the alarm. Its time left is no longer above 0, so update
    // picks warning.
    clock.advance(120);
    update();
    EXPECT_EQ(indicator.iCurrentMode(), cvsMode::Warning);
    EXPECT_EQ(indicator.sNextModeChangeTime(), timeOfDay(12, 3, 30));
    EXPECT_EQ(indicator.sNextMode(), QStringLiteral("Caution Mode"));
    // The 60 seconds from 12:02:30 to 12:03:30 are the boundary value and are still given in
    // seconds.
    EXPECT_EQ(mail->sTimeLeftInMode, QStringLiteral("60 Seconds"));

    clock.advance(60);
    update();
    EXPECT_EQ(indicator.iCurrentMode(), cvsMode::Caution);
    EXPECT_EQ(indicator.sNextModeChangeTime(), timeOfDay(12, 4, 30));

    // Caution ends in All Clear: the time of change is "..." and stays so.
    clock.advance(60);
    update();
    EXPECT_EQ(indicator.iCurrentMode(), cvsMode::NoLightning);
    EXPECT_EQ(indicator.sNextModeChangeTime(), kNoEndYet);
    EXPECT_EQ(mail->sNextModeChangeTime, kNoEndYet);
    // A second request within all clear: the mail text is written again and must not pick up an
    // end time left over from caution.
    clock.advance(5);
    update();
    EXPECT_EQ(mail->sNextModeChangeTime, kNoEndYet);
}

} // namespace
