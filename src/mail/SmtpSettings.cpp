/*
 * Looks a setup text up in a fixed table of TLS version codes, from which the transfer picks its
 * lowest accepted version.
 */
#include "mail/SmtpSettings.h"

int SmtpSecurity::SecureConnectionCode(const QString& secureConnectionType) {
    struct Entry {
        const char* text;
        int code;
    };
    static constexpr Entry kTypes[] = {
        {"SSL v2.3", kNegotiated},
        {"TLS v1", kTls1_0},
        {"TLS v1.1", kTls1_1},
        {"TLS v1.2", kTls1_2},
    };
    for (const Entry& entry : kTypes) {
        // The whole text must match: "tls v1.1" gives 4, but a trailing blank makes it match
        // nothing.
        if (secureConnectionType.compare(QLatin1String(entry.text), Qt::CaseInsensitive) == 0)
            return entry.code;
    }
    // The transfer maps this code to the library's own default minimum.
    return kNegotiated;
}
