/*
 * Checks that a lookup by key and language returns the stored translation if there is one, and
 * otherwise the default text passed with the call. The mStrings functions take the same path, each
 * bringing its own key and default. The store and the current language are static state shared by
 * the whole process, so the fixture resets both before and after each test. The last two tests
 * read from several threads, count mismatches in an atomic and assert after the threads have been
 * joined.
 */
#include "StringsTestSupport.h"

#include "strings/Localized.h"
#include "strings/mStrings.h"

#include <atomic>
#include <thread>
#include <vector>

namespace {

using LocalizedLookup = LocalizedStoreTest;

// The fixture has cleared the current language, so leaving out the argument means the same as
// passing an empty one.
TEST_F(LocalizedLookup, ReturnsTheDefaultForTheEmptyLanguage) {
    EXPECT_EQ(SystemGetLocalizedString("App.Prefs", "Preferences...", {}), "Preferences...");
    EXPECT_EQ(Localized("winNotifications1.kDelete", "Delete"), "Delete");
}

TEST_F(LocalizedLookup, ReturnsTheDefaultForALanguageWithNothingStored) {
    EXPECT_EQ(SystemGetLocalizedString("qovAboutBox.kVersion", "Version", "fr"), "Version");
    // With the key now present for German, the French lookup must still miss: no other language is
    // used as a substitute.
    LocalizedStrings::setTranslation("de", "qovAboutBox.kVersion", "Fassung");
    EXPECT_EQ(SystemGetLocalizedString("qovAboutBox.kVersion", "Version", "fr"), "Version");
}

TEST_F(LocalizedLookup, ReturnsTheDefaultUnchangedCharacterForCharacter) {
    // Blanks at both ends, line breaks, a placeholder, an ampersand and quotes would show any
    // trimming, substitution or escaping on the way through.
    const QString text = QStringLiteral("  a\rb\nc  %T & \"q\" ");
    EXPECT_EQ(Localized("PXR_DateExtends.kOdd", text), text);
    // Qt treats null and empty strings as equal, so this does not tell which of the two comes
    // back.
    EXPECT_EQ(Localized("PXR_DateExtends.kEmpty", QString()), QString());
}

TEST_F(LocalizedLookup, AStoredTranslationServesOnlyItsKeyAndLanguage) {
    LocalizedStrings::setTranslation("de", "PXR_clsBugReporter.kQuit", "Beenden");
    EXPECT_EQ(Localized("PXR_clsBugReporter.kQuit", "Quit", "de"), "Beenden");
    EXPECT_EQ(Localized("PXR_clsBugReporter.kQuit", "Quit", "fr"), "Quit");
    EXPECT_EQ(Localized("PXR_clsBugReporter.kQuit", "Quit"), "Quit");
    EXPECT_EQ(Localized("PXR_clsBugReporter.kOther", "Other", "de"), "Other");
}

TEST_F(LocalizedLookup, TheEmptyLanguageMeansTheCurrentLanguage) {
    LocalizedStrings::setTranslation("de", "App.Prefs", "Einstellungen...");
    // From here on, lookups without a language use German, until the empty language set below
    // restores the defaults.
    LocalizedStrings::setCurrentLanguage("de");
    EXPECT_EQ(LocalizedStrings::currentLanguage(), "de");
    EXPECT_EQ(Localized("App.Prefs", "Preferences..."), "Einstellungen...");
    LocalizedStrings::setCurrentLanguage({});
    EXPECT_EQ(Localized("App.Prefs", "Preferences..."), "Preferences...");
}

TEST_F(LocalizedLookup, ATranslationForTheEmptyLanguageIsIgnored) {
    // The empty language stands for the current one and cannot hold entries itself; otherwise this
    // would override the default text.
    LocalizedStrings::setTranslation({}, "App.Prefs", "Changed");
    EXPECT_EQ(Localized("App.Prefs", "Preferences..."), "Preferences...");
}

TEST_F(LocalizedLookup, ClearingTheStoreBringsTheDefaultsBack) {
    LocalizedStrings::setTranslation("de", "mStrings.Alarm", "Alarm!");
    // The language is passed explicitly, so the return to the default comes from the cleared store
    // and not from a change of current language.
    EXPECT_EQ(mStrings::Alarm("de"), "Alarm!");
    LocalizedStrings::clearTranslations();
    EXPECT_EQ(mStrings::Alarm("de"), "Alarm");
}

TEST_F(LocalizedLookup, EveryCallLooksUpAgain) {
    // A miss must not be remembered: the translation stored next has to show at once, and storing
    // the key again has to replace it.
    EXPECT_EQ(mStrings::Help("de"), "Help");
    LocalizedStrings::setTranslation("de", "mStrings.Help", "Hilfe");
    EXPECT_EQ(mStrings::Help("de"), "Hilfe");
    LocalizedStrings::setTranslation("de", "mStrings.Help", "Hilfe!");
    EXPECT_EQ(mStrings::Help("de"), "Hilfe!");
}

// Several threads at once, as the report workers and the main thread do.
TEST_F(LocalizedLookup, ConcurrentLookupsGiveTheRightTexts) {
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&wrong, t] {
            for (int i = 0; i < 20000; ++i) {
                bool ok = true;
                // Adding the thread number shifts the starting point, so at equal i thread 0 asks
                // for Alarm while thread 1 asks for On_Off. Over 20000 rounds a thread makes each
                // of the four lookups 5000 times.
                switch ((i + t) % 4) {
                case 0:
                    ok = mStrings::Alarm() == QLatin1String("Alarm");
                    break;
                case 1:
                    ok = mStrings::On_Off() == QLatin1String("On\rOff");
                    break;
                case 2:
                    ok = mStrings::kOldEmailMessage() ==
                         QLatin1String("EMail not sent.  Old message time limit was ");
                    break;
                default:
                    ok = Localized("App.Prefs", "Preferences...") == QLatin1String("Preferences...");
                    break;
                }
                if (!ok)
                    ++wrong;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

// Lookups stay right while another thread fills the store with another language.
TEST_F(LocalizedLookup, ConcurrentLookupsWhileTranslationsAreStored) {
    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 6; ++t) {
        readers.emplace_back([&] {
            while (!done.load()) {
                if (mStrings::CLICK_TO_SILENCE() != QLatin1String("CLICK TO SILENCE"))
                    ++wrong;
                if (mStrings::Caution("de") != QLatin1String("Caution"))
                    ++wrong;
                // Either text is right here, depending on whether the main thread has stored the
                // translation yet.
                const QString zoom = mStrings::Zoom("xx");
                if (zoom != QLatin1String("Zoom") && zoom != QLatin1String("Zoom-xx"))
                    ++wrong;
            }
        });
    }
    // Many different keys make the store grow while the readers are looking things up; the one key
    // they do read is stored last.
    for (int i = 0; i < 2000; ++i)
        LocalizedStrings::setTranslation("xx", QStringLiteral("mStrings.k%1").arg(i), QString::number(i));
    LocalizedStrings::setTranslation("xx", "mStrings.Zoom", "Zoom-xx");
    // The readers loop until they see this flag, so it has to be set before the joins.
    done = true;
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(mStrings::Zoom("xx"), "Zoom-xx");
}

} // namespace
