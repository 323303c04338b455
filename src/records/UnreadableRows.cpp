#include "records/UnreadableRows.h"

#include "records/Database.h"
#include "records/SQLiteDatabase.h"

#include <QCoreApplication>
#include <QHash>
#include <QLoggingCategory>
#include <QThread>

#include <atomic>
#include <mutex>
#include <unordered_map>

namespace PXR_ActiveRecord {

namespace {
Q_LOGGING_CATEGORY(lcUnreadable, "fulgara.records.unreadable", QtInfoMsg)

struct TextHash {
    std::size_t operator()(const QString& text) const { return qHash(text); }
};

// The rows met in this run, by file and table, each with the position of the field whose value
// could not be read.
using Rows = std::unordered_map<qint64, int>;

struct Registry {
    std::mutex lock;
    std::unordered_map<QString, Rows, TextHash> known;
    // Moves on at every Forget, so that no thread keeps a scope that is gone.
    quint64 generation = 0;
    UnreadableRows::Sink sink;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

// Read without the lock by every row of every list: most runs meet no unreadable row at all.
std::atomic<qsizetype> knownCount{0};

thread_local std::vector<UnreadableRow> pending;

// This thread's last scope: a list meets its rows one after the other, all of one table.
// Node-based maps keep the address of a scope's rows for as long as it is not forgotten.
struct LastScope {
    QString file;
    QString table;
    const Rows* rows = nullptr;
    quint64 generation = 0;
};
thread_local LastScope lastScope;

QString ScopeOf(const QString& file, const QString& table) {
    return file + QLatin1Char('\n') + table;
}
} // namespace

UnreadableRowException::UnreadableRowException(QString table, qint64 id, QString column, int field,
                                               QString reason)
    : UnreadableValueException(
          QStringLiteral("Row %1 of %2 cannot be read: %3").arg(QString::number(id), table, reason)),
      mTable(std::move(table)), mId(id), mColumn(std::move(column)), mField(field),
      mReason(std::move(reason)) {
}

std::optional<qint64> IntegerOfText(const RecordSet& rs, int column) {
    bool ok = false;
    const qint64 value = rs.Utf8Value(column).toByteArray().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

QString UnreadableInteger(const RecordSet& rs, int column, bool numberColumn) {
    switch (rs.ColumnKind(column)) {
    case RecordSet::Kind::Float: {
        // 2^63 is the first real past the top; -2^63 itself still fits.
        constexpr double kTwoTo63 = 9223372036854775808.0;
        const double value = rs.DoubleValue(column);
        if (value >= -kTwoTo63 && value < kTwoTo63)
            return QString();
        return QStringLiteral("The real number in column %1 lies beyond the range of a 64-bit integer and "
                              "cannot be read as one.")
            .arg(rs.FieldName(column));
    }
    case RecordSet::Kind::Text:
        // The digits of an integer are one: an integer member in a text column is written so.
        if (!numberColumn || IntegerOfText(rs, column))
            return QString();
        return QStringLiteral("Column %1 holds a text where an integer belongs.").arg(rs.FieldName(column));
    case RecordSet::Kind::Blob:
        if (!numberColumn)
            return QString();
        return QStringLiteral("Column %1 holds a blob where an integer belongs.").arg(rs.FieldName(column));
    default:
        return QString();
    }
}

namespace UnreadableRows {

void SetSink(Sink sink) {
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    r.sink = std::move(sink);
}

int Known(const QString& file, const QString& table, qint64 id) {
    if (knownCount.load(std::memory_order_relaxed) == 0)
        return -1;
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    LastScope& last = lastScope;
    if (last.generation != r.generation || last.file != file || last.table != table) {
        const auto scope = r.known.find(ScopeOf(file, table));
        last = LastScope{file, table, scope == r.known.end() ? nullptr : &scope->second, r.generation};
    }
    if (!last.rows)
        return -1;
    const auto row = last.rows->find(id);
    return row == last.rows->end() ? -1 : row->second;
}

void Note(const QString& file, const UnreadableRow& row, int field) {
    Registry& r = registry();
    {
        std::lock_guard guard(r.lock);
        const auto [scope, made] = r.known.try_emplace(ScopeOf(file, row.table));
        // A scope made now may be the one a thread found missing before.
        if (made)
            ++r.generation;
        if (!scope->second.emplace(row.id, field).second)
            return;
        knownCount.fetch_add(1, std::memory_order_relaxed);
    }
    pending.push_back(row);
}

void Tell() {
    if (pending.empty())
        return;
    std::vector<UnreadableRow> rows;
    rows.swap(pending);
    // A worker that only reads (a report build, an export) cannot write the log lines: the
    // main thread says its rows, at its next turn.
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread() && SQLiteDatabase::ReadOnlyThreadScope::Active()) {
        QMetaObject::invokeMethod(
            app,
            [rows = std::move(rows)] {
                pending.insert(pending.end(), rows.begin(), rows.end());
                try {
                    Tell();
                } catch (const std::exception& error) {
                    // Nothing on the event loop may throw; the rows wait for the next telling.
                    qCWarning(lcUnreadable).noquote()
                        << "Rows that cannot be read could not be said now:" << error.what();
                }
            },
            Qt::QueuedConnection);
        return;
    }
    Sink sink;
    {
        Registry& r = registry();
        std::lock_guard guard(r.lock);
        sink = r.sink;
    }
    if (sink) {
        try {
            sink(rows);
        } catch (...) {
            // Said at the next telling instead.
            pending.insert(pending.begin(), rows.begin(), rows.end());
            throw;
        }
        return;
    }
    for (const UnreadableRow& row : rows)
        qCWarning(lcUnreadable).noquote()
            << "Row" << row.id << "of" << row.table << "cannot be read:" << row.reason;
}

qsizetype KnownCount() {
    return knownCount.load(std::memory_order_relaxed);
}

void Forget() {
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    r.known.clear();
    ++r.generation;
    knownCount.store(0, std::memory_order_relaxed);
    pending.clear();
}

} // namespace UnreadableRows

} // namespace PXR_ActiveRecord
