#pragma once

#include "richtext/model/RXBase.h"

#include <QtGlobal>

#include <memory>

class IRichTextControl;

// One tab stop: a position in inches, a kind code and whether it is one of the document's
// default stops. Fixed when made: a stop has no setters.
class RXTabStop : public RXBase {
public:
    // A missing control throws NilObjectException.
    RXTabStop(IRichTextControl* parent, qint64 tabType, double tabStop, bool isDefault);
    ~RXTabStop() override;

    // A new stop with this one's control, kind, position and default flag.
    std::shared_ptr<RXTabStop> clone() const;

    double getTabStop() const { return tabStop; }
    qint64 getTabType() const { return tabType; }
    bool isDefault() const { return default_; }

private:
    // The stop belongs to the document's default set ("default" is a keyword here).
    bool default_ = false;
    // Inches.
    double tabStop = 0;
    qint64 tabType = 0;
};
