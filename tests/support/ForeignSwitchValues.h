#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <vector>

// The switches of the e-mail setup, in the order of their members.
inline const char* const kSetupSwitchColumns[] = {"EMailEnabled", "EMailTestMode", "EMailAuthenticationRequired",
                                                  "EMailSecureConnection"};

// Values another program may write into a boolean column, and how the record reads each: every
// reader of the setup (the check before a send, the sender) must read them so.
struct ForeignSwitchValue {
    const char* name;
    QVariant value;
    bool reading;
};

inline std::vector<ForeignSwitchValue> foreignSwitchValues() {
    return {
        {"the text yes", QStringLiteral("yes"), true},
        {"2", 2, true},
        {"-1", -1, true},
        {"1.5", 1.5, true},
        {"0.5", 0.5, true},
        {"a blob", QByteArray("x"), true},
        {"a blob false", QByteArray("false"), false},
        {"NULL", QVariant(), false},
        {"an empty text", QString(""), false},
        {"the text False", QStringLiteral("False"), false},
        {"the text TRUE", QStringLiteral("TRUE"), true},
    };
}
