#pragma once

// The XML packets of the history tables: <root><t_xxx><column>text</column>...</t_xxx>...</root>,
// one row element per row, one element per column in the table's own column order.

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariantList>

#include <optional>
#include <vector>

namespace gDataFile::HistoryXml {

// The largest packet a reader takes: a packet is a table's history, not a bulk import.
inline constexpr qsizetype kMaxPacketChars = 64 * 1024 * 1024;

// The rows of the query as a packet; `skipColumn` (letter case ignored) is left out.
QString Write(const QString& rowName, const QString& sql, const QVariantList& values,
              const QString& skipColumn = {});

// The field elements of one row element, by lower-case name; a field given twice keeps the
// later text.
class Row {
public:
    void Set(const QString& name, const QString& text) { mFields.insert(name.toLower(), text); }
    std::optional<QString> Text(const QString& name) const;

    // "1", "T" and "True" (any case) are true, so a packet written from the stored 1 and 0
    // keeps its test flag; anything else, or no field, is false.
    bool Flag(const QString& name) const;
    // The decimal number the text starts with; 0 without one. A number outside the 64-bit
    // integer range raises UnsupportedFormatException.
    double Number(const QString& name) const;
    // The same number with its fraction cut off toward zero, read exactly: a text outside
    // the 64-bit range raises UnsupportedFormatException.
    qint64 Integer(const QString& name) const;
    // The text; the empty text without the field.
    QString String(const QString& name) const;
    // The date; `missing` when the field is absent or empty. A text that is no date of the
    // data file raises UnsupportedFormatException.
    QDateTime Date(const QString& name, const QDateTime& missing) const;

private:
    QHash<QString, QString> mFields;
};

// The row elements named `rowName` (letter case ignored) among the children of the packet's
// root, whatever the root's name. A packet that is not well-formed, too long, or carries a
// document type raises UnsupportedFormatException; nothing has been read then.
std::vector<Row> Read(const QString& packet, const QString& rowName);

} // namespace gDataFile::HistoryXml
