/*
 * Keeps keys in the order they were first inserted, with each value at the same position in a
 * second list and a hash leading from key to position.
 */
#include "richtext/rtf/RTFWriterDictionary.h"

#include "core/RuntimeException.h"

void RTFWriterDictionary::clear() {
    mKeys.clear();
    mValues.clear();
    mIndex.clear();
}

// A known key keeps its position and only its value changes, so numbers can be filled in later.
void RTFWriterDictionary::insert(const QByteArray& key, const QByteArray& value) {
    const auto found = mIndex.constFind(key);
    if (found != mIndex.constEnd()) {
        mValues[*found] = value;
        return;
    }
    mIndex.insert(key, mKeys.size());
    mKeys.append(key);
    mValues.append(value);
}

void RTFWriterDictionary::remove(const QByteArray& key) {
    const auto found = mIndex.constFind(key);
    if (found == mIndex.constEnd())
        return;
    const qsizetype position = *found;
    mKeys.removeAt(position);
    mValues.removeAt(position);
    // Later keys have moved down: without B, C goes from 2 to 1.
    mIndex.clear();
    for (qsizetype i = 0; i < mKeys.size(); ++i)
        mIndex.insert(mKeys[i], i);
}

QByteArray RTFWriterDictionary::value(const QByteArray& key) const {
    const auto found = mIndex.constFind(key);
    if (found == mIndex.constEnd())
        throw KeyNotFoundException(QStringLiteral("Key not found: ") + QString::fromUtf8(key));
    return mValues[*found];
}
