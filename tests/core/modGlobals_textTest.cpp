#include "core/modGlobals_text.h"

#include "core/PXR_Debug.h"
#include "core/RuntimeException.h"

#include <QByteArray>
#include <QVariant>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>

namespace Import {
struct FormatError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
} // namespace Import

namespace {

TEST(Separator, IsCarriageReturnLineFeed) {
    EXPECT_EQ(modGlobals::Separator(), QStringLiteral("\r\n"));
}

TEST(cBool, ReadsStoredTexts) {
    const struct {
        QVariant value;
        bool expected;
    } cases[] = {
        {QStringLiteral("T"), true},
        {QStringLiteral("t"), true},
        {QStringLiteral("True"), true},
        {QStringLiteral("TRUE"), true},
        {QStringLiteral("true"), true},
        {QStringLiteral(""), false},
        {QStringLiteral("1"), false},
        {QStringLiteral("Yes"), false},
        {QStringLiteral("False"), false},
        {QStringLiteral(" True"), false},
        {QStringLiteral("Tr"), false},
        {QVariant(0), false},
        {QVariant(7), true},
        {QVariant(-1), true},
        {QVariant(true), true},
        {QVariant(false), false},
        {QVariant(qint64(0)), false},
        {QVariant(2.5), true},
        {QVariant(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(modGlobals::cBool(c.value), c.expected) << c.value.toString().toStdString();
}

TEST(ToString, WritesBooleansAndIntegers) {
    EXPECT_EQ(modGlobals::ToString(true), QStringLiteral("True"));
    EXPECT_EQ(modGlobals::ToString(false), QStringLiteral("False"));
    EXPECT_EQ(modGlobals::ToString(0), QStringLiteral("0"));
    EXPECT_EQ(modGlobals::ToString(1234567), QStringLiteral("1234567"));
    EXPECT_EQ(modGlobals::ToString(-42), QStringLiteral("-42"));
    EXPECT_EQ(modGlobals::ToString(qint64(-9007199254740993)), QStringLiteral("-9007199254740993"));
}

TEST(TypeOfException, NamesTheActualClass) {
    EXPECT_EQ(modGlobals::TypeOfException(nullptr), QString());

    const NilObjectException nil;
    const RuntimeException& asBase = nil;
    EXPECT_EQ(modGlobals::TypeOfException(asBase), QStringLiteral("NilObjectException"));
    EXPECT_EQ(modGlobals::TypeOfException(PXR_Debug::PXR_AssertFailedException()),
              QStringLiteral("PXR_Debug.PXR_AssertFailedException"));

    const std::out_of_range range("x");
    const std::exception& asStd = range;
    EXPECT_EQ(modGlobals::TypeOfException(asStd), QStringLiteral("std.out_of_range"));
    EXPECT_EQ(modGlobals::TypeOfException(Import::FormatError("x")), QStringLiteral("Import.FormatError"));
}

TEST(ReverseFields_MTC, LeavesTextWithFewerThanTwoFieldsAlone) {
    EXPECT_EQ(modGlobals::ReverseFields_MTC(QString(), QString()), QString());
    EXPECT_EQ(modGlobals::ReverseFields_MTC(QStringLiteral("x"), QString()), QStringLiteral("x"));
    EXPECT_EQ(modGlobals::ReverseFields_MTC(QStringLiteral("abc"), QStringLiteral(",")),
              QStringLiteral("abc"));
    EXPECT_EQ(modGlobals::ReverseFields_MTC(QString(), QStringLiteral(",")), QString());
}

TEST(ReverseFields_MTC, RearrangesFieldsAndUndoesItself) {
    const struct {
        QString text;
        QString delimiter;
    } cases[] = {
        {QStringLiteral("secret"), QString()},
        {QStringLiteral("a,b,,c,"), QStringLiteral(",")},
        {QStringLiteral(",,"), QStringLiteral(",")},
        {QStringLiteral("one::two::three"), QStringLiteral("::")},
        {QStringLiteral("pässwörd€"), QString()},
        // A character outside the basic plane: two UTF-16 units that must stay together.
        {QStringLiteral("a\U0001F600b"), QString()},
        {QStringLiteral("x\U0001F600,\U0001F601y"), QStringLiteral(",")},
    };
    for (const auto& c : cases) {
        const QString once = modGlobals::ReverseFields_MTC(c.text, c.delimiter);
        EXPECT_EQ(once.size(), c.text.size());
        if (!c.delimiter.isEmpty()) {
            EXPECT_EQ(once.count(c.delimiter), c.text.count(c.delimiter));
        }
        // Whole characters moved: no surrogate half was separated from its partner.
        EXPECT_FALSE(once.toUcs4().contains(0xFFFD));
        EXPECT_EQ(modGlobals::ReverseFields_MTC(once, c.delimiter), c.text) << c.text.toStdString();
    }
    EXPECT_EQ(modGlobals::ReverseFields_MTC(QStringLiteral("a\U0001F600b"), QString()),
              QStringLiteral("b\U0001F600a"));
    EXPECT_EQ(modGlobals::ReverseFields_MTC(QStringLiteral("a,b,,c,"), QStringLiteral(",")),
              QStringLiteral(",c,,b,a"));
}

// Fields that, joined the other way round, would split differently: a delimiter overlapping
// itself across a seam, and lone surrogate halves that would meet as a pair. Such texts come
// back as they are, so that the second call still undoes the first.
TEST(ReverseFields_MTC, TextsWhoseFieldsWouldNotReadBackStayAsTheyAre) {
    const QChar high(0xD800);
    const QChar low(0xDC00);
    const struct {
        QString text;
        QString delimiter;
        QString expected;
    } cases[] = {
        {QStringLiteral("abaab"), QStringLiteral("aba"), QStringLiteral("abaab")},
        {QStringLiteral("aaa"), QStringLiteral("aa"), QStringLiteral("aaa")},
        {QStringLiteral("xaayaaz"), QStringLiteral("aa"), QStringLiteral("zaayaax")},
        {QStringLiteral("baab"), QStringLiteral("aba"), QStringLiteral("baab")},
        // "b" "ab" reversed is "ab"+"aba"+"b" = "ababab", which splits as "", "bab".
        {QStringLiteral("babaab"), QStringLiteral("aba"), QStringLiteral("babaab")},
        // A low half followed by a high half: reversed they would be one character.
        {QString(low) + high, QString(), QString(low) + high},
        {QStringLiteral("a") + low + high, QString(), QStringLiteral("a") + low + high},
        // Lone halves that stay apart reverse like other characters.
        {QString(high) + QStringLiteral("a") + low, QString(), QString(low) + QStringLiteral("a") + high},
        {QString(high) + low, QString(), QString(high) + low},
        {QString(high) + QStringLiteral(",") + low, QStringLiteral(","),
         QString(low) + QStringLiteral(",") + high},
        {QString(low) + QStringLiteral(",") + high, QStringLiteral(","),
         QString(high) + QStringLiteral(",") + low},
        // The delimiter is a half of a pair in the text: the text splits inside the pair.
        {QString(high) + low + QStringLiteral("x"), QString(low), QStringLiteral("x") + low + high},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("[%1] at [%2]").arg(c.text, c.delimiter).toStdString());
        const QString once = modGlobals::ReverseFields_MTC(c.text, c.delimiter);
        EXPECT_EQ(once, c.expected);
        EXPECT_EQ(modGlobals::ReverseFields_MTC(once, c.delimiter), c.text);
    }
}

namespace reversal {
// The characters of a text, a valid surrogate pair counting as one.
QStringList characters(const QString& text) {
    QStringList out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pair =
            text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        out << text.mid(i, pair ? 2 : 1);
        i += pair ? 1 : 0;
    }
    return out;
}

QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

// True when a proper prefix of the delimiter is also its suffix. Without one, two occurrences
// never overlap, and no seam of rearranged fields can make a new one.
bool overlapsItself(const QString& delimiter) {
    for (qsizetype n = 1; n < delimiter.size(); ++n) {
        if (delimiter.left(n) == delimiter.right(n))
            return true;
    }
    return false;
}

bool hasSurrogate(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); });
}

// Every word of `alphabet` up to `maxLength` characters, the empty one first.
QStringList allWords(const QString& alphabet, int maxLength) {
    QStringList words{QString()};
    QStringList last{QString()};
    for (int length = 1; length <= maxLength; ++length) {
        QStringList next;
        for (const QString& word : std::as_const(last)) {
            for (QChar c : alphabet)
                next << word + c;
        }
        words << next;
        last = next;
    }
    return words;
}

// What is wrong with the routine's result for one text and delimiter, of all the callers rely
// on; empty when nothing is. Built only on a failure: the loops below make many calls.
QString reversalFault(const QString& text, const QString& delimiter, QString& once) {
    once = modGlobals::ReverseFields_MTC(text, delimiter);
    if (modGlobals::ReverseFields_MTC(once, delimiter) != text)
        return QStringLiteral("not undone by a second call");
    // Same UTF-16 units; with the empty delimiter also the same whole characters (a delimiter
    // that is half of a pair splits that pair like any other text).
    const auto units = [](const QString& t) {
        return sorted(t.split(QString(), Qt::SkipEmptyParts));
    };
    if (once.size() != text.size() || units(once) != units(text))
        return QStringLiteral("other characters");
    if (delimiter.isEmpty() && sorted(characters(once)) != sorted(characters(text)))
        return QStringLiteral("a pair split or made");
    if (!delimiter.isEmpty() && once.split(delimiter).size() != text.split(delimiter).size())
        return QStringLiteral("another number of fields");
    return {};
}

std::string printable(const QString& text, const QString& delimiter, const QString& result) {
    const auto escaped = [](const QString& t) {
        QString out;
        for (QChar c : t)
            out += c.isSurrogate() ? QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'))
                                   : QString(c);
        return out;
    };
    return QStringLiteral("[%1] at [%2] gives [%3]")
        .arg(escaped(text), escaped(delimiter), escaped(result))
        .toStdString();
}
} // namespace reversal

// Every text up to six characters over two letters and the two surrogate halves, with every
// delimiter up to three characters over the same four: the second call always gives the
// first input back, with the same characters and the same number of fields.
TEST(ReverseFields_MTC, UndoesItselfForEveryShortTextAndDelimiter) {
    const QString alphabet = QStringLiteral("ab") + QChar(0xD800) + QChar(0xDC00);
    const QStringList texts = reversal::allWords(alphabet, 6);
    const QStringList delimiters = reversal::allWords(alphabet, 3);
    int rearranged = 0;
    for (const QString& delimiter : delimiters) {
        for (const QString& text : texts) {
            QString once;
            const QString fault = reversal::reversalFault(text, delimiter, once);
            ASSERT_TRUE(fault.isEmpty())
                << fault.toStdString() << ": " << reversal::printable(text, delimiter, once);
            rearranged += once != text ? 1 : 0;
            // Where no seam can make a new delimiter or a new pair, the fields are reversed.
            const bool plain = !reversal::overlapsItself(delimiter) && !reversal::hasSurrogate(text) &&
                               !reversal::hasSurrogate(delimiter);
            if (plain) {
                QStringList fields = delimiter.isEmpty() ? reversal::characters(text) : text.split(delimiter);
                std::reverse(fields.begin(), fields.end());
                ASSERT_EQ(once, fields.join(delimiter)) << reversal::printable(text, delimiter, once);
            }
        }
    }
    EXPECT_GT(rearranged, texts.size()) << "most texts are rearranged, not left alone";
}

// Longer texts with pairs, lone halves, non-ASCII letters and several delimiters, drawn from
// a fixed seed so that a failure repeats.
TEST(ReverseFields_MTC, UndoesItselfForLongerMixedTexts) {
    const QStringList chunks = {QStringLiteral("a"),    QStringLiteral("b"),          QStringLiteral(","),
                                QStringLiteral("é"),    QStringLiteral("\U0001F600"), QString(QChar(0xD83D)),
                                QString(QChar(0xDE00)), QStringLiteral("::"),         QStringLiteral("\r\n")};
    const QStringList delimiters = {QString(),
                                    QStringLiteral(","),
                                    QStringLiteral("::"),
                                    QStringLiteral("aa"),
                                    QStringLiteral("aba"),
                                    QStringLiteral("\r\n"),
                                    QString(QChar(0xDE00)),
                                    QStringLiteral("\U0001F600")};
    std::mt19937 random(20261214);
    std::uniform_int_distribution<qsizetype> chunk(0, chunks.size() - 1);
    std::uniform_int_distribution<qsizetype> delimiterIndex(0, delimiters.size() - 1);
    std::uniform_int_distribution<int> length(0, 40);
    for (int round = 0; round < 5000; ++round) {
        QString text;
        for (int n = length(random); n > 0; --n)
            text += chunks.at(chunk(random));
        const QString& delimiter = delimiters.at(delimiterIndex(random));
        QString once;
        const QString fault = reversal::reversalFault(text, delimiter, once);
        ASSERT_TRUE(fault.isEmpty()) << fault.toStdString() << ": "
                                     << reversal::printable(text, delimiter, once);
    }
}

// The data file's settings export obscures the SMTP password this way, and its import
// restores it: the same rearrangement both ways, with Base64 around it.
TEST(ReverseFields_MTC, ObscuredPasswordComesBack) {
    const QString password = QStringLiteral("p@ss wörd\U0001F511!");
    const QByteArray exported = modGlobals::ReverseFields_MTC(password, QString()).toUtf8().toBase64();
    EXPECT_NE(QByteArray::fromBase64(exported), password.toUtf8());
    const QString imported = QString::fromUtf8(QByteArray::fromBase64(exported));
    EXPECT_EQ(modGlobals::ReverseFields_MTC(imported, QString()), password);
}

} // namespace
