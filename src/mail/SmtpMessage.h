#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// One e-mail as it leaves the station: a sender, one "To" recipient, blind copies that travel
// in the envelope only, a subject, a plain body and, for recipients who take it, an HTML body.
//
// Every address is checked as it is set, and the subject is kept on one line, so nothing
// that reaches the message from stored or typed data can add a header or an SMTP command.
class SmtpMessage {
public:
    static constexpr const char* kMailerName = "Fulgara SMTP Mailer";

    // Each returns false, and leaves the message as it was, for an address that fails the
    // check; leading and trailing blanks are removed first.
    bool setFrom(const QString& address);
    bool setTo(const QString& address);

    // Adds every part of a comma-separated recipient text as a blind copy, in order, each
    // without its leading and trailing blanks. Empty parts are skipped; parts that fail the
    // address check are left out and returned, so that the caller can log them.
    QStringList addBccRecipients(const QString& recipientText);

    // Line breaks and other control characters in the subject become blanks.
    void setSubject(const QString& subject);
    void setTextBody(const QString& body) { mTextBody = body; }
    // An empty HTML body sends the plain body alone.
    void setHtmlBody(const QString& body) { mHtmlBody = body; }

    // Stamped by the sender at the moment of sending when not set before.
    void setDate(const QDateTime& date) { mDate = date; }
    void setMessageId(const QString& id) { mMessageId = id; }
    // A new identifier in the sender's domain, "<unique@domain>".
    QString makeMessageId() const;

    const QString& from() const { return mFrom; }
    const QString& to() const { return mTo; }
    const QStringList& bcc() const { return mBcc; }
    const QString& subject() const { return mSubject; }
    const QString& textBody() const { return mTextBody; }
    const QString& htmlBody() const { return mHtmlBody; }
    const QDateTime& date() const { return mDate; }
    const QString& messageId() const { return mMessageId; }

    // A message can go out once it has a sender and a "To" recipient.
    bool isSendable() const { return !mFrom.isEmpty() && !mTo.isEmpty(); }

    // Whether the "To" address goes into the envelope. Not when it had this message with an
    // earlier attempt: the header still names it, and only the blind copies receive it again.
    void setToInEnvelope(bool inEnvelope) { mToInEnvelope = inEnvelope; }
    bool isToInEnvelope() const { return mToInEnvelope; }

    // The envelope recipients: the "To" address (unless left out), then every blind copy,
    // each address once.
    QStringList envelopeRecipients() const;
    // The header lines, "Name: value", without line ends. No "Bcc" header: blind copies
    // would otherwise show to everyone.
    QList<QByteArray> headerLines() const;

private:
    QString mFrom;
    QString mTo;
    bool mToInEnvelope = true;
    QStringList mBcc;
    QString mSubject;
    QString mTextBody;
    QString mHtmlBody;
    QDateTime mDate;
    QString mMessageId;
};
