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
    default:
        return QStringLiteral("Unknown Error");
    }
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
    case CURLE_URL_MALFORMAT:
        return kInvalidPortError;
    case CURLE_OUT_OF_MEMORY:
        return kOutOfMemoryError;
    default:
        return transferResult;
    }
}
