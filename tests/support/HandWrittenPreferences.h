#pragma once

#include "prefs/Preferences.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

// The preferences file as a user edited it by hand, holding one key with the element exactly as
// given (`<integer>12x</integer>`), loaded as at start-up. Values set afterwards join it.
inline void loadHandWrittenPreference(const QString& key, const QByteArray& element) {
    QFile file(Preferences::GetPreferenceFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.fileName().toStdString();
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?><TransportableItem><dictionary><item><key>" +
               key.toUtf8() + "</key>" + element + "</item></dictionary></TransportableItem>");
    file.close();
    Preferences::Load();
}
