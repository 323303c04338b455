#pragma once

#include "records/Database.h"
#include "records/SqlDateText.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <memory>
#include <type_traits>
#include <vector>

namespace PXR_ActiveRecord {

class Base;

// The kinds of property the mapping and the binding rules tell apart.
enum class PropertyKind { Integer, Int64, Single, Double, String, Boolean, Date, Variant, MemoryBlock };

// One declared property of a record class: its name (type prefix + column name) and
// how to read and write it on a record as a variant. A date property holding no date
// reads as an empty variant.
class PropertyInfo {
public:
    PropertyInfo(QString name, PropertyKind kind) : mName(std::move(name)), mKind(kind) {}
    virtual ~PropertyInfo() = default;

    const QString& Name() const { return mName; }
    PropertyKind Kind() const { return mKind; }
    // "Integer", "Int64", "Single", "Double", "String", "Boolean", "Date", "Variant", "MemoryBlock".
    QString TypeName() const;

    virtual QVariant Value(const Base& record) const = 0;
    virtual void SetValue(Base& record, const QVariant& value) const = 0;
    // Fills the property from a column of the record set's current row and returns the
    // value read, to be kept as the saved value. Rules by kind: a NULL double reads as the
    // no-value double, a NULL text as the empty text, a NULL or empty date as no date.
    virtual QVariant ReadColumn(Base& record, const RecordSet& rs, int column) const = 0;

private:
    QString mName;
    PropertyKind mKind;
};

// The no-value double: a NULL double column reads as this, and a double property
// holding it is written as NULL.
inline constexpr double kNoValueDouble = 1.7e308;

// Reading a column "as the record set gives it": the property converts the value.
template <class Traits, class M> QVariant ReadAsGiven(const RecordSet& rs, int column, M& out) {
    QVariant value = rs.Value(column);
    out = Traits::FromVariant(value);
    return value;
}

template <class M> struct PropertyTraits;
template <> struct PropertyTraits<qint64> {
    static constexpr PropertyKind kind = PropertyKind::Int64;
    static QVariant ToVariant(qint64 v) { return QVariant(v); }
    static qint64 FromVariant(const QVariant& v) { return v.toLongLong(); }
    static QVariant Read(const RecordSet& rs, int column, qint64& out) {
        if (rs.ColumnKind(column) != RecordSet::Kind::Integer)
            return ReadAsGiven<PropertyTraits>(rs, column, out);
        out = rs.IntegerValue(column);
        return QVariant(out);
    }
};
template <> struct PropertyTraits<int> {
    static constexpr PropertyKind kind = PropertyKind::Integer;
    static QVariant ToVariant(int v) { return QVariant(v); }
    static int FromVariant(const QVariant& v) { return int(v.toLongLong()); }
    static QVariant Read(const RecordSet& rs, int column, int& out) {
        if (rs.ColumnKind(column) != RecordSet::Kind::Integer)
            return ReadAsGiven<PropertyTraits>(rs, column, out);
        const qint64 value = rs.IntegerValue(column);
        out = int(value);
        return QVariant(value);
    }
};
template <> struct PropertyTraits<double> {
    static constexpr PropertyKind kind = PropertyKind::Double;
    static QVariant ToVariant(double v) { return QVariant(v); }
    static double FromVariant(const QVariant& v) { return v.toDouble(); }
    static QVariant Read(const RecordSet& rs, int column, double& out) {
        switch (rs.ColumnKind(column)) {
        case RecordSet::Kind::Null:
            out = kNoValueDouble;
            return QVariant(out);
        case RecordSet::Kind::Float:
            out = rs.DoubleValue(column);
            return QVariant(out);
        default:
            return ReadAsGiven<PropertyTraits>(rs, column, out);
        }
    }
};
template <> struct PropertyTraits<float> {
    static constexpr PropertyKind kind = PropertyKind::Single;
    static QVariant ToVariant(float v) { return QVariant(v); }
    static float FromVariant(const QVariant& v) { return v.toFloat(); }
    static QVariant Read(const RecordSet& rs, int column, float& out) {
        return ReadAsGiven<PropertyTraits>(rs, column, out);
    }
};
template <> struct PropertyTraits<QString> {
    static constexpr PropertyKind kind = PropertyKind::String;
    static QVariant ToVariant(const QString& v) { return QVariant(v); }
    static QString FromVariant(const QVariant& v) { return v.toString(); }
    static QVariant Read(const RecordSet& rs, int column, QString& out) {
        out = rs.StringValue(column);
        return QVariant(out);
    }
};
template <> struct PropertyTraits<bool> {
    static constexpr PropertyKind kind = PropertyKind::Boolean;
    static QVariant ToVariant(bool v) { return QVariant(v); }
    static bool FromVariant(const QVariant& v) { return v.toBool(); }
    static QVariant Read(const RecordSet& rs, int column, bool& out) {
        if (rs.ColumnKind(column) != RecordSet::Kind::Integer)
            return ReadAsGiven<PropertyTraits>(rs, column, out);
        const qint64 value = rs.IntegerValue(column);
        out = value != 0;
        return QVariant(value);
    }
};
template <> struct PropertyTraits<QDateTime> {
    static constexpr PropertyKind kind = PropertyKind::Date;
    static QVariant ToVariant(const QDateTime& v) { return v.isValid() ? QVariant(v) : QVariant(); }
    static QDateTime FromVariant(const QVariant& v) { return v.toDateTime(); }
    static QVariant Read(const RecordSet& rs, int column, QDateTime& out) {
        // A text that is no date (NULL included) reads as no date rather than as some other
        // moment. The bytes are parsed where SQLite keeps them: no string is made per row.
        out = SqlDateText::ParseUtf8(rs.Utf8Value(column));
        return ToVariant(out);
    }
};
template <> struct PropertyTraits<QVariant> {
    static constexpr PropertyKind kind = PropertyKind::Variant;
    static QVariant ToVariant(const QVariant& v) { return v; }
    static QVariant FromVariant(const QVariant& v) { return v; }
    static QVariant Read(const RecordSet& rs, int column, QVariant& out) {
        out = rs.Value(column);
        return out;
    }
};
template <> struct PropertyTraits<QByteArray> {
    static constexpr PropertyKind kind = PropertyKind::MemoryBlock;
    static QVariant ToVariant(const QByteArray& v) { return QVariant(v); }
    static QByteArray FromVariant(const QVariant& v) { return v.toByteArray(); }
    static QVariant Read(const RecordSet& rs, int column, QByteArray& out) {
        return ReadAsGiven<PropertyTraits>(rs, column, out);
    }
};

template <class T, class M> class MemberProperty final : public PropertyInfo {
public:
    MemberProperty(QString name, M T::*member)
        : PropertyInfo(std::move(name), PropertyTraits<M>::kind), mMember(member) {}
    QVariant Value(const Base& record) const override {
        return PropertyTraits<M>::ToVariant(static_cast<const T&>(record).*mMember);
    }
    void SetValue(Base& record, const QVariant& value) const override {
        static_cast<T&>(record).*mMember = PropertyTraits<M>::FromVariant(value);
    }
    QVariant ReadColumn(Base& record, const RecordSet& rs, int column) const override {
        return PropertyTraits<M>::Read(rs, column, static_cast<T&>(record).*mMember);
    }

private:
    M T::*mMember;
};

// What the record layer knows of a record class: its full dotted name, its base class,
// its declared properties (inherited ones first) and how to make a new instance.
class RecordType {
public:
    using Factory = std::unique_ptr<Base> (*)();

    RecordType(QString fullName, const RecordType* baseType,
               std::vector<std::unique_ptr<PropertyInfo>> ownProperties, Factory factory);
    RecordType(RecordType&&) noexcept = default;

    const QString& FullName() const { return mFullName; }
    // The name without its module: "clsT_Log" of "gDataFile.clsT_Log".
    QString Name() const;
    const RecordType* BaseType() const { return mBaseType; }
    // True for the type itself and for every class derived from `other`.
    bool IsSubclassOf(const RecordType& other) const;
    const std::vector<const PropertyInfo*>& Properties() const { return mProperties; }
    // A new instance made by the parameterless constructor; null when the class has none.
    std::unique_ptr<Base> CreateInstance() const;

private:
    QString mFullName;
    const RecordType* mBaseType;
    std::vector<std::unique_ptr<PropertyInfo>> mOwnProperties;
    std::vector<const PropertyInfo*> mProperties;
    Factory mFactory;
};

// The one place a record class names its fields: column name, type prefix, member.
// The property's name is the prefix followed by the column name.
template <class T> class FieldDeclarations {
public:
    template <class M> FieldDeclarations& Add(const char* prefix, const char* column, M T::*member) {
        mProperties.push_back(std::make_unique<MemberProperty<T, M>>(
            QString::fromLatin1(prefix) + QString::fromLatin1(column), member));
        return *this;
    }
    std::vector<std::unique_ptr<PropertyInfo>> Take() { return std::move(mProperties); }

private:
    std::vector<std::unique_ptr<PropertyInfo>> mProperties;
};

template <class T> RecordType MakeRecordType(const QString& fullName) {
    FieldDeclarations<T> fields;
    if constexpr (requires(FieldDeclarations<T> & f) { T::DeclareFields(f); })
        T::DeclareFields(fields);
    RecordType::Factory factory = nullptr;
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        factory = []() -> std::unique_ptr<Base> {
            return std::make_unique<T>();
        };
    return RecordType(fullName, &T::PXR_Parent::StaticType(), fields.Take(), factory);
}

} // namespace PXR_ActiveRecord

// Put at the top of every record class:
//   class clsT_Log : public gDataFile::clsActiveRecord {
//       PXR_ACTIVE_RECORD(clsT_Log, "gDataFile.clsT_Log", gDataFile::clsActiveRecord)
//   public:
//       static void DeclareFields(PXR_ActiveRecord::FieldDeclarations<clsT_Log>& f) {
//           f.Add("i", "log_id", &clsT_Log::ilog_id).Add("dtm", "LogDate", &clsT_Log::dtmLogDate);
//       }
#define PXR_ACTIVE_RECORD(Class, FullName, Parent)                                                           \
public:                                                                                                      \
    using PXR_Parent = Parent;                                                                               \
    static const ::PXR_ActiveRecord::RecordType& StaticType() {                                              \
        static const ::PXR_ActiveRecord::RecordType type =                                                   \
            ::PXR_ActiveRecord::MakeRecordType<Class>(QStringLiteral(FullName));                             \
        return type;                                                                                         \
    }                                                                                                        \
    const ::PXR_ActiveRecord::RecordType& Type() const override {                                            \
        return StaticType();                                                                                 \
    }                                                                                                        \
                                                                                                             \
private:
