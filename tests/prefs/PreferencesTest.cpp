/*
 * Exercises the preference store through its static calls: typed getters with defaults, setters,
 * strict integer reading, removal, window geometry text and use from two threads. The fixture
 * resets the store around each test, so short keys such as "k" can be reused freely. Values go in
 * through the setters, or as hand-written XML elements where the spelling in the file is what
 * matters. The thread test also saves and reloads the store while a second thread reads it.
 */
#include "PrefsFixture.h"

#include "prefs/PreferenceKeys.h"
#include "support/HandWrittenPreferences.h"

#include <atomic>
#include <optional>
#include <thread>

namespace {
using PreferencesTest = PrefsFixture;

TEST_F(PreferencesTest, UnsetKeysGiveEachCallItsOwnDefault) {
    // The same missing key is read twice with different defaults. If the first read stored its
    // default, the second would give 1 instead of 2.
    EXPECT_EQ(Preferences::IntegerValue(QStringLiteral("k"), 1), 1);
    EXPECT_EQ(Preferences::IntegerValue(QStringLiteral("k"), 2), 2);
    EXPECT_TRUE(Preferences::BooleanValue(QStringLiteral("k"), true));
    EXPECT_EQ(Preferences::DoubleValue(QStringLiteral("k"), 1.5), 1.5);
    EXPECT_EQ(Preferences::StringValue(QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
}

TEST_F(PreferencesTest, SettersStoreAndReplaceWhateverTheKeyHeld) {
    Preferences::setIntegerValue(QStringLiteral("k"), 5);
    EXPECT_EQ(Preferences::IntegerValue(QStringLiteral("k"), 0), 5);
    // No conversion between kinds: another getter gives its default, the value stays.
    EXPECT_TRUE(Preferences::BooleanValue(QStringLiteral("k"), true));
    // With the default true alone, a conversion of 5 to a boolean would pass unnoticed; the
    // default false rules that out.
    EXPECT_FALSE(Preferences::BooleanValue(QStringLiteral("k"), false));
    EXPECT_EQ(Preferences::StringValue(QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(Preferences::IntegerValue(QStringLiteral("k"), 0), 5);

    Preferences::setBooleanValue(QStringLiteral("b"), true);
    Preferences::setStringValue(QStringLiteral("b"), QStringLiteral("now text"));
    EXPECT_FALSE(Preferences::BooleanValue(QStringLiteral("b"), false));
    EXPECT_EQ(Preferences::StringValue(QStringLiteral("b"), QString()), QStringLiteral("now text"));

    // Asked for as an integer, 2.7 gives the default -1 and is not cut to 2.
    Preferences::setDoubleValue(QStringLiteral("d"), 2.7);
    EXPECT_EQ(Preferences::DoubleValue(QStringLiteral("d"), 0), 2.7);
    EXPECT_EQ(Preferences::IntegerValue(QStringLiteral("d"), -1), -1);
}

// What the file spelled decides, not what its start reads as: "12x" reads as 12 yet is no
// number anyone chose. A value set since is whole whatever the file held.
TEST_F(PreferencesTest, AWholeIntegerIsOneTheFileSpelledWhollyAsANumber) {
    // Sign, leading zeros and surrounding blanks are accepted. A fraction, even ".0", an exponent,
    // a blank between digits or a string element full of digits gives nullopt.
    const struct {
        const char* element;
        std::optional<qint64> whole;
    } cases[] = {
        {"<integer>7001</integer>", 7001},
        {"<integer>-5</integer>", -5},
        {"<integer>+7001</integer>", 7001},
        {"<integer>\n\t7001 \n</integer>", 7001},
        {"<integer>007001</integer>", 7001},
        {"<integer>12x</integer>", std::nullopt},
        {"<integer>12.5</integer>", std::nullopt},
        {"<integer>12.0</integer>", std::nullopt},
        {"<integer>1e3</integer>", std::nullopt},
        {"<integer>1 2</integer>", std::nullopt},
        {"<integer>+-5</integer>", std::nullopt},
        {"<integer>-</integer>", std::nullopt},
        {"<integer>abc</integer>", std::nullopt},
        {"<integer></integer>", std::nullopt},
        {"<string>7001</string>", std::nullopt},
    };
    const QString key = QStringLiteral("Port");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        // Every case loads the same key, so a value left over from the case before would show:
        // "12x" would then still give 7001.
        loadHandWrittenPreference(key, c.element);
        EXPECT_EQ(Preferences::WholeIntegerValue(key), c.whole);
    }
    // The last case left a string here, which had no whole value. 7002 occurs nowhere in the
    // table, so a stale value cannot pass for it.
    Preferences::setIntegerValue(key, 7002);
    EXPECT_EQ(Preferences::WholeIntegerValue(key), 7002);
    EXPECT_EQ(Preferences::WholeIntegerValue(QStringLiteral("never set")), std::nullopt);
}

TEST_F(PreferencesTest, RemoveDropsTheKey) {
    for (const QString& key : PreferenceKeys::OldEMailKeys())
        Preferences::setStringValue(key, QStringLiteral("old"));
    // This key is not in the removed list; it is read back with the default false, so true can
    // only come from the store.
    Preferences::setBooleanValue(PreferenceKeys::ImportedEMailPrefs, true);
    for (const QString& key : PreferenceKeys::OldEMailKeys())
        Preferences::Remove(key);
    // Removing a key that was never set must do nothing.
    Preferences::Remove(QStringLiteral("never set"));
    EXPECT_EQ(Preferences::StringValue(PreferenceKeys::EMailPassword, QStringLiteral("gone")),
              QStringLiteral("gone"));
    EXPECT_TRUE(Preferences::BooleanValue(PreferenceKeys::ImportedEMailPrefs, false));
    // The sum is 34, so a key added to or dropped from the list has to be matched here.
    EXPECT_EQ(PreferenceKeys::OldEMailKeys().size(), 8 + 10 + 16);
    EXPECT_TRUE(PreferenceKeys::OldEMailKeys().contains(QStringLiteral("messageSubjectCautionExit")));
}

TEST_F(PreferencesTest, WindowGeometryText) {
    // The text swaps the last two numbers of the initializer: {10, 20, 300, 200} is written as
    // 10;20;200;300.
    const WindowGeometry window{10, 20, 300, 200, false};
    EXPECT_EQ(Preferences::GeometryText(window), QStringLiteral("10;20;200;300"));
    EXPECT_EQ(Preferences::GeometryText(WindowGeometry{-8, -30, 5, 6, false}), QStringLiteral("-8;-30;6;5"));
    // The extremes an int holds are written whole, never wrapped or cut.
    EXPECT_EQ(Preferences::GeometryText(WindowGeometry{INT_MIN, INT_MAX, INT_MIN, INT_MAX, false}),
              QStringLiteral("-2147483648;2147483647;2147483647;-2147483648"));
    EXPECT_EQ(Preferences::GeometryText(WindowGeometry{0, 0, 0, 0, false}), QStringLiteral("0;0;0;0"));

    // Unset: the default is the window's current geometry, or "" without a window.
    EXPECT_EQ(Preferences::WindowValue(QStringLiteral("winMain"), &window), QStringLiteral("10;20;200;300"));
    EXPECT_EQ(Preferences::WindowValue(QStringLiteral("winMain"), nullptr), QString());

    Preferences::setWindowValue(QStringLiteral("winMain"), window);
    // The last field marks the window as minimized, and storing such a window must leave the
    // earlier text alone. Otherwise the value would become 0;0;40;50.
    const WindowGeometry minimized{0, 0, 50, 40, true};
    Preferences::setWindowValue(QStringLiteral("winMain"), minimized);
    EXPECT_EQ(Preferences::WindowValue(QStringLiteral("winMain"), &minimized),
              QStringLiteral("10;20;200;300"));
    // Geometry is kept as an ordinary string, so the string getter sees the same text.
    EXPECT_EQ(Preferences::StringValue(QStringLiteral("winMain"), QString()),
              QStringLiteral("10;20;200;300"));
}

// Report builders read from worker threads while the main thread sets, loads and saves.
TEST_F(PreferencesTest, WorkerThreadReadsWhileMainThreadWrites) {
    // Set before the worker starts and never removed, so a read that falls back to false means the
    // store was seen half changed.
    Preferences::setBooleanValue(PreferenceKeys::UseSmallerFont, true);
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::atomic<int> wrong{0};
    std::thread worker([&] {
        while (!stop) {
            // The default "a" is also one of the two written texts, so a read before the first
            // write counts as right.
            const QString text = Preferences::StringValue(QStringLiteral("text"), QStringLiteral("a"));
            if (!Preferences::BooleanValue(PreferenceKeys::UseSmallerFont, false) ||
                (text != QStringLiteral("a") && text != QStringLiteral("b")))
                ++wrong;
            ++reads;
        }
    });
    for (int i = 0; i < 300; ++i) {
        Preferences::setStringValue(QStringLiteral("text"),
                                    (i % 2) ? QStringLiteral("a") : QStringLiteral("b"));
        // Keys come and go while the worker reads: at i = 30, "key30" is set and "key5" is
        // removed, since (30 + 25) % 50 is 5.
        Preferences::setIntegerValue(QStringLiteral("key%1").arg(i % 50), i);
        Preferences::Remove(QStringLiteral("key%1").arg((i + 25) % 50));
        // This runs ten times, at i = 0 to 270. The save has to come first, because the load takes
        // its values from the file.
        if (i % 30 == 0) {
            Preferences::Save();
            Preferences::Load();
        }
    }
    // The loop above may finish before the worker has read much; waiting for 1000 reads keeps the
    // check from passing with hardly a read made.
    while (reads < 1000)
        std::this_thread::yield();
    // The worker loops until this is set, so joining first would never return.
    stop = true;
    worker.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(dialogs.asked.isEmpty());
}
} // namespace
