/*
 * Puts texts into the settings table and numbers into the preferences, loads a fresh settings
 * object, and checks which value its field ends up with and how often the refusal is logged. The
 * integer settings run through a table of ranges crossed with generated texts, while the app start
 * and the data repeat have tables of their own. Later tests follow a refused value into the
 * application log, and the timer into the alarm it controls. Each case stores first and loads
 * second, because a stored text reaches the fields by way of a load.
 */
#include "MonitorFixture.h"

#include "monitor/SettingsKeys.h"

#include "core/CapturedMessages.h"
#include "datafile/clsT_Settings.h"
#include "datafile/gDataFile.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace {

using gDataFile::clsT_Settings;

// Texts as a damaged or hand-edited data file may hold them, read back through a real
// data file by a fresh settings object.
class StoredSettingsTest : public MonitorFixture {
protected:
    // Goes through the string setter even for integer settings, so that a text such as "abc" can
    // get into the file at all.
    void Store(QLatin1String key, const QString& text) {
        clsT_Settings::setStringValue(key, main.Location(), text);
    }
    // Loads a new settings object and counts the log lines that name `key`.
    qsizetype LoadCountingLogLines(QLatin1String key) {
        // The capture has to exist before the load, or the lines written during the load would be
        // missed.
        CapturedMessages log;
        LoadSettings();
        const QStringList lines = log.lines();
        return std::count_if(lines.cbegin(), lines.cend(), [&](const QString& line) {
            // The blank after the key ends the match there, so a longer key that begins with the
            // same letters is not counted.
            return line.contains(QStringLiteral("setting ") + key + QLatin1Char(' '));
        });
    }
};

// Both bounds are inclusive. The member pointer lets one loop check every listed field.
struct IntegerRange {
    QLatin1String key;
    qint64 cSystemSettings::*field;
    qint64 lowest;
    qint64 highest;
    qint64 defaultValue;
};

// Some defaults sit on a bound, so falling back and clamping can look alike at one end: auto_size
// gives 2 for "3" either way. The other end tells them apart, as "-1" must also give 2 and not 0.
const IntegerRange kRanges[] = {
    {SettingsKeys::data_mod, &cSystemSettings::iDataMode, 0, 3, 1},
    {SettingsKeys::mode_change_timer, &cSystemSettings::iModeChangeTimer, 2, 120, 30},
    {SettingsKeys::alarm_mode_threshold, &cSystemSettings::iAlarmModeThreshold, 1, 8, 1},
    {SettingsKeys::alarm_range_setting, &cSystemSettings::iAlarmRangeSetting, 0, 2, 0},
    {SettingsKeys::auto_size, &cSystemSettings::iAutoSize, 0, 2, 2},
    {SettingsKeys::system_failure_alert, &cSystemSettings::iSystemFailureAlert, 1, 2, 1},
    {SettingsKeys::alarm_mode_active, &cSystemSettings::iAlarmModeActive, 0, 2, 1},
    {SettingsKeys::alarm_mode_cleared, &cSystemSettings::iAlarmModeCleared, 0, 2, 1},
    {SettingsKeys::warning_mode_active, &cSystemSettings::iWarningModeActive, 0, 2, 1},
    {SettingsKeys::warning_mode_cleared, &cSystemSettings::iWarningModeCleared, 0, 2, 1},
    {SettingsKeys::caution_mode_active, &cSystemSettings::iCautionModeActive, 0, 2, 1},
    {SettingsKeys::caution_mode_cleared, &cSystemSettings::iCautionModeCleared, 0, 2, 1},
};

// The value alone cannot show a refusal where the default is also a bound: for auto_size both "2"
// and "3" give 2. The flag adds whether a log line is due.
struct StoredText {
    QString text;
    qint64 value;
    bool refused;
};

// Derives the texts from the bounds. For 2 to 120 with default 30, "2", "120", " 120 " and "+2"
// are accepted, while "1", "121", "120abc" and "2.5" are refused and give 30.
std::vector<StoredText> TextsFor(const IntegerRange& r) {
    const auto number = [](qint64 v) {
        return QString::number(v);
    };
    const qint64 d = r.defaultValue;
    // The long numbers lie around the 64-bit limits: 9223372036854775807 still fits and is merely
    // out of range, while 9223372036854775808 and -9223372036854775809 do not fit at all. All of
    // them must end in the default.
    return {
        {number(r.lowest), r.lowest, false},
        {number(r.highest), r.highest, false},
        {QLatin1Char(' ') + number(r.highest) + QLatin1Char(' '), r.highest, false},
        {QLatin1Char('+') + number(r.lowest), r.lowest, false},
        {number(r.lowest - 1), d, true},
        {number(r.highest + 1), d, true},
        {QStringLiteral("-5"), d, true},
        {QStringLiteral("abc"), d, true},
        {QString(), d, true},
        {number(r.highest) + QStringLiteral("abc"), d, true},
        {QStringLiteral("99999999999"), d, true},
        {QStringLiteral("9223372036854775807"), d, true},
        {QStringLiteral("9223372036854775808"), d, true},
        {QStringLiteral("-9223372036854775809"), d, true},
        {QStringLiteral("1e300"), d, true},
        {number(r.lowest) + QStringLiteral(".5"), d, true},
        {QStringLiteral("nan"), d, true},
    };
}

TEST_F(StoredSettingsTest, AnIntegerOutsideItsRangeOrNoWholeNumberGivesTheDefaultWithOneLogLine) {
    for (const IntegerRange& r : kRanges) {
        for (const StoredText& t : TextsFor(r)) {
            // The last text of each key, "nan", stays in the file when the loop moves on to the
            // next key, so later loads refuse it again. Counting log lines by key keeps those
            // refusals out of the result.
            Store(r.key, t.text);
            const qsizetype logLines = LoadCountingLogLines(r.key);
            // A unique_ptr has no ->* operator, so the member pointer is applied to the raw
            // pointer.
            EXPECT_EQ(main.settings.get()->*r.field, t.value)
                << r.key.data() << " = \"" << t.text.toStdString() << '"';
            EXPECT_EQ(logLines, t.refused ? 1 : 0) << r.key.data() << " = \"" << t.text.toStdString() << '"';
        }
    }
}

// The fallback lives in the object alone. A load leaves the refused text in place, and a save then
// overwrites it with the field's value, here 30.
TEST_F(StoredSettingsTest, ARefusedValueIsLeftInTheFileUntilTheNextSave) {
    Store(SettingsKeys::mode_change_timer, QStringLiteral("abc"));
    LoadSettings();
    EXPECT_EQ(StoredSetting(SettingsKeys::mode_change_timer).toString(), QStringLiteral("abc"));
    main.settings->SavePrefs();
    EXPECT_EQ(StoredSetting(SettingsKeys::mode_change_timer).toString(), QStringLiteral("30"));
}

TEST_F(StoredSettingsTest, AMissingIntegerStillStoresItsDefaultWithoutALogLine) {
    // A row that is gone differs from a row with empty text: the empty text is refused and logged,
    // while the missing row is filled with the default in silence.
    gDataFile::gDB()->SQLExecute(QStringLiteral("DELETE FROM t_settings WHERE VarName = ?"),
                                 {QString(SettingsKeys::alarm_mode_threshold)});
    EXPECT_EQ(LoadCountingLogLines(SettingsKeys::alarm_mode_threshold), 0);
    EXPECT_EQ(main.settings->iAlarmModeThreshold, 1);
    EXPECT_EQ(StoredSetting(SettingsKeys::alarm_mode_threshold).toString(), QStringLiteral("1"));
}

TEST_F(StoredSettingsTest, AnAppStartThatIsNoMomentGivesThePresentMoment) {
    // Taken once for all cases. The exact comparison below works because the fixture's clock
    // stands still unless a test advances it.
    const double now = Clock::totalSecondsNow();
    // Being a number is not enough: "9e15" and "1e300" are finite doubles, yet are refused as
    // moments. 3800000000 is beyond a signed 32-bit integer and must come through whole, with or
    // without a decimal part.
    const struct {
        const char* text;
        double seconds;
        bool refused;
    } cases[] = {
        {"3800000000.0", 3800000000.0, false},
        {"3800000000", 3800000000.0, false},
        {"abc", now, true},
        {"", now, true},
        {"1e300", now, true},
        {"-1e300", now, true},
        {"inf", now, true},
        {"nan", now, true},
        {"9e15", now, true},
    };
    for (const auto& c : cases) {
        Store(SettingsKeys::appstart, QString::fromLatin1(c.text));
        const qsizetype logLines = LoadCountingLogLines(SettingsKeys::appstart);
        EXPECT_TRUE(main.settings->dtmAppStart.isValid()) << c.text;
        EXPECT_EQ(TotalSeconds::fromDateTime(main.settings->dtmAppStart), c.seconds) << c.text;
        EXPECT_EQ(logLines, c.refused ? 1 : 0) << c.text;
    }
}

TEST_F(StoredSettingsTest, ADataRepeatOutsideItsChoicesGivesOff) {
    // This setting lives in the preferences, not in the settings table, so Store is not used. 3 is
    // the highest value kept; 4 and -1, just outside, both give 0.
    const struct {
        qint64 stored;
        qint64 used;
    } cases[] = {{0, 0}, {3, 3}, {4, 0}, {-1, 0}, {std::numeric_limits<qint64>::max(), 0}};
    for (const auto& c : cases) {
        Preferences::setIntegerValue(PreferenceKeys::data_autoRepeat, c.stored);
        LoadSettings();
        EXPECT_EQ(main.settings->iDataAutoRepeat, c.used) << c.stored;
    }
}

// The container loads its settings twice as it starts. The person who reads the Error Log
// report learns of each fallback once per start, and so does stderr.
TEST_F(StoredSettingsTest, AFallbackReachesTheApplicationLogOncePerStart) {
    Store(SettingsKeys::mode_change_timer, QStringLiteral("abc"));
    Preferences::setIntegerValue(PreferenceKeys::data_autoRepeat, 9);
    // The " = " after the key ties the pattern to the fallback message. An underscore in a LIKE
    // pattern matches any one character, itself included, so the keys need no escaping.
    const auto logRowsNaming = [this](const QString& key) {
        return cell(QStringLiteral("SELECT COUNT(*) FROM t_log WHERE logmessage LIKE ?"),
                    {QStringLiteral("%setting ") + key + QStringLiteral(" = %")})
            .toLongLong();
    };

    CapturedMessages captured;
    LoadSettings();
    // A second load of the same object meets the same stored "abc" and must stay silent, so the
    // object has to keep track of what it has already reported.
    main.settings->LoadPrefs();

    EXPECT_EQ(logRowsNaming(SettingsKeys::mode_change_timer), 1);
    EXPECT_EQ(logRowsNaming(PreferenceKeys::data_autoRepeat), 1);
    EXPECT_EQ(cell(QStringLiteral("SELECT logmessage FROM t_log WHERE logmessage LIKE ?"),
                   {QStringLiteral("%mode_change_timer%")})
                  .toString(),
              QStringLiteral("Stored setting mode_change_timer = \"abc\" is not valid; 30 is used instead."));
    const QStringList lines = captured.lines();
    EXPECT_EQ(std::count_if(lines.cbegin(), lines.cend(),
                            [](const QString& line) {
                                return line.contains(QStringLiteral("Stored setting mode_change_timer "));
                            }),
              1);

    // The next start says it again.
    LoadSettings();
    // Nothing was saved, so "abc" is still stored, and the new object has not reported it yet: one
    // row per object makes 2.
    EXPECT_EQ(logRowsNaming(SettingsKeys::mode_change_timer), 2);
}

// What the station does with the timer it read: an alarm-range flash enters Alarm for the
// timer's length, neither ending at once nor raising.
TEST_F(StoredSettingsTest, AStoredModeChangeTimerGivesAnAlarmOfASaneLength) {
    // The limits 2 and 120 are kept, and their neighbours 1 and 121 give 30. "12.9" gives 30 as
    // well; it is not cut to 12.
    const struct {
        const char* text;
        qint64 minutes;
    } cases[] = {
        {"30", 30}, {"2", 2},    {"120", 120},        {"0", 30},     {"1", 30},    {"121", 30},
        {"-5", 30}, {"abc", 30}, {"99999999999", 30}, {"1e300", 30}, {"12.9", 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A day is longer than the longest alarm here, 120 minutes, so the flash of one case is
        // well past when the next begins.
        clock.advance(24 * 3600);
        Store(SettingsKeys::mode_change_timer, QString::fromLatin1(c.text));
        LoadSettings();
        // Built after the load, so that the controllers work with the settings object just loaded.
        BuildControllers();
        ASSERT_NO_THROW(FlashNow(QStringLiteral("UA")));
        EXPECT_TRUE(alarm->IsInAlarm());
        EXPECT_DOUBLE_EQ(alarm->TimeLeftInAlarm(), c.minutes * 60.0);
        // Stops one second short of the end: for 30 minutes that is 1799 of 1800 seconds, leaving
        // 1.0. The next second brings 0.0, and at that very moment the alarm counts as over.
        clock.advance(c.minutes * 60 - 1);
        EXPECT_TRUE(alarm->IsInAlarm());
        EXPECT_DOUBLE_EQ(alarm->TimeLeftInAlarm(), 1.0);
        clock.advance(1);
        EXPECT_DOUBLE_EQ(alarm->TimeLeftInAlarm(), 0.0);
        EXPECT_FALSE(alarm->IsInAlarm());
    }
}

// The field is public: whatever a caller puts there, the seconds and the flash windows are
// worked out without overflow.
TEST_F(StoredSettingsTest, ATimerFieldOfAnySizeGivesSecondsAndWindowsWithoutOverflow) {
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    main.settings->iModeChangeTimer = kMax;
    // The product is held at the 64-bit limit. Multiplying in doubles would give about 5.5e20
    // instead, and the exact comparison would fail.
    EXPECT_EQ(main.settings->GetModeChangeTimerSeconds(), static_cast<double>(kMax));
    main.settings->iModeChangeTimer = kMin;
    EXPECT_EQ(main.settings->GetModeChangeTimerSeconds(), static_cast<double>(kMin));
    main.settings->iModeChangeTimer = 153722867280912930; // just past what 64 bits hold in seconds
    // Sixty times this value is 9223372036854775800, which as a double rounds to the same number
    // as kMax.
    EXPECT_EQ(main.settings->GetModeChangeTimerSeconds(), static_cast<double>(kMax));

    for (qint64 minutes : {kMax, qint64{99999999999}, qint64{153722867280912930}}) {
        SCOPED_TRACE(minutes);
        clock.advance(24 * 3600);
        // A load would turn each of these into 30, since they exceed 120, so they are set past the
        // stored text.
        Configure(minutes);
        BuildControllers();
        ASSERT_NO_THROW(FlashNow(QStringLiteral("UA")));
        EXPECT_TRUE(alarm->IsInAlarm());
        EXPECT_GT(alarm->TimeLeftInAlarm(), 0.0);
    }
}

} // namespace
