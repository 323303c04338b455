/*
 * Builds the parts of a mail: checked addresses, the envelope's recipient list and the header
 * lines. Addresses are trimmed and checked before they are stored, while the subject is put on one
 * line at once and encoded only when the headers are made. Blind copies go into the envelope
 * alone; no header line names them.
 */
#include "mail/SmtpMessage.h"

#include "mail/SmtpHeaderText.h"

#include <QUuid>

namespace {
// Trims the space character only; a tab stays and makes the address check refuse the text.
QString withoutBlanksAround(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start) == u' ')
        ++start;
    while (end > start && text.at(end - 1) == u' ')
        --end;
    return text.mid(start, end - start);
}

// The field changes only after the check passes, so a refused address leaves the earlier one in
// place.
bool setAddress(QString& field, const QString& address) {
    const QString candidate = withoutBlanksAround(address);
    if (!SmtpHeaderText::IsAcceptableAddress(candidate))
        return false;
    field = candidate;
    return true;
}

// The day and month names of a mail date are English whatever the user's language.
QByteArray mailDate(const QDateTime& date) {
    return date.toString(Qt::RFC2822Date).toLatin1();
}
} // namespace

bool SmtpMessage::setFrom(const QString& address) {
    return setAddress(mFrom, address);
}

bool SmtpMessage::setTo(const QString& address) {
    return setAddress(mTo, address);
}

// Adds to the blind copies already held. Parts left empty by trimming, as between two commas, are
// skipped and not reported as rejected.
QStringList SmtpMessage::addBccRecipients(const QString& recipientText) {
    QStringList rejected;
    const QStringList parts = recipientText.split(u',');
    for (const QString& part : parts) {
        const QString address = withoutBlanksAround(part);
        if (address.isEmpty())
            continue;
        if (SmtpHeaderText::IsAcceptableAddress(address))
            mBcc.append(address);
        else
            rejected.append(address);
    }
    return rejected;
}

void SmtpMessage::setSubject(const QString& subject) {
    mSubject = SmtpHeaderText::SingleLine(subject);
}

// The domain comes from the sender, so setFrom must run first; without a sender the identifier
// ends in "@localhost".
QString SmtpMessage::makeMessageId() const {
    const QString domain = mFrom.section(u'@', 1);
    return u'<' + QUuid::createUuid().toString(QUuid::WithoutBraces) + u'@' +
           (domain.isEmpty() ? QStringLiteral("localhost") : domain) + u'>';
}

QStringList SmtpMessage::envelopeRecipients() const {
    QStringList recipients;
    if (mToInEnvelope && !mTo.isEmpty())
        recipients.append(mTo);
    for (const QString& address : mBcc) {
        // Drops repeats, also of the "To" address when that is listed; letter case counts in the
        // comparison.
        if (!recipients.contains(address))
            recipients.append(address);
    }
    return recipients;
}

QList<QByteArray> SmtpMessage::headerLines() const {
    QList<QByteArray> lines;
    lines.append("From: " + mFrom.toLatin1());
    lines.append("To: " + mTo.toLatin1());
    lines.append("Subject: " + SmtpHeaderText::EncodeHeaderValue(mSubject));
    if (mDate.isValid())
        lines.append("Date: " + mailDate(mDate));
    // The identifier is set by the program, but it is a header all the same.
    const QString id = SmtpHeaderText::SingleLine(mMessageId);
    if (!id.isEmpty())
        lines.append("Message-ID: " + id.toLatin1());
    lines.append(QByteArray("X-Mailer: ") + kMailerName);
    return lines;
}
