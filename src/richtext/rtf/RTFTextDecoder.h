#pragma once

#include "richtext/rtf/RTFUtilities.h"

#include <QByteArray>

#include <array>
#include <map>
#include <memory>

// Decodes bytes of the RTF character sets to UTF-8 through glibc iconv. Each converter is
// opened on first use and kept for the decoder's life, so a reader opens one per code page.
// Not shared between threads: each reader has its own.
class RTFTextDecoder {
public:
    RTFTextDecoder();
    ~RTFTextDecoder();
    RTFTextDecoder(const RTFTextDecoder&) = delete;
    RTFTextDecoder& operator=(const RTFTextDecoder&) = delete;

    // One character: one byte, or a lead byte and its trail byte (trail < 0: none).
    // A sequence that does not decode gives U+FFFD.
    QByteArray decode(const RTFEncoding& encoding, int lead, int trail = -1);
    // Whether `byte` starts a two-byte character in that encoding.
    bool isLeadByte(const RTFEncoding& encoding, int byte);
    // Whether a converter of that name can be opened.
    bool knows(const QByteArray& name);

private:
    struct Converter;
    Converter* converter(const QByteArray& name);

    std::map<QByteArray, std::unique_ptr<Converter>> mConverters;
};

// UTF-8 of one Unicode code point; U+FFFD for surrogates and values beyond U+10FFFF.
QByteArray utf8OfCodePoint(qint64 codePoint);
