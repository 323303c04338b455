#pragma once

#include "records/SQLiteDatabase.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Data files as bytes, for the tests of files the open refuses.

inline QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A data file of several pages, closed, in either journal form.
inline QByteArray SampleDataFile(bool writeAheadLog) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sample.sqlite"));
    {
        auto db = SQLiteDatabase::Open(path);
        if (!writeAheadLog)
            db->SQLExecute(QStringLiteral("PRAGMA journal_mode=DELETE"));
        db->SQLExecute(
            QStringLiteral("CREATE TABLE t_log(log_id integer PRIMARY KEY AUTOINCREMENT, logdate DateTime "
                           "NOT NULL, logmessage text, location text, isTest BOOLEAN)"));
        db->SQLExecute(QStringLiteral("BEGIN"));
        for (int i = 0; i < 200; ++i)
            db->SQLExecute(
                QStringLiteral("INSERT INTO t_log (logdate, logmessage) VALUES ('2024-01-01 00:00:00', ?)"),
                {QString(300, QLatin1Char('a' + i % 26))});
        db->SQLExecute(QStringLiteral("COMMIT"));
    }
    return ReadAll(path);
}

inline QByteArray WithDamagedSchemaPage(QByteArray file) {
    // Page 1 past the file header holds the schema's b-tree.
    for (int i = 100; i < 4096 && i < file.size(); ++i)
        file[i] = char(0x55);
    return file;
}

// Whether the header says write-ahead log (bytes 18 and 19 both 2).
inline bool InWalForm(const QByteArray& file) {
    return file.size() >= 100 && file.at(18) == 2 && file.at(19) == 2;
}
