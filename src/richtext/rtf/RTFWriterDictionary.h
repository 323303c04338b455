#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>

// The writer's font and colour lists: keys in the order they were first entered (the font
// and colour numbers follow that order), exact byte comparison. A missing key raises
// KeyNotFoundException, as every lookup of a font or colour that no context entered must.
class RTFWriterDictionary {
public:
    void clear();
    bool contains(const QByteArray& key) const { return mIndex.contains(key); }
    // A key already present keeps its place; only its value changes.
    void insert(const QByteArray& key, const QByteArray& value = {});
    void remove(const QByteArray& key);
    QByteArray value(const QByteArray& key) const;
    const QList<QByteArray>& keys() const { return mKeys; }
    qsizetype size() const { return mKeys.size(); }

private:
    QList<QByteArray> mKeys;
    QList<QByteArray> mValues;
    QHash<QByteArray, qsizetype> mIndex;
};
