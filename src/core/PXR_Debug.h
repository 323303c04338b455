#pragma once

#include "core/RuntimeException.h"

namespace PXR_Debug {
// Never raises and never stops the caller; a failed condition is written to the debug
// log so that a misnamed column or a missing key does not go unnoticed.
void Assert(bool condition, const QString& message);

// Nothing in the program raises it; the bug reporter recognizes it.
class PXR_AssertFailedException : public RuntimeException {
public:
    explicit PXR_AssertFailedException(const QString& message = {}) {
        if (!message.isEmpty())
            setMessage(message);
    }
    QString className() const override { return QStringLiteral("PXR_Debug.PXR_AssertFailedException"); }
};
} // namespace PXR_Debug
