#include "strings/mStrings.h"

#include "strings/Localized.h"
#include "strings/SupportAddress.h"

// Key and default are static literals: a call builds no text and allocates nothing.
#define FULGARA_MSTRING(name, englishDefault)                                                                \
    QString mStrings::name(const QString& language) {                                                        \
        return SystemGetLocalizedString(QStringLiteral("mStrings." #name), QStringLiteral(englishDefault),   \
                                        language);                                                           \
    }
#include "strings/mStrings_table.inc"
#undef FULGARA_MSTRING
