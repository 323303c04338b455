/*
 * Keeps the preferences in one shared dictionary behind a read-write lock. The typed getters and
 * setters are thin wrappers over two templates: Read checks the stored item's type and copies its
 * value out under the read lock, and Write puts a new item in under the write lock. Either one
 * makes an empty dictionary when there is none yet. Window geometry is stored as an ordinary
 * string through the same path.
 */
#include "prefs/Preferences.h"

#include "prefs/Preferences_internal.h"
#include "prefs/TransportText.h"
#include "prefs/TransportableBoolean.h"
#include "prefs/TransportableDictionary.h"
#include "prefs/TransportableDouble.h"
#include "prefs/TransportableInteger.h"
#include "prefs/TransportableString.h"

#include <atomic>

namespace {
// Atomic because it is read and set without the store's lock.
std::atomic<int> gLastError{0};

// Looks under the read lock first, then again under the write lock, because another thread may
// have made the store between the two. Without the second look, values just set there would be
// lost.
void TestSetup() {
    using namespace Preferences::detail;
    {
        QReadLocker read(&Lock());
        if (Store())
            return;
    }
    QWriteLocker write(&Lock());
    if (!Store())
        Store() = std::make_shared<TransportableDictionary>();
}

// Kind and Code must name the same item type: the cast below is unchecked and relies on the
// comparison with Code alone.
template <class Kind, int Code, class T> T Read(const QString& key, const T& defaultValue) {
    using namespace Preferences::detail;
    QReadLocker read(&Lock());
    if (!Store()) {
        // Rare: only before the first Load or set. A store made by reads alone still saves.
        read.unlock();
        // TestSetup takes the lock itself, and a QReadWriteLock cannot go from reading to writing:
        // with the read lock still held, this call would wait for itself.
        TestSetup();
        read.relock();
    }
    const auto& store = Store();
    // The lock was free for a moment, so a Reset on another thread may have dropped the store
    // again.
    if (!store)
        return defaultValue;
    const TransportableItemPtr value = store->Value(key);
    if (!value || value->Type() != Code)
        return defaultValue;
    return static_cast<const Kind&>(*value).Value;
}

// The key's integer, as the file or a setter left it; null for a key of another type. The
// caller holds the lock.
std::shared_ptr<const TransportableInteger> IntegerItem(const QString& key) {
    const auto& store = Preferences::detail::Store();
    const TransportableItemPtr value = store ? store->Value(key) : nullptr;
    if (!value || value->Type() != TransportableItem::kInteger)
        return nullptr;
    return std::static_pointer_cast<const TransportableInteger>(value);
}

template <class Kind, class T> void Write(const QString& key, const T& value) {
    using namespace Preferences::detail;
    // Made before the lock is taken, so that readers wait only while the item is put in.
    auto item = std::make_shared<Kind>(value);
    QWriteLocker write(&Lock());
    auto& store = Store();
    if (!store)
        store = std::make_shared<TransportableDictionary>();
    store->setValue(key, std::move(item));
}
} // namespace

QReadWriteLock& Preferences::detail::Lock() {
    static QReadWriteLock lock;
    return lock;
}

// Hands out the pointer itself, so the caller must hold Lock() for as long as it uses the
// reference, for writing if it changes the store.
std::shared_ptr<TransportableDictionary>& Preferences::detail::Store() {
    static std::shared_ptr<TransportableDictionary> store;
    return store;
}

void Preferences::detail::SetLastError(int value) {
    gLastError = value;
}

int Preferences::pLastError() {
    return gLastError;
}

bool Preferences::BooleanValue(const QString& key, bool defaultValue) {
    return Read<TransportableBoolean, TransportableItem::kBoolean>(key, defaultValue);
}

qint64 Preferences::IntegerValue(const QString& key, qint64 defaultValue) {
    return Read<TransportableInteger, TransportableItem::kInteger>(key, defaultValue);
}

std::optional<qint64> Preferences::WholeIntegerValue(const QString& key) {
    QReadLocker read(&detail::Lock());
    const std::shared_ptr<const TransportableInteger> integer = IntegerItem(key);
    // An integer with no kept text has no spelling to check, and its value stands.
    if (!integer || (integer->Text && !TransportText::IsWholeInteger(*integer->Text)))
        return std::nullopt;
    return integer->Value;
}

QString Preferences::IntegerText(const QString& key) {
    QReadLocker read(&detail::Lock());
    const std::shared_ptr<const TransportableInteger> integer = IntegerItem(key);
    if (!integer)
        return {};
    return integer->Text ? *integer->Text : QString::number(integer->Value);
}

double Preferences::DoubleValue(const QString& key, double defaultValue) {
    return Read<TransportableDouble, TransportableItem::kDouble>(key, defaultValue);
}

QString Preferences::StringValue(const QString& key, const QString& defaultValue) {
    return Read<TransportableString, TransportableItem::kString>(key, defaultValue);
}

void Preferences::setBooleanValue(const QString& key, bool value) {
    Write<TransportableBoolean>(key, value);
}

void Preferences::setIntegerValue(const QString& key, qint64 value) {
    Write<TransportableInteger>(key, value);
}

void Preferences::setDoubleValue(const QString& key, double value) {
    Write<TransportableDouble>(key, value);
}

void Preferences::setStringValue(const QString& key, const QString& value) {
    Write<TransportableString>(key, value);
}

void Preferences::Remove(const QString& key) {
    QWriteLocker write(&detail::Lock());
    // With no store there is nothing to drop, and unlike Write this makes none.
    if (detail::Store())
        detail::Store()->Remove(key);
}

QString Preferences::GeometryText(const WindowGeometry& window) {
    // Left 10, top 20, height 600 and width 800 give "10;20;600;800".
    return QStringLiteral("%1;%2;%3;%4")
        .arg(window.left)
        .arg(window.top)
        .arg(window.height)
        .arg(window.width);
}

QString Preferences::WindowValue(const QString& key, const WindowGeometry* window) {
    return StringValue(key, window ? GeometryText(*window) : QString());
}

void Preferences::setWindowValue(const QString& key, const WindowGeometry& window) {
    // A minimized window's geometry is not the one to restore.
    if (window.minimized)
        return;
    setStringValue(key, GeometryText(window));
}

void Preferences::Reset() {
    {
        QWriteLocker write(&detail::Lock());
        // Getters use the store under the read lock, so none is still in it when it goes. The next
        // read or set starts an empty one.
        detail::Store().reset();
    }
    gLastError = 0;
}
