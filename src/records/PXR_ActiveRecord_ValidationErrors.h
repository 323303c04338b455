#pragma once

#include <QString>
#include <QStringList>

namespace PXR_ActiveRecord {

// The messages a record's validation gathers, in the order they were appended.
class ValidationErrors {
public:
    void Append(const QString& message) { m_arsError.append(message); }
    void Clear() { m_arsError.clear(); }
    // Raises OutOfBoundsException outside 0 .. ErrorCount() - 1.
    QString Error(int index) const;
    int ErrorCount() const { return int(m_arsError.size()); }
    QStringList& Errors() { return m_arsError; }

private:
    QStringList m_arsError;
};

} // namespace PXR_ActiveRecord
