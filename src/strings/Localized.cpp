#include "strings/Localized.h"

#include <QHash>
#include <QReadWriteLock>

#include <atomic>

namespace {

struct TranslationStore {
    // Qt's lock makes new readers wait behind a waiting writer; glibc's reader-preferring
    // rwlock let a stream of lookups starve a thread that stores a translation.
    QReadWriteLock lock;
    QString currentLanguage;
    QHash<QString, QHash<QString, QString>> textsByLanguage; // language -> key -> text
};

TranslationStore& store() {
    static TranslationStore instance;
    return instance;
}

// Set only while a translation or a current language exists, so that the shipped program
// (which stores none) never touches the lock on its hot paths, such as a repaint.
std::atomic<bool> gStoreInUse{false};

void updateInUse(const TranslationStore& s) {
    gStoreInUse.store(!s.textsByLanguage.isEmpty() || !s.currentLanguage.isEmpty(),
                      std::memory_order_release);
}

} // namespace

QString SystemGetLocalizedString(const QString& key, const QString& englishDefault, const QString& language) {
    if (!gStoreInUse.load(std::memory_order_acquire))
        return englishDefault;

    TranslationStore& s = store();
    QReadLocker locker(&s.lock);
    const QString& wanted = language.isEmpty() ? s.currentLanguage : language;
    if (wanted.isEmpty())
        return englishDefault;
    const auto texts = s.textsByLanguage.constFind(wanted);
    if (texts == s.textsByLanguage.cend())
        return englishDefault;
    const auto text = texts->constFind(key);
    return text == texts->cend() ? englishDefault : *text;
}

namespace LocalizedStrings {

void setTranslation(const QString& language, const QString& key, const QString& text) {
    if (language.isEmpty())
        return;
    TranslationStore& s = store();
    QWriteLocker locker(&s.lock);
    s.textsByLanguage[language].insert(key, text);
    updateInUse(s);
}

void clearTranslations() {
    TranslationStore& s = store();
    QWriteLocker locker(&s.lock);
    s.textsByLanguage.clear();
    updateInUse(s);
}

void setCurrentLanguage(const QString& language) {
    TranslationStore& s = store();
    QWriteLocker locker(&s.lock);
    s.currentLanguage = language;
    updateInUse(s);
}

QString currentLanguage() {
    TranslationStore& s = store();
    QReadLocker locker(&s.lock);
    return s.currentLanguage;
}

} // namespace LocalizedStrings
