#include "richtext/model/RXInsertionPoint.h"

#include "richtext/model/RXDocument.h"
#include "richtext/model/RXParagraph.h"

RXInsertionPoint::RXInsertionPoint(IRichTextControl* parent, RXDocument* document, bool trackChanges)
    : RXBase(parent, document), io(document, 0, 0, false), previousInsertionOffset(io.clone()),
      trackChanges(trackChanges) {}

RXInsertionPoint::~RXInsertionPoint() = default;

RXParagraph* RXInsertionPoint::getCurrentParagraph() const {
    if (!io.isSet() || !doc)
        return nullptr;
    return doc->getParagraph(io.paragraph).get();
}
