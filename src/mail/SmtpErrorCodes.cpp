#include "mail/SmtpErrorCodes.h"

#include <curl/curl.h>

QString SmtpErrorCodes::DescribeErrorCode(int code) {
    switch (code) {
    case kLostConnection:
        return QStringLiteral("Lost Connection");
    case kNameResolutionError:
        return QStringLiteral("Name Resolution Error");
    case kAddressInUseError:
        return QStringLiteral("Address In Use Error");
    case kInvalidStateError:
        return QStringLiteral("Invalid State Error");
    case kInvalidPortError:
        return QStringLiteral("Invalid Port Error");
    case kOutOfMemoryError:
        return QStringLiteral("Out Of Memory Error");
    case kNoStartTlsForLogin:
        return QStringLiteral("Login Not Sent: Server Offers No STARTTLS");
    default:
        break;
    }
    // The mail library's own failures keep its numbers (SocketErrorFromTransfer), and its
    // words say what went wrong far better than a text of ours could.
    if (code > CURLE_OK && code < CURL_LAST)
        return QString::fromUtf8(curl_easy_strerror(static_cast<CURLcode>(code)));
    return QStringLiteral("Unknown Error");
}

int SmtpErrorCodes::SocketErrorFromTransfer(int transferResult) {
    switch (static_cast<CURLcode>(transferResult)) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return kNameResolutionError;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        return kLostConnection;
    // Only a port the address cannot hold: a server that cannot be known is reported as a name
    // that was not found, as the station's other connections report it.
    case CURLE_URL_MALFORMAT:
        return kInvalidPortError;
    case CURLE_OUT_OF_MEMORY:
        return kOutOfMemoryError;
    // Only a login asks for the upgrade (implicit TLS never does), so this is always one
    // that was not sent.
    case CURLE_USE_SSL_FAILED:
        return kNoStartTlsForLogin;
    default:
        return transferResult;
    }
}
