#pragma once

#include "records/SqlDateText.h"
#include "reports/cReportRecordSet.h"

#include <QDateTime>
#include <QStringList>
#include <QVariantList>

#include <memory>
#include <vector>

// A sensor message log of `rows` rows as the report manager hands it to a preview, one message
// a second from `first` and every code in turn: about 33 rows to a Letter page.
inline cReportRecords MessageLogRows(int rows, const QDateTime& first) {
    static const char* const codes[] = {"UC", "UW", "UA", "UL", "UP", "UF", "UR", "UX"};
    std::vector<QVariantList> data;
    data.reserve(std::size_t(rows));
    for (int i = 0; i < rows; ++i)
        data.push_back(
            {i + 1, SqlDateText::DateTimeText(first.addSecs(i)), QString::fromLatin1(codes[i % 8])});
    return std::make_shared<const cReportRecordSet>(
        QStringList{QStringLiteral("comm_id"), QStringLiteral("occurred"), QStringLiteral("msg")},
        std::move(data));
}
