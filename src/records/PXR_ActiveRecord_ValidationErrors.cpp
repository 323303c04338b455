#include "records/PXR_ActiveRecord_ValidationErrors.h"

#include "core/RuntimeException.h"

namespace PXR_ActiveRecord {

QString ValidationErrors::Error(int index) const {
    if (index < 0 || index >= m_arsError.size())
        throw OutOfBoundsException(QStringLiteral("Validation error index %1 out of range").arg(index));
    return m_arsError.at(index);
}

} // namespace PXR_ActiveRecord
