#pragma once

// The maker's support e-mail address: a setting of the product, named once here. The error
// log's header sentence (mStrings::Please_Email_this_file_t) and the bug reporter use it.
// A literal macro, so that it can be spliced into static text at compile time.
#define FULGARA_SUPPORT_EMAIL_ADDRESS "support@ombrel.com"

inline constexpr char kSupportEmailAddress[] = FULGARA_SUPPORT_EMAIL_ADDRESS;
