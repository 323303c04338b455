/*
 * Holds the fixed values of a tab stop; clone passes them and the same control to the constructor
 * again.
 */
#include "richtext/model/RXTabStop.h"

RXTabStop::RXTabStop(IRichTextControl* parent, qint64 tabType, double tabStop, bool isDefault)
    : RXBase(parent), default_(isDefault), tabStop(tabStop), tabType(tabType) {
}

RXTabStop::~RXTabStop() = default;

std::shared_ptr<RXTabStop> RXTabStop::clone() const {
    return std::make_shared<RXTabStop>(parentControl, tabType, tabStop, default_);
}
