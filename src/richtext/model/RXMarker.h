#pragma once

#include "richtext/model/RXObject.h"

// A place holder of no length that the content mover leaves while it moves a selection.
// It measures nothing and draws nothing.
class RXMarker : public RXObject {
public:
    RXMarker(IRichTextControl* parent, qint64 type);

    // A new marker of the same control, of type 0.
    std::shared_ptr<RXObject> clone() override;
    qint64 getLength() const override { return 0; }

    qint64 type = 0;
};
