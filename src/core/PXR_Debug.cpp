/*
 * Writes a failed condition's message as a warning; a true one is ignored.
 */
#include "core/PXR_Debug.h"

#include <QDebug>

void PXR_Debug::Assert(bool condition, const QString& message) {
    if (!condition)
        qWarning().noquote() << "Assertion failed:" << message;
}
