#pragma once

#include "records/Database.h"
#include "records/SqlDateText.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <concepts>
#include <memory>
#include <new>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace PXR_ActiveRecord {

class Base;

// What a column held that writing the property's value would not give back, written again
// in the value's place: the text of a date, the bytes of a text, the number or blob a date
// column held.
struct KeptColumn {
    QString dateText;
    QByteArray textBytes;
    QVariant dateValue;
};

// The kinds of property the mapping and the binding rules tell apart.
enum class PropertyKind { Integer, Int64, Single, Double, String, Boolean, Date, Variant, MemoryBlock };

// One declared property of a record class: its name (type prefix + column name) and
// how to read and write it on a record as a variant. A date property holding no date
// reads as an empty variant.
//
// A record keeps the values last read from or written to its row in slots of its saved
// values, one per mapped property, each holding the property's own type (see SavedValues).
// Only the property knows that type, so it makes, compares, copies and ends its slots.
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
    // The member itself, of the type the kind names (qint64 for Int64, int for Integer,
    // double, float, QString, bool, QDateTime, QVariant, QByteArray), so that a statement can
    // bind it without making a variant of it; null when the property has no member.
    virtual const void* Member(const Base& record) const { return nullptr; }

    virtual std::size_t SlotSize() const = 0;
    // Fills the property from a column of the record set's current row and makes `slot`
    // hold the value read. Rules by kind: a NULL double reads as the no-value double, a
    // NULL text as the empty text, a NULL or empty date as no date. `dateColumn` tells
    // how the date would be written back (date alone, or date and time).
    virtual void ReadColumn(Base& record, const RecordSet& rs, int column, bool dateColumn,
                            void* slot) const = 0;
    // Makes `slot` hold the property's current value, as it was just written. `kept` is what
    // was written in its place when that was not the value's own form (see KeptText and
    // KeptBytes).
    virtual void SaveCurrent(const Base& record, void* slot, const KeptColumn& kept) const = 0;
    // Makes `slot` hold the value as the property would hold it once given `value`.
    virtual void SaveVariant(void* slot, const QVariant& value) const = 0;
    // Whether the property's current value differs from the one in the slot.
    virtual bool DiffersFrom(const Base& record, const void* slot) const = 0;
    virtual QVariant SlotValue(const void* slot) const = 0;
    virtual void CopySlot(void* to, const void* from) const = 0;
    virtual void DestroySlot(void* slot) const noexcept = 0;
    // The text a date column held, when the property still holds the date read from it and
    // writing that date would give another text (a wall time in a daylight-saving gap, a
    // date alone in a date-and-time column), or still holds no date and the column held a
    // text that is none. Writing the text back leaves the row as it was. A null text otherwise.
    virtual QString KeptText(const Base& record, const void* slot) const;
    // The bytes a text column held, when the property still holds the text read from them
    // and writing that text would give other bytes (bytes that are no UTF-8, a byte-order
    // mark). Writing the bytes back leaves the row as it was. A null array otherwise.
    virtual QByteArray KeptBytes(const Base& record, const void* slot) const;
    // The integer, real or blob a date column held (a date property holds none of them), when
    // the property still holds what was read from it; writing it back in its own storage
    // class leaves the row as it was. An empty variant otherwise.
    virtual QVariant KeptValue(const Base& record, const void* slot) const;

private:
    QString mName;
    PropertyKind mKind;
};

// The no-value double: a NULL double column reads as this, and a double property
// holding it is written as NULL.
inline constexpr double kNoValueDouble = 1.7e308;

// Equal doubles, and two NaNs: a NaN written (as NULL) and kept is not a change.
inline bool SameDouble(double a, double b) {
    return a == b || (a != a && b != b);
}
// The variant comparison of change tracking: the saved value converted to the kind of the
// current one (nil to that kind's zero); texts compared unit by unit, so letter case counts.
bool VariantDiffers(const QVariant& current, const QVariant& saved);

// The saved copy of a date: the moment, and the text it was read from when writing the
// moment would not give that text back, or the value it was read from when that was no text
// (an integer, a real, a blob).
struct SavedDate {
    QDateTime moment;
    QString text;
    QVariant stored;
};

// The saved copy of a text: the text as the row holds it, and the bytes it was read from
// when writing the text would not give those bytes back (a null array otherwise).
struct SavedText {
    QString text;
    QByteArray bytes;
};

// The text as a statement stores it: a UTF-16 half without its partner has no UTF-8 and is
// written as U+FFFD. The text itself (no copy) when it holds none.
QString StoredText(const QString& text);
// The integer a column of the current row holds, as an integer member reads it. Raises
// UnreadableValueException (an OutOfBoundsException), naming the column, for a real beyond the
// 64-bit range: converted, it would become some other number.
qint64 IntegerOfColumn(const RecordSet& rs, int column);

// What each kind of member keeps as its saved value, and how it reads a column. A column
// of another storage class than the member's is read "as the record set gives it" and
// converted as a variant would be.
template <class M> struct PropertyTraits;
template <> struct PropertyTraits<qint64> {
    static constexpr PropertyKind kind = PropertyKind::Int64;
    using Saved = qint64;
    static QVariant ToVariant(qint64 v) { return QVariant(v); }
    static qint64 FromVariant(const QVariant& v) { return v.toLongLong(); }
    static void Read(const RecordSet& rs, int column, bool, qint64& out, void* slot) {
        out = IntegerOfColumn(rs, column);
        new (slot) Saved(out);
    }
    static Saved Save(qint64 v) { return v; }
    static bool Differs(qint64 v, const Saved& saved) { return v != saved; }
    static QVariant SavedValue(const Saved& saved) { return QVariant(saved); }
};
template <> struct PropertyTraits<int> {
    static constexpr PropertyKind kind = PropertyKind::Integer;
    // The value as read, before the member cuts it to 32 bits, so such a cut counts as a change.
    using Saved = qint64;
    static QVariant ToVariant(int v) { return QVariant(v); }
    static int FromVariant(const QVariant& v) { return int(v.toLongLong()); }
    static void Read(const RecordSet& rs, int column, bool, int& out, void* slot) {
        const qint64 value = IntegerOfColumn(rs, column);
        out = int(value);
        new (slot) Saved(value);
    }
    static Saved Save(int v) { return v; }
    static bool Differs(int v, const Saved& saved) { return qint64(v) != saved; }
    static QVariant SavedValue(const Saved& saved) { return QVariant(saved); }
};
template <> struct PropertyTraits<double> {
    static constexpr PropertyKind kind = PropertyKind::Double;
    using Saved = double;
    static QVariant ToVariant(double v) { return QVariant(v); }
    static double FromVariant(const QVariant& v) { return v.toDouble(); }
    static void Read(const RecordSet& rs, int column, bool, double& out, void* slot) {
        switch (rs.ColumnKind(column)) {
        case RecordSet::Kind::Null:
            out = kNoValueDouble;
            break;
        case RecordSet::Kind::Float:
            out = rs.DoubleValue(column);
            break;
        default:
            out = rs.Value(column).toDouble();
            break;
        }
        new (slot) Saved(out);
    }
    static Saved Save(double v) { return v; }
    static bool Differs(double v, const Saved& saved) { return !SameDouble(v, saved); }
    static QVariant SavedValue(const Saved& saved) { return QVariant(saved); }
};
template <> struct PropertyTraits<float> {
    static constexpr PropertyKind kind = PropertyKind::Single;
    using Saved = float;
    static QVariant ToVariant(float v) { return QVariant(v); }
    static float FromVariant(const QVariant& v) { return v.toFloat(); }
    static void Read(const RecordSet& rs, int column, bool, float& out, void* slot) {
        out = rs.Value(column).toFloat();
        new (slot) Saved(out);
    }
    static Saved Save(float v) { return v; }
    static bool Differs(float v, const Saved& saved) { return !SameDouble(v, saved); }
    static QVariant SavedValue(const Saved& saved) { return QVariant(saved); }
};
template <> struct PropertyTraits<QString> {
    static constexpr PropertyKind kind = PropertyKind::String;
    using Saved = SavedText;
    static QVariant ToVariant(const QString& v) { return QVariant(v); }
    static QString FromVariant(const QVariant& v) { return v.toString(); }
    static void Read(const RecordSet& rs, int column, bool, QString& out, void* slot) {
        QByteArray kept;
        out = rs.StringValue(column, kept);
        new (slot) Saved{out, std::move(kept)};
    }
    // As the row holds it, so that a text the row cannot hold stays a change.
    static Saved Save(const QString& v) { return Saved{StoredText(v), QByteArray()}; }
    // Letter case counts: a text is modified when any of its characters changed.
    static bool Differs(const QString& v, const Saved& saved) { return v != saved.text; }
    static QVariant SavedValue(const Saved& saved) { return QVariant(saved.text); }
};
template <> struct PropertyTraits<bool> {
    static constexpr PropertyKind kind = PropertyKind::Boolean;
    using Saved = bool;
    static QVariant ToVariant(bool v) { return QVariant(v); }
    static bool FromVariant(const QVariant& v) { return v.toBool(); }
    static void Read(const RecordSet& rs, int column, bool, bool& out, void* slot) {
        out = rs.ColumnKind(column) == RecordSet::Kind::Integer ? rs.IntegerValue(column) != 0
                                                                : rs.Value(column).toBool();
        new (slot) Saved(out);
    }
    static Saved Save(bool v) { return v; }
    static bool Differs(bool v, const Saved& saved) { return v != saved; }
    static QVariant SavedValue(const Saved& saved) { return QVariant(saved); }
};
template <> struct PropertyTraits<QDateTime> {
    static constexpr PropertyKind kind = PropertyKind::Date;
    using Saved = SavedDate;
    static QVariant ToVariant(const QDateTime& v) { return v.isValid() ? QVariant(v) : QVariant(); }
    static QDateTime FromVariant(const QVariant& v) { return v.toDateTime(); }
    static void Read(const RecordSet& rs, int column, bool dateColumn, QDateTime& out, void* slot) {
        // A text that is no date (NULL included) reads as no date rather than as some other
        // moment; the text itself is kept, so that writing the row back while it still holds
        // no date leaves that text as it was. The bytes are parsed where SQLite keeps them: no
        // string is made per row, but for the rare text that writing the date back would change.
        // A number or a blob is kept as it is, whatever it reads as: the date written in its
        // place would be a text, or NULL.
        const RecordSet::Kind storage = rs.ColumnKind(column);
        QVariant stored;
        if (storage == RecordSet::Kind::Integer || storage == RecordSet::Kind::Float ||
            storage == RecordSet::Kind::Blob)
            stored = rs.Value(column);
        const QByteArrayView bytes = rs.Utf8Value(column);
        SqlDateText::Reading reading = SqlDateText::ReadUtf8(bytes);
        const bool same = dateColumn ? reading.sameAsDateText : reading.sameAsDateTimeText;
        out = reading.moment;
        const bool keep = storage == RecordSet::Kind::Text && !(out.isValid() && same);
        new (slot) Saved{std::move(reading.moment), keep ? QString::fromUtf8(bytes) : QString(),
                         std::move(stored)};
    }
    static Saved Save(const QDateTime& v) { return Saved{v, QString(), QVariant()}; }
    static bool Differs(const QDateTime& v, const Saved& saved) {
        if (!v.isValid() || !saved.moment.isValid())
            return v.isValid() != saved.moment.isValid();
        return v != saved.moment;
    }
    static QVariant SavedValue(const Saved& saved) { return ToVariant(saved.moment); }
};
template <> struct PropertyTraits<QVariant> {
    static constexpr PropertyKind kind = PropertyKind::Variant;
    using Saved = QVariant;
    static QVariant ToVariant(const QVariant& v) { return v; }
    static QVariant FromVariant(const QVariant& v) { return v; }
    static void Read(const RecordSet& rs, int column, bool, QVariant& out, void* slot) {
        out = rs.Value(column);
        new (slot) Saved(out);
    }
    static Saved Save(const QVariant& v) { return v; }
    static bool Differs(const QVariant& v, const Saved& saved) { return VariantDiffers(v, saved); }
    static QVariant SavedValue(const Saved& saved) { return saved; }
};
template <> struct PropertyTraits<QByteArray> {
    static constexpr PropertyKind kind = PropertyKind::MemoryBlock;
    using Saved = QByteArray;
    static QVariant ToVariant(const QByteArray& v) { return QVariant(v); }
    static QByteArray FromVariant(const QVariant& v) { return v.toByteArray(); }
    static void Read(const RecordSet& rs, int column, bool, QByteArray& out, void* slot) {
        out = rs.Value(column).toByteArray();
        new (slot) Saved(out);
    }
    static Saved Save(const QByteArray& v) { return v; }
    static bool Differs(const QByteArray& v, const Saved& saved) { return v != saved; }
    static QVariant SavedValue(const Saved& saved) { return QVariant(saved); }
};

template <class T, class M> class MemberProperty final : public PropertyInfo {
    using Traits = PropertyTraits<M>;
    using Saved = typename Traits::Saved;

public:
    MemberProperty(QString name, M T::*member)
        : PropertyInfo(std::move(name), Traits::kind), mMember(member) {}
    QVariant Value(const Base& record) const override { return Traits::ToVariant(get(record)); }
    const void* Member(const Base& record) const override { return &get(record); }
    void SetValue(Base& record, const QVariant& value) const override {
        static_cast<T&>(record).*mMember = Traits::FromVariant(value);
    }
    std::size_t SlotSize() const override { return sizeof(Saved); }
    void ReadColumn(Base& record, const RecordSet& rs, int column, bool dateColumn,
                    void* slot) const override {
        Traits::Read(rs, column, dateColumn, static_cast<T&>(record).*mMember, slot);
    }
    void SaveCurrent(const Base& record, void* slot, const KeptColumn& kept) const override {
        Saved* saved = new (slot) Saved(Traits::Save(get(record)));
        if constexpr (std::is_same_v<Saved, SavedDate>) {
            saved->text = kept.dateText;
            saved->stored = kept.dateValue;
        }
        if constexpr (std::is_same_v<Saved, SavedText>) {
            // The bytes went back unchanged: the row still holds them, and the text read from them.
            if (!kept.textBytes.isNull())
                saved->bytes = kept.textBytes;
        }
    }
    void SaveVariant(void* slot, const QVariant& value) const override {
        new (slot) Saved(Traits::Save(Traits::FromVariant(value)));
    }
    bool DiffersFrom(const Base& record, const void* slot) const override {
        return Traits::Differs(get(record), *static_cast<const Saved*>(slot));
    }
    QVariant SlotValue(const void* slot) const override {
        return Traits::SavedValue(*static_cast<const Saved*>(slot));
    }
    void CopySlot(void* to, const void* from) const override {
        new (to) Saved(*static_cast<const Saved*>(from));
    }
    void DestroySlot(void* slot) const noexcept override { static_cast<Saved*>(slot)->~Saved(); }
    QString KeptText(const Base& record, const void* slot) const override {
        if constexpr (std::is_same_v<Saved, SavedDate>) {
            const SavedDate& saved = *static_cast<const SavedDate*>(slot);
            if (!saved.text.isNull() && !Traits::Differs(get(record), saved))
                return saved.text;
        }
        return QString();
    }
    QByteArray KeptBytes(const Base& record, const void* slot) const override {
        if constexpr (std::is_same_v<Saved, SavedText>) {
            const SavedText& saved = *static_cast<const SavedText*>(slot);
            if (!saved.bytes.isNull() && !Traits::Differs(get(record), saved))
                return saved.bytes;
        }
        return QByteArray();
    }
    QVariant KeptValue(const Base& record, const void* slot) const override {
        if constexpr (std::is_same_v<Saved, SavedDate>) {
            const SavedDate& saved = *static_cast<const SavedDate*>(slot);
            if (saved.stored.isValid() && !Traits::Differs(get(record), saved))
                return saved.stored;
        }
        return QVariant();
    }

private:
    const M& get(const Base& record) const { return static_cast<const T&>(record).*mMember; }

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

    // True when saving the record runs nothing of its class's own between the opening and
    // the closing of its transaction level (no event handler, no key or newness of its own),
    // so that the level holds the one INSERT or UPDATE and nothing else. Holds only for an
    // instance of exactly the class that declared this type: a subclass made without
    // PXR_ACTIVE_RECORD shares the type but may handle events.
    bool SavesAlone(const Base& record) const;
    void SavesAloneAs(const std::type_info& recordClass) { mSavesAloneClass = &recordClass; }

private:
    QString mFullName;
    const RecordType* mBaseType;
    std::vector<std::unique_ptr<PropertyInfo>> mOwnProperties;
    std::vector<const PropertyInfo*> mProperties;
    Factory mFactory;
    const std::type_info* mSavesAloneClass = nullptr;
};

namespace P {
// The class that declares the member a pointer to member names; found by deduction, so
// that `&T::ID` picks the one overload that fits. A class that redeclares the member (an
// override) gives its own type, one that inherits it gives the base's.
template <class X> X* EventOwner(void (X::*)());
template <class X> X* PredicateOwner(bool (X::*)() const);
template <class X> X* KeyGetterOwner(qint64 (X::*)() const);
template <class X> X* KeySetterOwner(void (X::*)(qint64));
} // namespace P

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
    RecordType type(fullName, &T::PXR_Parent::StaticType(), fields.Take(), factory);
    if constexpr (T::PXR_SavesAlone())
        type.SavesAloneAs(typeid(T));
    return type;
}

} // namespace PXR_ActiveRecord

// Whether the member that a record class's save calls inside its level is still Base's own.
// An inaccessible or unexpected declaration counts as the class's own.
#define PXR_ACTIVE_RECORD_INHERITS(Owner, member)                                                            \
    requires {                                                                                               \
        { ::PXR_ActiveRecord::P::Owner(&PXR_Self::member) } -> std::same_as<::PXR_ActiveRecord::Base*>;      \
    }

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
    template <class PXR_Self = Class> static constexpr bool PXR_SavesAlone() {                               \
        return PXR_ACTIVE_RECORD_INHERITS(EventOwner, BeforeSave) &&                                         \
               PXR_ACTIVE_RECORD_INHERITS(EventOwner, BeforeCreate) &&                                       \
               PXR_ACTIVE_RECORD_INHERITS(EventOwner, BeforeUpdate) &&                                       \
               PXR_ACTIVE_RECORD_INHERITS(EventOwner, AfterSave) &&                                          \
               PXR_ACTIVE_RECORD_INHERITS(EventOwner, AfterCreate) &&                                        \
               PXR_ACTIVE_RECORD_INHERITS(EventOwner, AfterUpdate) &&                                        \
               PXR_ACTIVE_RECORD_INHERITS(PredicateOwner, IsNew) &&                                          \
               PXR_ACTIVE_RECORD_INHERITS(KeyGetterOwner, ID) &&                                             \
               PXR_ACTIVE_RECORD_INHERITS(KeySetterOwner, ID);                                               \
    }                                                                                                        \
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
