#pragma once

#include <QString>

// The lookup behind every named text constant of the program: the mStrings module and the
// constants that windows and classes declare for themselves ("App.Prefs",
// "winNotifications1.kDelete", ...). A key is the owner's name, a point and the constant's name.
//
// The program ships only English defaults. The empty language means the current language;
// while no translation is stored for the key in that language, the result is the default,
// character for character. The lookup never fails and may be called from any thread; without
// stored translations it takes no lock and allocates nothing.
QString SystemGetLocalizedString(const QString& key, const QString& englishDefault,
                                 const QString& language = {});

inline QString Localized(const QString& key, const QString& englishDefault, const QString& language = {}) {
    return SystemGetLocalizedString(key, englishDefault, language);
}

// The translation store. Nothing in the program fills it; it exists so that a language can be
// added without touching the callers, and so that tests can tell keys apart.
namespace LocalizedStrings {

// Stores the text of a key in a non-empty language, replacing an earlier one.
void setTranslation(const QString& language, const QString& key, const QString& text);
// Forgets every stored translation.
void clearTranslations();
// The language that the empty language stands for; empty (the default) means English.
void setCurrentLanguage(const QString& language);
QString currentLanguage();

} // namespace LocalizedStrings
