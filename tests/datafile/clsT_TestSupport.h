#pragma once

#include "records/SQLiteDatabase.h"
#include "records/SqlDateText.h"

#include <QDateTime>
#include <QStringList>

#include <sqlite3.h>

#include <functional>

// A local moment from the data file's date text ("2026-03-01 10:00:30").
inline QDateTime At(const char* text) {
    return SqlDateText::Parse(QString::fromLatin1(text));
}

// The SELECTs and UPDATEs a call runs on the connection, and how SQLite plans each of them.
class QueryPlans {
public:
    QueryPlans(SQLiteDatabase& db, const std::function<void()>& call) : mDb(db) {
        sqlite3_trace_v2(db.Handle(), SQLITE_TRACE_STMT, &QueryPlans::Trace, this);
        call();
        sqlite3_trace_v2(db.Handle(), 0, nullptr, nullptr);
        for (const QString& sql : mStatements)
            if (sql.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) ||
                sql.startsWith(QLatin1String("UPDATE"), Qt::CaseInsensitive))
                mPlans << PlanOf(sql);
    }

    const QStringList& Statements() const { return mStatements; }
    // One text per SELECT or UPDATE: the plan's lines joined by " | ".
    const QStringList& Plans() const { return mPlans; }

private:
    static int Trace(unsigned, void* context, void*, void* sql) {
        static_cast<QueryPlans*>(context)->mStatements << QString::fromUtf8(static_cast<const char*>(sql));
        return 0;
    }

    QString PlanOf(const QString& sql) {
        QVariantList blanks;
        for (qsizetype i = 0; i < sql.count(QLatin1Char('?')); ++i)
            blanks << QString();
        RecordSet rs = mDb.SQLSelect(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, blanks);
        QStringList lines;
        for (; !rs.AfterLastRow(); rs.MoveNext())
            lines << rs.StringValue(4);
        return lines.join(QStringLiteral(" | "));
    }

    SQLiteDatabase& mDb;
    QStringList mStatements;
    QStringList mPlans;
};
