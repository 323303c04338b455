/*
 * Passes the control on to RXObject and copies markers without their type.
 */
#include "richtext/model/RXMarker.h"

RXMarker::RXMarker(IRichTextControl* parent, qint64 markerType) : RXObject(parent, false), type(markerType) {
}

std::shared_ptr<RXObject> RXMarker::clone() {
    return std::make_shared<RXMarker>(parentControl, 0);
}
