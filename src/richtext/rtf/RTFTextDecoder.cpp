/*
 * Turns one-byte and two-byte characters into UTF-8, and single code points as well. Byte work
 * goes through a map of iconv handles keyed by encoding name, whose entries also remember what was
 * learned about each byte. A caller asks whether a byte is a lead byte, then hands it over for
 * decoding, with its trail byte if it has one. Failures come back as a blank or U+FFFD, not as an
 * error.
 */
#include "richtext/rtf/RTFTextDecoder.h"

#include <cerrno>
#include <iconv.h>

namespace {
const QByteArray kReplacement = QByteArrayLiteral("\xEF\xBF\xBD");
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);
constexpr qint8 kUnknown = -1;
} // namespace

struct RTFTextDecoder::Converter {
    iconv_t handle = kNoConverter;
    // Per byte: 1 lead byte, 0 not, -1 not asked yet.
    std::array<qint8, 256> lead{};
    // Per byte, what it decodes to alone; null until asked. Raw text of a code page asks
    // for the same few bytes again and again.
    std::array<QByteArray, 256> single;

    explicit Converter(const QByteArray& name) {
        // Value-initialised zeros would read as "not a lead byte", so each slot is set to unknown
        // first.
        lead.fill(kUnknown);
        handle = iconv_open("UTF-8", name.constData());
    }
    ~Converter() {
        if (handle != kNoConverter)
            iconv_close(handle);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // -1: the input ends inside a character; 0: does not decode; 1: decoded into `out`.
    int convert(const char* bytes, size_t size, QByteArray& out) {
        // Returns the handle to its initial state, so a sequence that failed or stopped halfway in
        // an earlier call cannot affect this one.
        iconv(handle, nullptr, nullptr, nullptr, nullptr);
        char buffer[32];
        char* in = const_cast<char*>(bytes);
        size_t inLeft = size;
        char* target = buffer;
        size_t outLeft = sizeof buffer;
        const size_t done = iconv(handle, &in, &inLeft, &target, &outLeft);
        if (done == size_t(-1))
            return errno == EINVAL ? -1 : 0;
        // Sets with combining marks hold a base character back until they see what follows.
        if (iconv(handle, nullptr, nullptr, &target, &outLeft) == size_t(-1))
            return 0;
        // Leftover input or an empty result counts as a failure, so a success always gives at
        // least one byte.
        if (inLeft != 0 || target == buffer)
            return 0;
        out = QByteArray(buffer, target - buffer);
        return 1;
    }
};

RTFTextDecoder::RTFTextDecoder() = default;
RTFTextDecoder::~RTFTextDecoder() = default;

RTFTextDecoder::Converter* RTFTextDecoder::converter(const QByteArray& name) {
    auto found = mConverters.find(name);
    // A name that fails to open is stored too, so iconv_open runs once per name.
    if (found == mConverters.end())
        found = mConverters.emplace(name, std::make_unique<Converter>(name)).first;
    return found->second->handle == kNoConverter ? nullptr : found->second.get();
}

bool RTFTextDecoder::knows(const QByteArray& name) {
    return !name.isEmpty() && converter(name) != nullptr;
}

bool RTFTextDecoder::isLeadByte(const RTFEncoding& encoding, int byte) {
    // The upper bound also keeps the index inside the 256 slots.
    if (encoding.kind != RTFEncoding::Kind::Converter || byte < 0x80 || byte > 0xFF)
        return false;
    Converter* c = converter(encoding.name);
    if (!c)
        return false;
    if (c->lead[byte] == kUnknown) {
        const char one = char(byte);
        QByteArray ignored;
        // Converting the byte alone is the test: iconv reports EINVAL when more bytes must follow,
        // as for 0x82 in CP932.
        c->lead[byte] = c->convert(&one, 1, ignored) == -1 ? 1 : 0;
    }
    return c->lead[byte] == 1;
}

QByteArray RTFTextDecoder::decode(const RTFEncoding& encoding, int lead, int trail) {
    switch (encoding.kind) {
    case RTFEncoding::Kind::Unavailable:
        return QByteArrayLiteral(" ");
    case RTFEncoding::Kind::CodePoint:
        return utf8OfCodePoint(lead);
    case RTFEncoding::Kind::Converter:
        break;
    }
    Converter* c = converter(encoding.name);
    if (!c)
        return QByteArrayLiteral(" ");
    const bool alone = trail < 0 && lead >= 0 && lead <= 0xFF;
    // Null means not asked yet; stored results are never empty, because failures are kept as
    // U+FFFD.
    if (alone && !c->single[lead].isNull())
        return c->single[lead];
    // With no trail byte the second element is filler, and the size of 1 passed below keeps it
    // unread.
    const char bytes[2] = {char(lead), char(trail)};
    QByteArray out;
    if (c->convert(bytes, trail < 0 ? 1 : 2, out) != 1)
        out = kReplacement;
    if (alone)
        c->single[lead] = out;
    return out;
}

QByteArray utf8OfCodePoint(qint64 codePoint) {
    if (codePoint < 0 || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return kReplacement;
    const auto c = quint32(codePoint);
    QByteArray out;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        // U+00E9 gives C3 A9: 0xE9 >> 6 is 3, and the low six bits are 0x29.
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+20AC gives E2 82 AC.
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
    return out;
}
