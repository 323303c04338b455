/*
 * Builds the lists of old e-mail keys from the event names and the key constants. OldEMailKeys()
 * joins the recipient keys, the ten single settings and the subject and message keys: 8 + 10 + 16
 * = 34 keys.
 */
#include "prefs/PreferenceKeys.h"

QStringList PreferenceKeys::NotificationEvents() {
    return {QStringLiteral("AlarmEnter"),    QStringLiteral("WarningEnter"), QStringLiteral("CautionEnter"),
            QStringLiteral("AlarmExit"),     QStringLiteral("WarningExit"),  QStringLiteral("CautionExit"),
            QStringLiteral("SystemFailure"), QStringLiteral("FailRecovery")};
}

QString PreferenceKeys::RecipientsKey(const QString& eventName) {
    return QStringLiteral("Recipients") + eventName;
}

QStringList PreferenceKeys::OldSubjectAndMessageKeys() {
    // "SubjectCautionExit" inside two of them is how the old program named them.
    const char* const kinds[] = {"AlarmEnter",  "WarningEnter",       "CautionEnter",  "AlarmExit",
                                 "WarningExit", "SubjectCautionExit", "SystemFailure", "FailRecovery"};
    QStringList keys;
    // Each kind gives two keys, so "AlarmExit" becomes "subjectAlarmExit" and "messageAlarmExit".
    // The odd entry gives "subjectSubjectCautionExit", which must stay so to match the stored key.
    for (const char* kind : kinds) {
        keys << QStringLiteral("subject") + QLatin1String(kind);
        keys << QStringLiteral("message") + QLatin1String(kind);
    }
    return keys;
}

QStringList PreferenceKeys::OldEMailKeys() {
    QStringList keys;
    for (const QString& event : NotificationEvents())
        keys << RecipientsKey(event);
    // A key left out here would be missed by whoever clears the old settings through this list,
    // the password included.
    for (QLatin1String key :
         {EMailEnabled, TestEmailsEnabled, EMailFromAddress, EMailServer, EMailUserName, EMailPassword,
          EMailConnectionType, EMailEMailPort, EMailAuthentication, Secure})
        keys << key;
    keys << OldSubjectAndMessageKeys();
    return keys;
}
