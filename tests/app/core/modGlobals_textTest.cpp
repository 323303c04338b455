/*
 * Checks the text helpers of modGlobals: the line separator, reading booleans from stored values,
 * writing booleans and integers, naming an exception's class and reversing the fields of a text.
 * They share no state, so the tests need no fixture and can run in any order. The field reversal
 * gets the closest look, since it must be its own inverse and must keep surrogate pairs whole for
 * encoded text to be restored.
 */
#include "app/core/modGlobals_text.h"

#include "app/core/PXR_Debug.h"
#include "app/core/RuntimeException.h"

#include <QByteArray>
#include <QVariant>

#include <gtest/gtest.h>

#include <stdexcept>

namespace Import {
// Declared outside the anonymous namespace below so that its qualified name is exactly
// Import::FormatError, which TypeOfException is expected to write with a dot.
struct FormatError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
} // namespace Import

namespace {

TEST(Separator, IsCarriageReturnLineFeed) {
    EXPECT_EQ(modGlobals::Separator(), QStringLiteral("\r\n"));
}

TEST(cBool, ReadsStoredTexts) {
    // Texts and numbers follow different rules here: the text "1" reads as false while the number
    // 7 reads as true. "Tr" and " True" show that neither a prefix nor surrounding blanks are
    // accepted.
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
    // The magnitude is 2 to the power 53 plus 1, which a double cannot hold; a conversion by way
    // of double would end in 992 instead of 993.
    EXPECT_EQ(modGlobals::ToString(qint64(-9007199254740993)), QStringLiteral("-9007199254740993"));
}

TEST(TypeOfException, NamesTheActualClass) {
    EXPECT_EQ(modGlobals::TypeOfException(nullptr), QString());

    const NilObjectException nil;
    // The reference has the base type, so the expected name can only come from the object's
    // runtime type, not from the declared one.
    const RuntimeException& asBase = nil;
    EXPECT_EQ(modGlobals::TypeOfException(asBase), QStringLiteral("NilObjectException"));
    EXPECT_EQ(modGlobals::TypeOfException(PXR_Debug::PXR_AssertFailedException()),
              QStringLiteral("PXR_Debug.PXR_AssertFailedException"));

    const std::out_of_range range("x");
    const std::exception& asStd = range;
    EXPECT_EQ(modGlobals::TypeOfException(asStd), QStringLiteral("std.out_of_range"));
    EXPECT_EQ(modGlobals::TypeOfException(Import::FormatError("x")), QStringLiteral("Import.FormatError"));
}

// With an empty delimiter each character is a field, so "x" has one field just as "abc" has one
// when split at commas; reversing a single field changes nothing.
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
        // Reversal only moves fields, so the length and the number of delimiters stay equal; a
        // lost empty field, as in "a,b,,c,", would show up here.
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
    // The fields are a, b, empty, c and empty. In reverse order they are empty, c, empty, b and a,
    // which joined with commas gives ",c,,b,a".
    EXPECT_EQ(modGlobals::ReverseFields_MTC(QStringLiteral("a,b,,c,"), QStringLiteral(",")),
              QStringLiteral(",c,,b,a"));
}

// The data file's settings export obscures the SMTP password this way, and its import
// restores it: the same rearrangement both ways, with Base64 around it.
TEST(ReverseFields_MTC, ObscuredPasswordComesBack) {
    const QString password = QStringLiteral("p@ss wörd\U0001F511!");
    // The characters are reversed before the UTF-8 encoding and the import undoes the steps in
    // opposite order. Reversing the encoded bytes instead would break the multi-byte characters,
    // and a split surrogate pair could not survive toUtf8.
    const QByteArray exported = modGlobals::ReverseFields_MTC(password, QString()).toUtf8().toBase64();
    EXPECT_NE(QByteArray::fromBase64(exported), password.toUtf8());
    const QString imported = QString::fromUtf8(QByteArray::fromBase64(exported));
    EXPECT_EQ(modGlobals::ReverseFields_MTC(imported, QString()), password);
}

} // namespace
