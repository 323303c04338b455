/*
 * Checks how mail failures become numbers and words, and how the secure connection setting becomes
 * a number. A libcurl result passes through SocketErrorFromTransfer to a code, and
 * DescribeErrorCode gives that code its text. Two tests fix chosen rows of each step, and a third
 * walks the whole range of results through both.
 */
#include "mail/SmtpErrorCodes.h"
#include "mail/SmtpSettings.h"

#include <curl/curl.h>

#include <gtest/gtest.h>

namespace {
TEST(SmtpErrorCodesTest, DescribesEachSocketErrorCode) {
    // 7 is libcurl's own CURLE_COULDNT_CONNECT and keeps the library's words, while 0, -1 and
    // CURL_LAST stand for no failure it can name.
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {102, "Lost Connection"},     {103, "Name Resolution Error"},
        {104, "Unknown Error"},       {105, "Address In Use Error"},
        {106, "Invalid State Error"}, {107, "Invalid Port Error"},
        {108, "Out Of Memory Error"}, {7, "Couldn't connect to server"},
        {0, "Unknown Error"},         {-1, "Unknown Error"},
        {CURL_LAST, "Unknown Error"}, {109, "Login Not Sent: Server Offers No STARTTLS"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SmtpErrorCodes::DescribeErrorCode(c.code), QString::fromLatin1(c.text)) << c.code;
}

TEST(SmtpErrorCodesTest, TransferFailuresBecomeSocketErrorCodes) {
    // Several results may share a code: a failed send, a failed receive and an empty reply all
    // give 102. The last three rows keep libcurl's number.
    const struct {
        CURLcode result;
        int code;
    } cases[] = {
        {CURLE_COULDNT_RESOLVE_HOST, 103},
        {CURLE_COULDNT_RESOLVE_PROXY, 103},
        {CURLE_SEND_ERROR, 102},
        {CURLE_RECV_ERROR, 102},
        {CURLE_GOT_NOTHING, 102},
        {CURLE_URL_MALFORMAT, 107},
        {CURLE_OUT_OF_MEMORY, 108},
        {CURLE_USE_SSL_FAILED, 109},
        {CURLE_COULDNT_CONNECT, CURLE_COULDNT_CONNECT},
        {CURLE_OPERATION_TIMEDOUT, CURLE_OPERATION_TIMEDOUT},
        {CURLE_PEER_FAILED_VERIFICATION, CURLE_PEER_FAILED_VERIFICATION},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SmtpErrorCodes::SocketErrorFromTransfer(c.result), c.code) << c.result;
}

// The library's own numbers are passed on as they are, with the library's own words for them,
// so none may be taken for a code that has a text of its own.
TEST(SmtpErrorCodesTest, TransferFailuresKeepTheNumbersAndWordsOfTheLibrary) {
    for (int result = CURLE_OK + 1; result < CURL_LAST; ++result) {
        const int code = SmtpErrorCodes::SocketErrorFromTransfer(result);
        // Translated results, such as CURLE_SEND_ERROR to 102, are passed over here.
        if (code == result) {
            EXPECT_TRUE(code < SmtpErrorCodes::kLostConnection || code > SmtpErrorCodes::kOutOfMemoryError)
                << result;
            EXPECT_EQ(SmtpErrorCodes::DescribeErrorCode(code),
                      QString::fromUtf8(curl_easy_strerror(static_cast<CURLcode>(result))))
                << result;
        }
    }
}

TEST(SmtpSecurityTest, SecureConnectionTypeCodes) {
    // Letter case is ignored but the rest must match: "tls v1.2" gives 5, while the leading blank
    // in " TLS v1.2" gives 1, as does empty text.
    const struct {
        const char* text;
        int code;
    } cases[] = {
        {"SSL v2.3", 1}, {"TLS v1", 3},  {"TLS v1.1", 4}, {"TLS v1.2", 5},  {"tls v1.2", 5},
        {"TLS V1.1", 4}, {"TLS 1.2", 1}, {"", 1},         {" TLS v1.2", 1}, {"TLS v1.3", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SmtpSecurity::SecureConnectionCode(QString::fromLatin1(c.text)), c.code) << c.text;
}
} // namespace
