/*
 * Ties a model object to its control and document, and carries the host's tag into copies and XML.
 * A copy takes over the tag alone, not the bindings.
 */
#include "richtext/model/RXBase.h"

#include "core/RuntimeException.h"
#include "richtext/model/IRichTextControl.h"
#include "richtext/model/RXUtilities.h"
#include "richtext/model/XmlElement.h"

RXBase::RXBase(IRichTextControl* parent) {
    RXBase::setParent(parent);
}

// Takes both pointers as given, even null, and asks the control nothing; control() raises once a
// missing one is needed.
RXBase::RXBase(IRichTextControl* parent, RXDocument* document) : doc(document), parentControl(parent) {
}

RXBase::~RXBase() {
    doc = nullptr;
    parentControl = nullptr;
}

void RXBase::copy(RXBase* target) const {
    checked(target, "copy target")->tag = tag;
}

void RXBase::getXMLTagData(XmlElement& element) {
    const QString text = control().callXmlEncodeTag(*this);
    if (text.isEmpty())
        return;
    element.setAttribute(QStringLiteral("tg"), RXUtilities::toStoredText(text));
}

void RXBase::setParent(IRichTextControl* parent) {
    // The control is stored first: it may look at this object while it finds the document.
    parentControl = parent;
    // A null parent raises here, with parentControl already null and doc still the old one.
    doc = checked(parent, "control")->getDoc();
}

IRichTextControl& RXBase::control() const {
    return *checked(parentControl, "control");
}
