#include "mail/SmtpTransfer.h"

#include "mail/SmtpErrorCodes.h"
#include "platform/HostLookup.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>

namespace {
void initializeLibraryOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The server's replies as they come, kept only as far as the outcome needs them: the reply
// that ended the exchange, with its code, whether the server asked for the message, and the
// recipients it refused. A refusal is reported in the server's own words.
struct ReplyLog {
    int lastCode = 0;
    QString lastText;
    QString pending;
    bool messageRequested = false;
    // The server answered the end of the message, whatever it said.
    bool messageAnswered = false;
    // The goodbye went out: the exchange is over but for the server's farewell.
    bool goodbyeSent = false;
    // The envelope address of the RCPT command whose answer is awaited.
    QString awaitedRecipient;
    // Whether the reply in `lastCode` answered a RCPT command, or the message itself: the DATA
    // command or the end of the message.
    bool lastAnsweredRecipient = false;
    bool lastAnsweredMessage = false;
    bool dataCommandSent = false;
    QList<SmtpOutcome::RefusedRecipient> refused;
    // Lines that are no reply, or a reply the server began and never ended: a server that
    // talks like that is faulty, not merely slow.
    bool unclear = false;
    bool midReply = false;
    // The end of the message as it went out after the server asked for it, and what ends it:
    // the closing line of its outermost part, whose boundary its first header names. Once
    // that has gone out the library sends the final dot at once.
    QByteArray bodyStart;
    QByteArray bodyTail;
    QByteArray closingLine;

    // Server text goes into logs: one line, of a sensible length, however much the server sends.
    static constexpr qsizetype kLongestText = 512;
    static constexpr int kStartMessage = 354;

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    static QString singleLine(const QString& text) {
        QString line = text.left(kLongestText);
        for (QChar& c : line) {
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                c = u' ';
        }
        return line;
    }

    // The commands going out, as the library writes them. The login passes through here too
    // and goes no further: only a RCPT command is looked at.
    void addCommand(const char* data, size_t size) {
        // The goodbye follows a refusal; it must not hide the refusal.
        static constexpr char kQuit[] = "QUIT";
        if (size >= sizeof(kQuit) - 1 && qstrnicmp(data, kQuit, sizeof(kQuit) - 1) == 0) {
            goodbyeSent = true;
            return;
        }
        // A reply followed by another command did not end the exchange.
        lastCode = 0;
        lastText.clear();
        lastAnsweredRecipient = false;
        lastAnsweredMessage = false;
        awaitedRecipient.clear();
        static constexpr char kData[] = "DATA";
        dataCommandSent = size >= sizeof(kData) - 1 && qstrnicmp(data, kData, sizeof(kData) - 1) == 0;
        static constexpr char kRecipient[] = "RCPT TO:";
        constexpr size_t kRecipientSize = sizeof(kRecipient) - 1;
        if (size < kRecipientSize || qstrnicmp(data, kRecipient, kRecipientSize) != 0)
            return;
        const QByteArray command(data + kRecipientSize, static_cast<qsizetype>(size - kRecipientSize));
        const qsizetype open = command.indexOf('<');
        const qsizetype close = command.lastIndexOf('>');
        awaitedRecipient = QString::fromUtf8(
            open >= 0 && close > open ? command.mid(open + 1, close - open - 1) : command.trimmed());
    }

    void addLine(const QByteArray& rawLine) {
        const QByteArray line = rawLine.trimmed();
        // "NNN text" ends a reply, "NNN-text" continues it; anything else is no reply at all.
        if (line.size() < 3 || line.at(0) < '2' || line.at(0) > '5' || !isDigit(line.at(1)) ||
            !isDigit(line.at(2))) {
            unclear = unclear || !line.isEmpty();
            return;
        }
        const char separator = line.size() > 3 ? line.at(3) : ' ';
        if (separator != ' ' && separator != '-') {
            unclear = true;
            return;
        }
        const QString text = QString::fromUtf8(line.mid(4)).trimmed();
        if (!text.isEmpty() && pending.size() < kLongestText)
            pending += (pending.isEmpty() ? QString() : QStringLiteral(" ")) + text;
        midReply = separator == '-';
        if (midReply)
            return;
        const int code = line.left(3).toInt();
        if (code == kStartMessage)
            messageRequested = true;
        constexpr int kClosing = 221;
        if (code != kClosing) {
            messageAnswered = messageAnswered || (messageRequested && code != kStartMessage);
            lastCode = code;
            lastText = singleLine(pending);
            lastAnsweredRecipient = !awaitedRecipient.isEmpty();
            // Once the server asked for the message, its next reply answers the end of it.
            lastAnsweredMessage = dataCommandSent || messageRequested;
            constexpr int kFirstRefusal = 400;
            if (lastAnsweredRecipient && code >= kFirstRefusal)
                refused.append({awaitedRecipient, code, lastText});
            awaitedRecipient.clear();
        }
        pending.clear();
    }

    // Whether the server, up to the end, said only whole, well-formed replies: one that then
    // went quiet is away or overloaded, not faulty.
    bool spokeOnlyWholeReplies() const { return !unclear && !midReply; }

    void addBodyData(const char* data, size_t size) {
        const QByteArray chunk(data, static_cast<qsizetype>(size));
        // The outermost part's own header comes first, before the message's headers; a
        // subject cannot name the boundary.
        constexpr qsizetype kLongestStart = 4096;
        if (closingLine.isEmpty() && bodyStart.size() < kLongestStart) {
            bodyStart += chunk.left(kLongestStart - bodyStart.size());
            static constexpr char kBoundary[] = "boundary=";
            const qsizetype at = bodyStart.indexOf(kBoundary);
            const qsizetype lineEnd = at < 0 ? -1 : bodyStart.indexOf('\r', at);
            if (lineEnd > 0) {
                QByteArray boundary = bodyStart.mid(at + qsizetype(sizeof(kBoundary) - 1),
                                                    lineEnd - at - qsizetype(sizeof(kBoundary) - 1));
                if (const qsizetype parameterEnd = boundary.indexOf(';'); parameterEnd >= 0)
                    boundary.truncate(parameterEnd);
                boundary = boundary.trimmed();
                if (boundary.startsWith('"') && boundary.endsWith('"') && boundary.size() >= 2)
                    boundary = boundary.mid(1, boundary.size() - 2);
                if (!boundary.isEmpty())
                    closingLine = "\r\n--" + boundary + "--\r\n";
                bodyStart.clear();
            }
        }
        bodyTail = (bodyTail + chunk.right(kLongestStart)).right(kLongestStart);
    }

    // Whether all of the message went out.
    bool sentWholeMessage() const { return !closingLine.isEmpty() && bodyTail.endsWith(closingLine); }

    // Whether the server's answer to the end of the message is all that is left to come: the
    // whole message went out, and the server has said nothing since it asked for it.
    bool awaitsAnswerToMessage() const { return lastCode == kStartMessage && sentWholeMessage(); }
};

// Whether the exchange stops at the library's next step, which asks on the worker's thread:
// at once after a cancel; at the program's end too, unless the server's answer to the end of
// the message is awaited, and then once that wait has run out.
struct StopQuestion {
    const std::atomic<bool>& cancelled;
    const std::atomic<bool>& endingAtExit;
    const std::atomic<std::int64_t>& answerAwaitedUntil;
    const ReplyLog& replies;

    bool stops() const {
        if (cancelled.load())
            return true;
        if (!endingAtExit.load())
            return false;
        // Between the answer and the goodbye the library only closes its books on the message,
        // asking here once more: a stop then would make a failure of a message the server took.
        if (replies.messageAnswered && !replies.goodbyeSent)
            return false;
        if (!replies.awaitsAnswerToMessage())
            return true;
        return std::chrono::steady_clock::now().time_since_epoch().count() >= answerAwaitedUntil.load();
    }
};

// How a cancel or the program's end reaches the exchange: the library asks this at each step of
// the caller's loop, and about once a second while it waits for a reply without returning to
// that loop.
int onProgress(void* userData, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const StopQuestion*>(userData)->stops() ? 1 : 0;
}

size_t onReplyLine(char* data, size_t size, size_t count, void* userData) {
    static_cast<ReplyLog*>(userData)->addLine(QByteArray(data, static_cast<qsizetype>(size * count)));
    return size * count;
}

// The commands, to tell which address a reply answers, and the message's bytes, to tell
// whether all of it went out; nothing is printed.
int onDebug(CURL*, curl_infotype type, char* data, size_t size, void* userData) {
    if (type == CURLINFO_HEADER_OUT)
        static_cast<ReplyLog*>(userData)->addCommand(data, size);
    else if (type == CURLINFO_DATA_OUT)
        static_cast<ReplyLog*>(userData)->addBodyData(data, size);
    return 0;
}

// The option's name was misspelt in the library's headers until 8.2.
#if LIBCURL_VERSION_NUM >= 0x080200
constexpr CURLoption kAllowRecipientFailures = CURLOPT_MAIL_RCPT_ALLOWFAILS;
#else
constexpr CURLoption kAllowRecipientFailures = CURLOPT_MAIL_RCPT_ALLLOWFAILS;
#endif

// Frees what the exchange built, whichever way it ends; the handle first, as it refers to
// the rest.
struct EasyResources {
    CURL* easy = nullptr;
    curl_slist* recipients = nullptr;
    curl_slist* headers = nullptr;
    curl_mime* mime = nullptr;
    ~EasyResources() {
        if (easy)
            curl_easy_cleanup(easy);
        if (mime)
            curl_mime_free(mime);
        curl_slist_free_all(headers);
        curl_slist_free_all(recipients);
    }
};

void wipe(std::string& secret) {
    volatile char* p = secret.data();
    for (size_t i = 0; i < secret.size(); ++i)
        p[i] = 0;
    secret.clear();
}

long minimumTlsVersion(const QString& secureConnectionType) {
    switch (SmtpSecurity::SecureConnectionCode(secureConnectionType)) {
    case SmtpSecurity::kTls1_0:
        return CURL_SSLVERSION_TLSv1_0;
    case SmtpSecurity::kTls1_1:
        return CURL_SSLVERSION_TLSv1_1;
    case SmtpSecurity::kTls1_2:
        return CURL_SSLVERSION_TLSv1_2;
    default:
        return CURL_SSLVERSION_DEFAULT;
    }
}

// Line ends of a body become CR LF, so that the encoder writes them as line breaks.
std::string withCrLf(const QString& body) {
    QString text = body;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return text.toStdString();
}

CURLcode addTextPart(curl_mime* mime, const QString& body, const char* type) {
    curl_mimepart* part = curl_mime_addpart(mime);
    if (!part)
        return CURLE_OUT_OF_MEMORY;
    const std::string data = withCrLf(body);
    CURLcode result = curl_mime_data(part, data.data(), data.size());
    if (result == CURLE_OK)
        result = curl_mime_type(part, type);
    if (result == CURLE_OK)
        result = curl_mime_encoder(part, "quoted-printable");
    return result;
}

// The bodies as MIME parts: the plain one alone, or both as alternatives of each other.
CURLcode buildBody(CURL* easy, const SmtpMessage& message, curl_mime*& mime) {
    mime = curl_mime_init(easy);
    if (!mime)
        return CURLE_OUT_OF_MEMORY;
    constexpr const char* kPlain = "text/plain; charset=utf-8";
    constexpr const char* kHtml = "text/html; charset=utf-8";
    if (message.htmlBody().isEmpty())
        return addTextPart(mime, message.textBody(), kPlain);

    curl_mime* alternatives = curl_mime_init(easy);
    if (!alternatives)
        return CURLE_OUT_OF_MEMORY;
    CURLcode result = addTextPart(alternatives, message.textBody(), kPlain);
    if (result == CURLE_OK)
        result = addTextPart(alternatives, message.htmlBody(), kHtml);
    curl_mimepart* part = curl_mime_addpart(mime);
    if (!part) {
        curl_mime_free(alternatives);
        return CURLE_OUT_OF_MEMORY;
    }
    // From here the outer message owns the alternatives.
    const CURLcode attached = curl_mime_subparts(part, alternatives);
    if (attached != CURLE_OK) {
        curl_mime_free(alternatives);
        return attached;
    }
    if (result == CURLE_OK)
        result = curl_mime_type(part, "multipart/alternative");
    return result;
}

// The server as the URL names it: an IPv6 literal in brackets, a name in its ASCII form, which
// the library would otherwise make through the locale and fail to make in a plain C locale.
// Empty for a host that cannot be known.
std::string urlHost(const QString& server) {
    const HostLookup::Host host = HostLookup::parse(server.trimmed());
    if (!host.isLiteral())
        return host.name.toStdString();
    const std::string address = host.address.toString().toStdString();
    return host.address.protocol() == QAbstractSocket::IPv6Protocol ? '[' + address + ']' : address;
}

// smtp[s]://server:port, built part by part so that a server text can never add to the URL.
// A server that cannot be known fails as a name that is not found does; only the port is
// reported as a bad address.
CURLcode buildUrl(const SmtpSettings& settings, std::string& url) {
    if (settings.port < 1 || settings.port > 65535)
        return CURLE_URL_MALFORMAT;
    const std::string host = urlHost(settings.server);
    if (host.empty())
        return CURLE_COULDNT_RESOLVE_HOST;
    CURLU* parts = curl_url();
    if (!parts)
        return CURLE_OUT_OF_MEMORY;
    const std::string port = std::to_string(settings.port);
    CURLcode result = CURLE_OK;
    char* text = nullptr;
    if (curl_url_set(parts, CURLUPART_HOST, host.c_str(), 0) != CURLUE_OK) {
        result = CURLE_COULDNT_RESOLVE_HOST;
    } else if (curl_url_set(parts, CURLUPART_SCHEME, settings.secure ? "smtps" : "smtp", 0) != CURLUE_OK ||
               curl_url_set(parts, CURLUPART_PORT, port.c_str(), 0) != CURLUE_OK ||
               curl_url_get(parts, CURLUPART_URL, &text, 0) != CURLUE_OK) {
        result = CURLE_URL_MALFORMAT;
    } else {
        url = text;
    }
    curl_free(text);
    curl_url_cleanup(parts);
    return result;
}

CURLcode buildEnvelope(const SmtpMessage& message, EasyResources& resources) {
    for (const QString& address : message.envelopeRecipients()) {
        const std::string entry = '<' + address.toStdString() + '>';
        curl_slist* grown = curl_slist_append(resources.recipients, entry.c_str());
        if (!grown)
            return CURLE_OUT_OF_MEMORY;
        resources.recipients = grown;
    }
    for (const QByteArray& line : message.headerLines()) {
        curl_slist* grown = curl_slist_append(resources.headers, line.constData());
        if (!grown)
            return CURLE_OUT_OF_MEMORY;
        resources.headers = grown;
    }
    return CURLE_OK;
}

#define SET_OPTION(option, value)                                                                            \
    do {                                                                                                     \
        const CURLcode set = curl_easy_setopt(easy, option, value);                                          \
        if (set != CURLE_OK)                                                                                 \
            return set;                                                                                      \
    } while (false)

CURLcode configure(CURL* easy, const SmtpSettings& settings, const std::string& url, const std::string& from,
                   std::string& userName, std::string& password, EasyResources& resources, ReplyLog& replies,
                   char* errorText, const StopQuestion* stop) {
    SET_OPTION(CURLOPT_ERRORBUFFER, errorText);
    // The commands reach onDebug this way. The library prints nothing while a debug function
    // is set, so the login exchange is never printed, whatever the environment.
    SET_OPTION(CURLOPT_DEBUGFUNCTION, onDebug);
    SET_OPTION(CURLOPT_DEBUGDATA, &replies);
    SET_OPTION(CURLOPT_VERBOSE, 1L);
    SET_OPTION(CURLOPT_NOSIGNAL, 1L);
    // The library looks the server's name up on a thread of its own. Without this, an exchange
    // that ends before the name is found (cancelled, or past its connect bound) waits for that
    // thread, as long as the system takes to answer, and the program's end waits with it. With
    // it the thread is left to finish alone; it frees what it holds once the system answers.
    SET_OPTION(CURLOPT_QUICK_EXIT, 1L);
    SET_OPTION(CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    SET_OPTION(CURLOPT_URL, url.c_str());
    // Straight to the configured server, whatever proxy the environment names for other uses.
    SET_OPTION(CURLOPT_PROXY, "");
    // A login never travels in the clear: with one to send, a plain connection must be
    // upgraded, and a server that offers no STARTTLS is left before the login is sent.
    const bool encryptionRequired = settings.secure || settings.requiresAuthentication;
    SET_OPTION(CURLOPT_USE_SSL,
               encryptionRequired ? static_cast<long>(CURLUSESSL_ALL) : static_cast<long>(CURLUSESSL_TRY));
    SET_OPTION(CURLOPT_SSLVERSION, minimumTlsVersion(settings.secureConnectionType));
    SET_OPTION(CURLOPT_SSL_VERIFYPEER, 1L);
    SET_OPTION(CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings.caFile.isEmpty()) {
        const std::string caFile = settings.caFile.toStdString();
        SET_OPTION(CURLOPT_CAINFO, caFile.c_str());
    }
    if (settings.requiresAuthentication) {
        SET_OPTION(CURLOPT_USERNAME, userName.c_str());
        SET_OPTION(CURLOPT_PASSWORD, password.c_str());
    }
    SET_OPTION(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connectTimeoutMs));
    SET_OPTION(CURLOPT_TIMEOUT_MS, static_cast<long>(settings.transferTimeoutMs));
    // The library waits for the answer to the end of the message outside the whole-exchange
    // bound, with only this one to stop it.
    const long replySeconds =
        std::max(1, std::min(settings.connectTimeoutMs, settings.transferTimeoutMs) / 1000);
    SET_OPTION(CURLOPT_SERVER_RESPONSE_TIMEOUT, replySeconds);
    SET_OPTION(CURLOPT_FORBID_REUSE, 1L);
    SET_OPTION(CURLOPT_NOPROGRESS, 0L);
    SET_OPTION(CURLOPT_XFERINFOFUNCTION, onProgress);
    SET_OPTION(CURLOPT_XFERINFODATA, stop);
    SET_OPTION(CURLOPT_HEADERFUNCTION, onReplyLine);
    SET_OPTION(CURLOPT_HEADERDATA, &replies);
    SET_OPTION(CURLOPT_MAIL_FROM, from.c_str());
    SET_OPTION(CURLOPT_MAIL_RCPT, resources.recipients);
    // One refused address must not keep the message from the others; only when every one is
    // refused does the exchange end.
    SET_OPTION(kAllowRecipientFailures, 1L);
    SET_OPTION(CURLOPT_HTTPHEADER, resources.headers);
    SET_OPTION(CURLOPT_MIMEPOST, resources.mime);
    return CURLE_OK;
}

#undef SET_OPTION

// Whether the message certainly stayed with us: the server could not be reached, or the
// connection broke or went quiet before the server asked for the message, or before all of it
// and its final dot had gone out.
bool messageStayedWithUs(CURLcode result, const ReplyLog& replies, bool wholeMessageSent) {
    if (replies.messageRequested) {
        // Without the final dot whole, the server cannot have taken the message.
        return !wholeMessageSent || result == CURLE_SEND_ERROR;
    }
    switch (result) {
    // Stopped by a cancel or the program's end before the server asked for the message.
    case CURLE_ABORTED_BY_CALLBACK:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        return true;
    case CURLE_OPERATION_TIMEDOUT:
        // A stopped or overloaded server takes the connection and then says nothing; one that
        // talked nonsense first would do the same again.
        return replies.spokeOnlyWholeReplies();
    default:
        return false;
    }
}

// The library looks up a server's name on a thread of its own. When the system refuses that
// thread, it fails the exchange as it fails a name that does not exist, and only its own words
// tell the two apart: nothing reached the server, and a later try may well get through.
bool lookupThreadRefused(CURLcode result, const char* errorText) {
    static constexpr char kRefused[] = "thread failed to start";
    return result == CURLE_COULDNT_RESOLVE_HOST && std::strstr(errorText, kRefused) != nullptr;
}

bool isTemporary(int replyCode) {
    return replyCode >= 400 && replyCode < 500;
}

bool isIntended(const QStringList& intended, const QString& address) {
    return intended.contains(address, Qt::CaseInsensitive);
}

// Whether the server refused every intended recipient, for good or for now. The station's own
// address in the envelope is no intended recipient: the message reaching it alone is no
// delivery.
bool everyIntendedRefused(const ReplyLog& replies, const QStringList& intended) {
    return std::all_of(intended.cbegin(), intended.cend(), [&replies](const QString& address) {
        return std::any_of(replies.refused.cbegin(), replies.refused.cend(),
                           [&address](const SmtpOutcome::RefusedRecipient& r) {
                               return r.address.compare(address, Qt::CaseInsensitive) == 0;
                           });
    });
}

// With no intended recipient left, the refusal that decides what becomes of the message: the
// last "try again later" to one of them, for a later try may reach that one; otherwise the
// last refusal of one of them. Null when none of them was refused.
const SmtpOutcome::RefusedRecipient* decidingRefusal(const ReplyLog& replies, const QStringList& intended) {
    const SmtpOutcome::RefusedRecipient* lastFinal = nullptr;
    const SmtpOutcome::RefusedRecipient* lastTemporary = nullptr;
    for (const SmtpOutcome::RefusedRecipient& r : replies.refused) {
        if (!isIntended(intended, r.address))
            continue;
        (isTemporary(r.code) ? lastTemporary : lastFinal) = &r;
    }
    return lastTemporary ? lastTemporary : lastFinal;
}

void takeRefusal(SmtpOutcome& outcome, int code, const QString& text) {
    outcome.kind =
        isTemporary(code) ? SmtpOutcome::Kind::TemporaryServerError : SmtpOutcome::Kind::ServerError;
    outcome.code = code;
    outcome.text = text;
}

// `intended`: the blind copies, the message's true recipients.
SmtpOutcome outcomeOf(CURLcode result, const ReplyLog& replies, const char* errorText,
                      const QStringList& intended) {
    SmtpOutcome outcome;
    outcome.detail = QString::fromUtf8(errorText);
    outcome.refusedRecipients = replies.refused;
    outcome.messageTaken = result == CURLE_OK;
    if (result == CURLE_OK) {
        // The server took the message, perhaps only for the station's own address.
        if (!intended.isEmpty() && everyIntendedRefused(replies, intended)) {
            const SmtpOutcome::RefusedRecipient* deciding = decidingRefusal(replies, intended);
            takeRefusal(outcome, deciding->code, deciding->text);
        }
        return outcome;
    }
    if (replies.lastCode >= 400) {
        // Ended at a RCPT: every address was refused, and the intended ones decide.
        const SmtpOutcome::RefusedRecipient* deciding =
            replies.lastAnsweredRecipient ? decidingRefusal(replies, intended) : nullptr;
        if (deciding) {
            takeRefusal(outcome, deciding->code, deciding->text);
        } else {
            takeRefusal(outcome, replies.lastCode, replies.lastText);
            outcome.messagePutOff = replies.lastAnsweredMessage && isTemporary(replies.lastCode);
        }
        return outcome;
    }
    const bool wholeMessageSent = replies.sentWholeMessage();
    if (lookupThreadRefused(result, errorText))
        outcome.kind = SmtpOutcome::Kind::NoThread;
    else if (messageStayedWithUs(result, replies, wholeMessageSent))
        outcome.kind = SmtpOutcome::Kind::ConnectionFailed;
    else if (replies.messageRequested)
        outcome.kind = SmtpOutcome::Kind::OutcomeUnknown;
    else
        outcome.kind = SmtpOutcome::Kind::SocketError;
    outcome.code = SmtpErrorCodes::SocketErrorFromTransfer(result);
    outcome.text = SmtpErrorCodes::DescribeErrorCode(outcome.code);
    if (outcome.detail.isEmpty())
        outcome.detail = QString::fromUtf8(curl_easy_strerror(result));
    return outcome;
}
} // namespace

SmtpTransfer::SmtpTransfer(SmtpMessage message, SmtpSettings settings)
    : mMessage(std::move(message)), mSettings(std::move(settings)) {
    initializeLibraryOnce();
    mMulti = curl_multi_init();
}

SmtpTransfer::~SmtpTransfer() {
    if (mMulti)
        curl_multi_cleanup(mMulti);
}

void SmtpTransfer::cancel() {
    {
        const std::lock_guard<std::mutex> lock(mReportLock);
        mCancelled.store(true);
    }
    if (mMulti)
        curl_multi_wakeup(mMulti);
}

void SmtpTransfer::endAtExit() {
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::duration_cast<std::chrono::steady_clock::duration>(kAnswerWaitAtExit);
    mAnswerAwaitedUntil.store(until.time_since_epoch().count());
    mEndingAtExit.store(true);
    if (mMulti)
        curl_multi_wakeup(mMulti);
}

void SmtpTransfer::markFinished() {
    const std::lock_guard<std::mutex> lock(mFinishLock);
    mFinished.store(true);
    mFinishedChanged.notify_all();
}

bool SmtpTransfer::waitUntilFinished(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(mFinishLock);
    return mFinishedChanged.wait_for(lock, limit, [this] { return mFinished.load(); });
}

bool SmtpTransfer::reportUnlessCancelled(const std::function<void()>& report) {
    const std::lock_guard<std::mutex> lock(mReportLock);
    if (mCancelled.load())
        return false;
    report();
    return true;
}

SmtpOutcome SmtpTransfer::run() {
    char errorText[CURL_ERROR_SIZE] = {};
    ReplyLog replies;
    EasyResources resources;
    std::string url;
    const std::string from = '<' + mMessage.from().toStdString() + '>';
    std::string userName = mSettings.userName.toStdString();
    std::string password = mSettings.password.toStdString();
    const StopQuestion stop{mCancelled, mEndingAtExit, mAnswerAwaitedUntil, replies};

    resources.easy = curl_easy_init();
    CURLcode result = mMulti && resources.easy ? CURLE_OK : CURLE_OUT_OF_MEMORY;
    if (result == CURLE_OK)
        result = buildUrl(mSettings, url);
    if (result == CURLE_OK)
        result = buildEnvelope(mMessage, resources);
    if (result == CURLE_OK)
        result = buildBody(resources.easy, mMessage, resources.mime);
    if (result == CURLE_OK)
        result = configure(resources.easy, mSettings, url, from, userName, password, resources, replies,
                           errorText, &stop);
    // The library keeps copies of its own.
    wipe(password);
    const QStringList& intended = mMessage.bcc();
    if (result != CURLE_OK)
        return outcomeOf(result, replies, errorText, intended);

    if (curl_multi_add_handle(mMulti, resources.easy) != CURLM_OK)
        return outcomeOf(CURLE_OUT_OF_MEMORY, replies, errorText, intended);
    result = CURLE_OK;
    // A cancel ends the exchange inside the library, at its next step, never by taking it out
    // unfinished: the library ends an exchange taken out as one that went well, and sends the
    // server the end of the message, after whatever part of it had gone out, or none.
    for (;;) {
        int running = 0;
        if (curl_multi_perform(mMulti, &running) != CURLM_OK) {
            result = CURLE_OUT_OF_MEMORY;
            break;
        }
        int queued = 0;
        if (CURLMsg* done = curl_multi_info_read(mMulti, &queued); done && done->msg == CURLMSG_DONE) {
            result = done->data.result;
            break;
        }
        // Wakes at once on cancel(); the timeouts of the exchange bound the rest.
        constexpr int kLongestWaitMs = 1000;
        curl_multi_poll(mMulti, nullptr, 0, kLongestWaitMs, nullptr);
    }
    curl_multi_remove_handle(mMulti, resources.easy);
    return outcomeOf(result, replies, errorText, intended);
}
