#pragma once

// The locale of a program started with an empty environment (as a service, or under env -i):
// no LANG, LC_ALL or LC_CTYPE, and the plain C locale, whose characters are ASCII alone. While
// it lives nothing that converts text through the locale can take a character beyond ASCII.
// Everything goes back as it was at its end. Made and ended on the test's own thread, with no
// other thread of the test at work.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QtGlobal>

#include <clocale>
#include <optional>
#include <string>

class PlainCLocale {
public:
    PlainCLocale() : mLocale(std::setlocale(LC_ALL, nullptr)) {
        for (const char* name : {"LANG", "LC_ALL", "LC_CTYPE"}) {
            mVariables.append({name, qEnvironmentVariableIsSet(name)
                                         ? std::optional<QByteArray>(qgetenv(name))
                                         : std::nullopt});
            qunsetenv(name);
        }
        std::setlocale(LC_ALL, "C");
    }
    ~PlainCLocale() {
        for (const auto& [name, value] : mVariables) {
            if (value)
                qputenv(name, *value);
        }
        std::setlocale(LC_ALL, mLocale.c_str());
    }
    PlainCLocale(const PlainCLocale&) = delete;
    PlainCLocale& operator=(const PlainCLocale&) = delete;

private:
    std::string mLocale;
    QList<QPair<const char*, std::optional<QByteArray>>> mVariables;
};
