#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Real files in a temporary folder that disappears with the fixture, written and read as
// raw bytes so that every assertion is about the exact file content.
class CSVFiles {
public:
    QString path(const QString& name) const { return mDir.filePath(name); }

    QString write(const QByteArray& bytes, const QString& name = QStringLiteral("in.csv")) const {
        const QString file = path(name);
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        EXPECT_EQ(out.write(bytes), bytes.size());
        return file;
    }

    static QByteArray read(const QString& file) {
        QFile in(file);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly)) << file.toStdString();
        return in.readAll();
    }

private:
    QTemporaryDir mDir;
};

// Names each case of a table after its `name` member.
struct CaseName {
    template <typename Case> std::string operator()(const ::testing::TestParamInfo<Case>& p) const {
        return p.param.name;
    }
};
