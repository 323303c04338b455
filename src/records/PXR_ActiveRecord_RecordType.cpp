/*
 * Holds the parts of properties and record types that don't depend on a member's C++ type. The
 * header's templates call StoredText, IntegerOfColumn and VariantDiffers while reading, saving and
 * comparing values, so these help decide what counts as a change. A RecordType owns the properties
 * its class declares and only points to inherited ones, so its base type must outlive it.
 */
#include "records/PXR_ActiveRecord_RecordType.h"

#include "core/RuntimeException.h"
#include "records/PXR_ActiveRecord_Base.h"
#include "records/UnreadableRows.h"

namespace PXR_ActiveRecord {

QString PropertyInfo::TypeName() const {
    switch (mKind) {
    case PropertyKind::Integer:
        return QStringLiteral("Integer");
    case PropertyKind::Int64:
        return QStringLiteral("Int64");
    case PropertyKind::Single:
        return QStringLiteral("Single");
    case PropertyKind::Double:
        return QStringLiteral("Double");
    case PropertyKind::String:
        return QStringLiteral("String");
    case PropertyKind::Boolean:
        return QStringLiteral("Boolean");
    case PropertyKind::Date:
        return QStringLiteral("Date");
    case PropertyKind::Variant:
        return QStringLiteral("Variant");
    case PropertyKind::MemoryBlock:
        return QStringLiteral("MemoryBlock");
    }
    return QString();
}

// This default and the two below report nothing kept, so the value binding writes the property's
// current value.
QString PropertyInfo::KeptText(const Base&, const void*) const {
    return QString();
}

QByteArray PropertyInfo::KeptBytes(const Base&, const void*) const {
    return QByteArray();
}

QVariant PropertyInfo::KeptValue(const Base&, const void*) const {
    return QVariant();
}

QString StoredText(const QString& text) {
    const qsizetype n = text.size();
    qsizetype i = 0;
    // A high half is lone unless a low one follows, a low half unless a high one precedes: D83D
    // DE00 has none, in D83D 0041 the first is lone.
    const auto lone = [&text, n](qsizetype at) {
        const QChar c = text[at];
        if (c.isHighSurrogate())
            return at + 1 >= n || !text[at + 1].isLowSurrogate();
        return c.isLowSurrogate() && (at == 0 || !text[at - 1].isHighSurrogate());
    };
    while (i < n && !lone(i))
        ++i;
    if (i == n)
        return text;
    QString stored = text;
    // One unit replaces one unit, so positions in `text` and `stored` stay aligned.
    for (; i < n; ++i)
        if (lone(i))
            stored[i] = QChar::ReplacementCharacter;
    return stored;
}

qint64 IntegerOfColumn(const RecordSet& rs, int column) {
    if (rs.ColumnKind(column) == RecordSet::Kind::Integer)
        return rs.IntegerValue(column);
    // Only a real is refused here, whatever the column: the record layer leaves out a row
    // holding a text or a blob in a number column before it reads any member (see Base).
    const QString unreadable = UnreadableInteger(rs, column, false);
    if (!unreadable.isNull())
        throw UnreadableValueException(unreadable);
    // A text from which IntegerOfText gets no number falls through to the variant conversion
    // below.
    if (rs.ColumnKind(column) == RecordSet::Kind::Text)
        if (const std::optional<qint64> digits = IntegerOfText(rs, column))
            return *digits;
    return rs.Value(column).toLongLong();
}

// The kind of `current` alone picks the comparison, so argument order matters: an integer 0
// against a saved empty variant is no change, but an empty variant against a saved 0 is one.
bool VariantDiffers(const QVariant& current, const QVariant& saved) {
    switch (current.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return current.toLongLong() != saved.toLongLong();
    case QMetaType::Float:
        return !SameDouble(current.toFloat(), saved.toFloat());
    case QMetaType::Double:
        return !SameDouble(current.toDouble(), saved.toDouble());
    case QMetaType::QString:
        return current.toString() != saved.toString();
    case QMetaType::Bool:
        return current.toBool() != saved.toBool();
    default:
        return !(current == saved);
    }
}

RecordType::RecordType(QString fullName, const RecordType* baseType,
                       std::vector<std::unique_ptr<PropertyInfo>> ownProperties, Factory factory)
    : mFullName(std::move(fullName)), mBaseType(baseType), mOwnProperties(std::move(ownProperties)),
      mFactory(factory) {
    // The base's list already includes its own ancestors' properties, so copying one level is
    // enough.
    if (mBaseType)
        mProperties = mBaseType->Properties();
    for (const auto& property : mOwnProperties)
        mProperties.push_back(property.get());
}

QString RecordType::Name() const {
    return mFullName.section(QLatin1Char('.'), -1);
}

bool RecordType::IsSubclassOf(const RecordType& other) const {
    // Matching full names also count as the same class, even for two distinct RecordType objects.
    for (const RecordType* type = this; type; type = type->mBaseType)
        if (type == &other || type->mFullName == other.mFullName)
            return true;
    return false;
}

std::unique_ptr<Base> RecordType::CreateInstance() const {
    return mFactory ? mFactory() : nullptr;
}

bool RecordType::SavesAlone(const Base& record) const {
    // typeid sees the record's dynamic class, so a subclass sharing this type gives false.
    return mSavesAloneClass && typeid(record) == *mSavesAloneClass;
}

} // namespace PXR_ActiveRecord
