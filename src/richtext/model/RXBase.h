#pragma once

#include <QString>
#include <QVariant>

#include <memory>

class IRichTextControl;
class RXDocument;
class XmlElement;

// The host's value on a model object. A paragraph holds several model objects and few
// hosts tag any of them, so the value takes a pointer's room until one is set.
class RXTag {
public:
    RXTag() = default;
    RXTag(const RXTag& other) { *this = other.value(); }
    RXTag& operator=(const RXTag& other) { return *this = other.value(); }
    // An invalid value leaves the tag empty, as an unset one is.
    RXTag& operator=(const QVariant& value);

    const QVariant& value() const;
    operator const QVariant&() const { return value(); }
    bool isValid() const { return mValue != nullptr; }
    QString toString() const { return value().toString(); }
    friend bool operator==(const RXTag& a, const QVariant& b) { return a.value() == b; }

private:
    std::unique_ptr<QVariant> mValue;
};

// A text cache that takes a pointer's room while it is empty, as it stays in most
// paragraphs and lines: empty also means not computed.
class RXTextCache {
public:
    RXTextCache() = default;
    RXTextCache(const RXTextCache& other) { *this = other.value(); }
    RXTextCache& operator=(const RXTextCache& other) { return *this = other.value(); }
    RXTextCache& operator=(const QString& text);

    const QString& value() const;
    operator const QString&() const { return value(); }
    bool isEmpty() const { return mText == nullptr; }
    void clear() { mText.reset(); }

private:
    std::unique_ptr<QString> mText;
};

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
