/*
 * Writes recipients as CSV rows and reads them back, both by walking the same table of values, so
 * column order and value types agree in the two directions. Writing places cells by position,
 * while reading finds each column by its header name in a map that all recipients share.
 * ImportCSVHeader must run for each new file before its rows are read, or cells are looked up at
 * the previous file's positions.
 */
#include "datafile/clsT_UserProfile.h"

#include "core/RuntimeException.h"
#include "core/modGlobals_text.h"
#include "csv/sbCSVIn.h"
#include "csv/sbCSVOut.h"
#include "datafile/clsT_UserProfile_fields.h"

#include <optional>

namespace gDataFile {

namespace {

using UserProfileFields::Kind;
using UserProfileFields::Value;

// Nil until the first header is read, as a later fill must not run on no header at all.
std::optional<QHash<QString, qint64>>& HeaderMap() {
    static std::optional<QHash<QString, qint64>> map;
    return map;
}

// The map's keys ignore letter case.
QString HeaderKey(const QString& name) {
    return name.toLower();
}

} // namespace

void clsT_UserProfile::ExportCSVHeaders(sbCSVOut& writer) {
    for (const Value& value : UserProfileFields::Values())
        writer.AddField(QString::fromLatin1(value.column));
}

void clsT_UserProfile::ExportToCSV(sbCSVOut& writer) const {
    const auto& values = UserProfileFields::Values();
    // The index doubles as the cell position, so cells line up with the names ExportCSVHeaders
    // adds in the same order.
    for (std::size_t i = 0; i < values.size(); ++i) {
        const Value& value = values[i];
        switch (value.kind) {
        case Kind::Text:
            writer.setFieldValue(qint64(i), this->*value.text);
            break;
        case Kind::Flag:
            writer.setFieldValue(qint64(i), modGlobals::ToString(this->*value.flag));
            break;
        case Kind::Number:
            writer.setFieldValue(qint64(i), this->*value.number);
            break;
        }
    }
    writer.PostRow();
}

void clsT_UserProfile::ImportCSVHeader(const sbCSVIn& reader) {
    QHash<QString, qint64> map;
    // A reader without a heading leaves an empty map, not a null one: ImportFromCSV then raises
    // KeyNotFoundException at its first column.
    if (reader.HasHeading()) {
        const QStringList& names = reader.Header();
        for (qsizetype i = 0; i < names.size(); ++i)
            map.insert(HeaderKey(names[i]), qint64(i));
    }
    HeaderMap() = std::move(map);
}

void clsT_UserProfile::ImportFromCSV(const sbCSVIn& reader, qint64 row) {
    const QHash<QString, qint64>& map = *checked(dictHeaders(), "clsT_UserProfile.dictHeaders");
    for (const Value& value : UserProfileFields::Values()) {
        const QString column = QString::fromLatin1(value.column);
        const auto found = map.constFind(HeaderKey(column));
        // Values of the columns before this one are already assigned when this raises, so the
        // recipient is left partly filled.
        if (found == map.constEnd())
            throw KeyNotFoundException(column);
        switch (value.kind) {
        case Kind::Text:
            this->*value.text = reader.CellAsString(row, *found);
            break;
        case Kind::Flag:
            this->*value.flag = reader.CellAsBoolean(row, *found);
            break;
        case Kind::Number:
            this->*value.number = reader.CellAsInteger(row, *found);
            break;
        }
    }
}

const QHash<QString, qint64>* clsT_UserProfile::dictHeaders() {
    return HeaderMap() ? &*HeaderMap() : nullptr;
}

} // namespace gDataFile
