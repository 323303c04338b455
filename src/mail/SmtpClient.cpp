/*
 * Gives the abstract mail client interface its out-of-line, defaulted destructor.
 */
#include "mail/SmtpClient.h"

SmtpClient::~SmtpClient() = default;
