#pragma once

#include <QString>
#include <QVariant>

#include <memory>

class IRichTextControl;
class RXDocument;
class XmlElement;

// A value that takes a pointer's room until it is set: every model object has a host's
// tag and paragraphs and lines have text caches, which few of them ever fill. Setting the
// empty value (an invalid variant, an empty text) lets the room go again.
template <typename T>
class RXLazyValue {
public:
    RXLazyValue() = default;
    RXLazyValue(const RXLazyValue& other) { *this = other.value(); }
    RXLazyValue& operator=(const RXLazyValue& other) { return *this = other.value(); }
    RXLazyValue& operator=(const T& value) {
        if (isUnset(value))
            mValue.reset();
        else if (mValue)
            *mValue = value;
        else
            mValue = std::make_unique<T>(value);
        return *this;
    }

    const T& value() const {
        static const T kNone;
        return mValue ? *mValue : kNone;
    }
    operator const T&() const { return value(); }
    bool isEmpty() const { return mValue == nullptr; }
    void clear() { mValue.reset(); }

private:
    static bool isUnset(const QVariant& value) { return !value.isValid(); }
    static bool isUnset(const QString& text) { return text.isEmpty(); }

    std::unique_ptr<T> mValue;
};

// The host's value on a model object.
class RXTag : public RXLazyValue<QVariant> {
public:
    using RXLazyValue::operator=;
    bool isValid() const { return !isEmpty(); }
    QString toString() const { return value().toString(); }
    friend bool operator==(const RXTag& a, const QVariant& b) { return a.value() == b; }
};

// A text cache; empty also means not computed.
using RXTextCache = RXLazyValue<QString>;

// The common base of the editor's model and layout objects: the control that owns the
// object, that control's document, and a tag for the host. Both references point back
// at owners and keep nothing alive.
class RXBase {
public:
    // Binds to `parent` and asks it for its document; a missing parent raises
    // NilObjectException.
    explicit RXBase(IRichTextControl* parent);
    RXBase(IRichTextControl* parent, RXDocument* doc);
    RXBase(const RXBase&) = delete;
    RXBase& operator=(const RXBase&) = delete;
    virtual ~RXBase();

    // Consistency check for diagnostics.
    virtual void audit() {}
    // Copies the tag into `target` (from this object to the argument).
    void copy(RXBase* target) const;
    // Writes the host's text for the tag as "tg" (Base64, one line); nothing when the host
    // gives none.
    void getXMLTagData(XmlElement& element);
    // Binds to another control and its document.
    virtual void setParent(IRichTextControl* parent);

    RXDocument* doc = nullptr;
    IRichTextControl* parentControl = nullptr;
    RXTag tag;

protected:
    // The control, or NilObjectException when the object has none.
    IRichTextControl& control() const;
};
