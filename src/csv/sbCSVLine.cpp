#include "csv/sbCSVLine.h"

#include "csv/CSVSyntax.h"

namespace {

bool needsQuoting(const QString& field, const QString& delimiter) {
    // A lone CR or LF must be quoted too: the reader turns it into its own token only when
    // it stands inside quotes, and a bare one would come back as a different value.
    return (!delimiter.isEmpty() && field.contains(delimiter)) || field.contains(u'\r') ||
           field.contains(u'\n') || field.contains(CSVSyntax::kQuote);
}

void appendField(QString& out, const QString& field, const QString& delimiter) {
    if (!needsQuoting(field, delimiter)) {
        out += field;
        return;
    }
    QString escaped = field;
    escaped.replace(CSVSyntax::kQuote, QStringLiteral("\"\""));
    out += CSVSyntax::kQuote;
    out += escaped;
    out += CSVSyntax::kQuote;
}

} // namespace

void sbCSVLine::setLineIn(const QString& line) {
    mLineIn = CSVSyntax::trimLine(line, mDelimiter);
    mField = CSVSyntax::split(mLineIn, mDelimiter);
    for (QString& field : mField)
        field = std::move(field).trimmed();
}

QString sbCSVLine::CSVText() const {
    QString out;
    for (qsizetype i = 0; i < mField.size(); ++i) {
        if (i > 0)
            out += mDelimiter;
        appendField(out, mField[i], mDelimiter);
    }
    return out;
}
