/*
 * Checks that addresses, subjects and other header values come out of SmtpMessage and
 * SmtpHeaderText in a form that cannot add header lines or recipients. Text goes in through the
 * setters and is read back from the getters, envelopeRecipients() and headerLines(), so envelope
 * and headers are compared separately. Address checks and header encoding are also called
 * directly, and decodeHeaderValue() turns encoded text back for comparison. The tests share no
 * state and open no connection.
 */
#include "mail/SmtpMessage.h"
#include "mail/SmtpHeaderText.h"

#include <gtest/gtest.h>

namespace {
// Undoes the encoded words of a header value, for checking what a mail reader will show.
QString decodeHeaderValue(const QByteArray& value) {
    // Bytes of all words are joined before the UTF-8 conversion, so a character whose bytes fall
    // into two words still decodes.
    QByteArray utf8;
    // Splitting at the blank leaves the line break of a folded value on the end of a word;
    // trimmed() removes it. In "=?UTF-8?B?QQ==?=", 16 bytes long, the payload is the 4 bytes after
    // the first 10, "QQ==", which gives "A". A single word of another form makes the whole value
    // count as plain text.
    for (QByteArray word : value.split(' ')) {
        word = word.trimmed();
        if (word.startsWith("=?UTF-8?B?") && word.endsWith("?="))
            utf8 += QByteArray::fromBase64(word.mid(10, word.size() - 12));
        else
            return QString::fromLatin1(value);
    }
    return QString::fromUtf8(utf8);
}

TEST(SmtpMessageTest, AddressesAcceptedOnlyWhenSafeAndWellFormed) {
    const struct {
        const char* address;
        bool accepted;
    } cases[] = {
        {"a@x.com", true},
        {"first.last+tag@mail.example.org", true},
        {"", false},
        {"a@x.com\r\nRCPT TO:<b@y.com>", false},
        {"a@x.com\n", false},
        {"<a@x.com>", false},
        {"a@x.com>", false},
        {"a b@x.com", false},
        {"a@x.com,b@y.com", false},
        {"a@x\tcom", false},
        {"no-at-sign.com", false},
        {"a@x.c", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SmtpHeaderText::IsAcceptableAddress(QString::fromLatin1(c.address)), c.accepted)
            << c.address;
        // A new message for each case: an empty from() then comes from this address being refused,
        // not from an earlier case.
        SmtpMessage message;
        EXPECT_EQ(message.setFrom(QString::fromLatin1(c.address)), c.accepted) << c.address;
        EXPECT_EQ(message.from().isEmpty(), !c.accepted) << c.address;
    }
}

TEST(SmtpMessageTest, SenderLosesSurroundingBlanks) {
    SmtpMessage message;
    ASSERT_TRUE(message.setFrom(QStringLiteral("  station@x.com ")));
    EXPECT_EQ(message.from(), QStringLiteral("station@x.com"));
}

TEST(SmtpMessageTest, RecipientTextSkipsEmptyPartsAndReturnsTheRejected) {
    SmtpMessage message;
    const QStringList rejected = message.addBccRecipients(
        QStringLiteral("a@x.com, b@y.com,, ,bad address@x.com,c@z.com\r\n,<d@x.com>"));
    EXPECT_EQ(message.bcc(), QStringList({"a@x.com", "b@y.com"}));
    EXPECT_EQ(rejected, QStringList({"bad address@x.com", "c@z.com\r\n", "<d@x.com>"}));

    SmtpMessage empty;
    EXPECT_TRUE(empty.addBccRecipients(QString()).isEmpty());
    EXPECT_TRUE(empty.bcc().isEmpty());
}

TEST(SmtpMessageTest, EnvelopeHasToThenEveryBlindCopyOnce) {
    SmtpMessage message;
    ASSERT_TRUE(message.setFrom(QStringLiteral("f@x.com")));
    ASSERT_TRUE(message.setTo(QStringLiteral("f@x.com")));
    message.addBccRecipients(QStringLiteral("a@x.com,f@x.com,b@y.com,a@x.com"));
    EXPECT_EQ(message.envelopeRecipients(), QStringList({"f@x.com", "a@x.com", "b@y.com"}));

    // Left out, the "To" address is still a blind copy when it is one.
    message.setToInEnvelope(false);
    EXPECT_EQ(message.envelopeRecipients(), QStringList({"a@x.com", "f@x.com", "b@y.com"}));
    // Here the "To" address is no blind copy, so it leaves the envelope altogether, while the
    // header still names it.
    SmtpMessage retry;
    retry.setFrom(QStringLiteral("f@x.com"));
    retry.setTo(QStringLiteral("f@x.com"));
    retry.setToInEnvelope(false);
    retry.addBccRecipients(QStringLiteral("a@x.com"));
    EXPECT_EQ(retry.envelopeRecipients(), QStringList{"a@x.com"});
    EXPECT_TRUE(retry.headerLines().contains("To: f@x.com"));
}

TEST(SmtpMessageTest, HeadersNameNoBlindCopy) {
    SmtpMessage message;
    message.setFrom(QStringLiteral("f@x.com"));
    message.setTo(QStringLiteral("f@x.com"));
    message.addBccRecipients(QStringLiteral("secret@y.com"));
    message.setSubject(QStringLiteral("Alarm"));
    message.setMessageId(QStringLiteral("<1@x.com>"));
    for (const QByteArray& line : message.headerLines()) {
        EXPECT_FALSE(line.toLower().startsWith("bcc")) << line.constData();
        // Searched in every line, so an address leaking through another header fails too.
        EXPECT_FALSE(line.contains("secret")) << line.constData();
    }
    EXPECT_TRUE(message.headerLines().contains("X-Mailer: Fulgara SMTP Mailer"));
    EXPECT_TRUE(message.headerLines().contains("Message-ID: <1@x.com>"));
}

TEST(SmtpMessageTest, SubjectStaysOnOneLine) {
    const struct {
        const char* subject;
        const char* kept;
    } cases[] = {
        {"Alarm\r\nBcc: evil@x.com", "Alarm Bcc: evil@x.com"},
        {"a\rb\nc", "a b c"},
        {"a\r\n\r\nb", "a  b"},
        {"tab\there", "tab here"},
        {"plain", "plain"},
    };
    for (const auto& c : cases) {
        SmtpMessage message;
        message.setSubject(QString::fromLatin1(c.subject));
        // A CR LF pair becomes one blank, as does a lone CR, LF or tab. Runs are not merged: two
        // pairs give two blanks.
        EXPECT_EQ(message.subject(), QString::fromLatin1(c.kept)) << c.subject;
    }
}

TEST(SmtpMessageTest, HeaderValuesEncodeWhatIsNotShortPlainText) {
    const QString longText = QString(1000, u'x');
    const QString cases[] = {
        QStringLiteral("Gewitter über Zürich – Alarm"),
        QStringLiteral("⚡ emoji \U0001F329 and more"),
        QString(40, QChar(0x00e9)) + QString(40, QChar(0x4e2d)),
        QStringLiteral("looks like =?UTF-8?B?QQ==?= a word"),
        longText,
    };
    for (const QString& text : cases) {
        const QByteArray value = SmtpHeaderText::EncodeHeaderValue(text);
        EXPECT_EQ(decodeHeaderValue(value), text) << value.constData();
        // Folded lines: no encoded word, and so no line, grows beyond the limit.
        for (const QByteArray& line : value.split('\n')) {
            // Splitting at the line feed leaves the carriage return on a folded line, so it counts
            // towards the 78. The 1000 letters are plain ASCII but would fail here if passed on
            // unfolded.
            EXPECT_LE(line.size(), 78) << value.constData();
            EXPECT_FALSE(line.endsWith(' ')) << value.constData();
        }
        for (char c : value) {
            const auto byte = static_cast<unsigned char>(c);
            // Besides line breaks only 0x20 to 0x7e may appear, so raw UTF-8 such as 0xC3 0xBC for
            // "ü" fails.
            EXPECT_TRUE(byte == '\r' || byte == '\n' || (byte >= 0x20 && byte < 0x7f)) << value.constData();
        }
    }
    // The round trip above would also hold for needlessly encoded text; this shows that short
    // plain text stays as it is.
    EXPECT_EQ(SmtpHeaderText::EncodeHeaderValue(QStringLiteral("Kestrow Alarm")),
              QByteArray("Kestrow Alarm"));
}
} // namespace
