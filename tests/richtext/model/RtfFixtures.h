#pragma once

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

// The hand-written RTF texts beside the tests, one behaviour each.
inline QByteArray rtfFixture(const char* name) {
    const QString path = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/fixtures/rtf/") +
                         QString::fromLatin1(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}
