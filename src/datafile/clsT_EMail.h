#pragma once

#include "datafile/clsActiveRecord.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace gDataFile {

// The outgoing e-mail queue t_email, which is also the record of what became of each
// message. A row's state:
//   waiting    wassent 0, count 0   queued by a composer
//   taken      wassent 0, count 1   handed to an SMTP client by the pump
//   sent       wassent 1, count 1   `sent` holds the time
//   failed     wassent 0, count 1   servercode and servermessage say why
//   given up   wassent 0, count 5   timed out in flight, or expired
// A taken row whose server could not be reached, or answered "try again later" (4xx) before
// taking the message, goes back to waiting: the server never had it. When the server took
// the message for some addresses and asked to try the others again later, those others go on
// in a new waiting row of their own, with the same generation time. A row whose connection
// broke after the whole message went out is failed: the server may have it. The program's end
// records what the attempt reached in the same way; a message it cut short before all of it
// went out waits again, its reason saying so. A row still taken, with no code and no reason,
// is one whose attempt never ended: the program was killed first. Only waiting rows are ever
// handed out, so no message goes out twice to an address that may have it. Rows are never
// deleted.
//
// A waiting row also keeps what its next attempt needs, so that a restart loses none of it:
// its place in the queue (the row whose place it continues, when it was split off one), its
// own wait after the server put it off and the moment that wait ends, and whether the
// station's own address already had the message. A row queued by a composer has none of it.
// A row whose generation time cannot tell its age (none, a text that is no date, a time ahead
// of the clock) also keeps when the engine first met it so, which its age counts from instead;
// the generation time itself is the message's and stays as it was.
//
// A row holding a value that one of its integer members cannot take (a real beyond the 64-bit
// range, a text, a blob) cannot be read. Every reader leaves it out, as the record layer does
// every such row (records/UnreadableRows.h), so that it stops no other row. Such a row is never
// sent, met, queued again or given up, and none of its columns is written.
class clsT_EMail : public clsActiveRecord {
    PXR_ACTIVE_RECORD(clsT_EMail, "gDataFile.clsT_EMail", clsActiveRecord)
public:
    static constexpr qint64 kWaiting = 0;
    static constexpr qint64 kTaken = 1;
    static constexpr qint64 kGivenUp = 5;

    qint64 iemail_id = 0;
    QString sFromAddress;
    QString sRecipient;
    QDateTime dtmGenerated;
    QDateTime dtmSent;
    QString sSubject;
    QString sTextBody;
    QString sHTMLbody;
    qint64 iServerCode = 0;
    QString sServermessage;
    bool bWasSent = false;
    qint64 iCount = kWaiting;
    // 0: its own id.
    qint64 iQueuePlace = 0;
    // Seconds; 0 while the server has not put it off.
    qint64 iRetryWait = 0;
    // Total seconds; when the wait ends.
    double dRetryAt = 0;
    bool bOwnCopyDone = false;
    // Total seconds; the no-value double while the row has none. A text or a blob in its
    // column is none too.
    double dFirstMet = PXR_ActiveRecord::kNoValueDouble;

    static void DeclareFields(PXR_ActiveRecord::FieldDeclarations<clsT_EMail>& f) {
        f.Add("i", "email_id", &clsT_EMail::iemail_id)
            .Add("s", "FromAddress", &clsT_EMail::sFromAddress)
            .Add("s", "Recipient", &clsT_EMail::sRecipient)
            .Add("dtm", "Generated", &clsT_EMail::dtmGenerated)
            .Add("dtm", "Sent", &clsT_EMail::dtmSent)
            .Add("s", "Subject", &clsT_EMail::sSubject)
            .Add("s", "TextBody", &clsT_EMail::sTextBody)
            .Add("s", "HTMLbody", &clsT_EMail::sHTMLbody)
            .Add("i", "ServerCode", &clsT_EMail::iServerCode)
            .Add("s", "Servermessage", &clsT_EMail::sServermessage)
            .Add("b", "WasSent", &clsT_EMail::bWasSent)
            .Add("i", "Count", &clsT_EMail::iCount)
            .Add("i", "QueuePlace", &clsT_EMail::iQueuePlace)
            .Add("i", "RetryWait", &clsT_EMail::iRetryWait)
            .Add("d", "RetryAt", &clsT_EMail::dRetryAt)
            .Add("b", "OwnCopyDone", &clsT_EMail::bOwnCopyDone)
            .Add("d", "FirstMet", &clsT_EMail::dFirstMet);
    }
    void ReadRecord(const RecordSet& recordSet) override;

    // The row's state as the record reads it, the one reading every reader of the queue uses:
    // a row whose count is NULL (another program wrote it) is waiting, as it reads 0.
    bool IsUnsent() const;
    bool IsWaiting() const;
    bool IsTaken() const;

    static void CreateTable();
    // The oldest waiting row, or null when none waits. Rows of the same generation time come in
    // the order they were queued.
    static std::unique_ptr<clsT_EMail> GetNextMessage();
    // The oldest waiting row that `wanted` takes, or null when it takes none of them.
    static std::unique_ptr<clsT_EMail> GetNextMessage(const std::function<bool(const clsT_EMail&)>& wanted);
    // Every waiting row, in the order of GetNextMessage.
    static std::vector<std::unique_ptr<clsT_EMail>> Waiting();
    // The row's age, one reading for the start-up check and the engine alike. A row that has
    // a first meeting counts from it; any other from its generation time as the record layer
    // reads it (blanks around the text, or a "T" between date and time, still name the moment).
    bool HasFirstMeeting() const;
    // Whether the row must be met before it is aged: it has no meeting and its generation
    // time is none (NULL, '', a number, a text that is no date) or lies ahead of `now`, or its
    // meeting lies ahead of `now` (the clock was set back since).
    bool MustBeMetAt(const QDateTime& now) const;
    // Whether the row grew old before the cut-off, to the second. A row that was never met and
    // whose generation time is none is not: no row is old for want of a readable date.
    bool IsOlderThan(const QDateTime& cutoff) const;
    // Gives up every unsent row, whatever its state, that IsOlderThan the cut-off, with the
    // old-message note and the cut-off as its server message. Rows are met first by the
    // caller, which alone has the moment of the meeting. All rows or none. A row that cannot
    // be read is not aged.
    static void CheckForExpiredMessages(const QDateTime& cutoff);
    // Puts every taken row with no code and no reason back to waiting; returns their ids,
    // lowest first. Run at start, before any row is taken.
    static QList<qint64> QueueInterruptedAgain();
    // Null as well for a row that cannot be read.
    static std::unique_ptr<clsT_EMail> Find(qint64 id);
    static qint64 Count();
};

} // namespace gDataFile
