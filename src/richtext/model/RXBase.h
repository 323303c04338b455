#pragma once

#include <QVariant>

class IRichTextControl;
class RXDocument;
class XmlElement;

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
    QVariant tag;

protected:
    // The control, or NilObjectException when the object has none.
    IRichTextControl& control() const;
};
