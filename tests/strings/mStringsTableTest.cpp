// All constants against a fixture of key/default pairs that a second, separate extraction
// produced from the product's text tables; the table only contributes the accessors' names.
#include "StringsTestSupport.h"

#include "strings/SupportAddress.h"
#include "strings/mStrings.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

namespace {

using Accessor = QString (*)(const QString&);

struct NamedAccessor {
    const char* name;
    Accessor accessor;
};

// The macro turns a table entry into its name as text plus the address of the accessor of that
// name, and drops the default text, so the expected values below can't come from the table itself.
const NamedAccessor kAccessors[] = {
#define FULGARA_MSTRING(name, englishDefault) {#name, &mStrings::name},
#include "strings/mStrings_table.inc"
#undef FULGARA_MSTRING
};

// Decodes the fixture's escapes: \r and \n give the line-break characters, \s a blank, and a
// backslash before another character gives that character. A lone backslash at the end is kept.
QString unescape(const QString& escaped) {
    QString text;
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        const QChar c = escaped.at(i);
        if (c != u'\\' || i + 1 == escaped.size()) {
            text += c;
            continue;
        }
        // Stepping past the escaped character keeps it from being read again: two backslashes and
        // an n give a backslash and an n, not a line feed.
        const QChar e = escaped.at(++i);
        text += e == u'r' ? QChar(u'\r') : e == u'n' ? QChar(u'\n') : e == u's' ? QChar(u' ') : e;
    }
    return text.replace(QStringLiteral("{SUPPORT}"), QLatin1String(kSupportEmailAddress));
}

// Key -> expected default.
QMap<QString, QString> loadFixture() {
    QMap<QString, QString> expected;
    QFile file(QStringLiteral(FULGARA_STRINGS_FIXTURE));
    if (!file.open(QIODevice::ReadOnly))
        return expected;
    // Lines are split at the line feed alone and the file isn't opened in text mode, so a carriage
    // return before it would stay in the expected text.
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // The first tab ends the key and later ones stay in the value. A line with no tab (-1) or
        // an empty key (0) is skipped.
        const qsizetype tab = line.indexOf(u'\t');
        if (tab > 0)
            expected.insert(line.left(tab), unescape(line.mid(tab + 1)));
    }
    return expected;
}

class mStringsTable : public LocalizedStoreTest {
protected:
    const QMap<QString, QString> expected = loadFixture();
};

TEST_F(mStringsTable, HoldsTheSameConstantsAsTheFixture) {
    // A wrong size, such as 0 for an unreadable file, ends the test here. With 263 keys, 263
    // accessors of distinct names and each name found in the fixture, neither side can hold a key
    // the other lacks.
    ASSERT_EQ(expected.size(), 263) << "fixture " FULGARA_STRINGS_FIXTURE;
    EXPECT_EQ(std::size(kAccessors), 263u);
    EXPECT_EQ(mStrings::kCount, 263);
    QSet<QString> names;
    for (const NamedAccessor& a : kAccessors) {
        const QString key = QStringLiteral("mStrings.") + QLatin1String(a.name);
        EXPECT_TRUE(expected.contains(key)) << "not in fixture: " << a.name;
        names.insert(QLatin1String(a.name).toString().toUpper());
    }
    EXPECT_EQ(names.size(), 263) << "two names differ only in case";
}

TEST_F(mStringsTable, EveryAccessorReturnsItsDefaultExactly) {
    for (const NamedAccessor& a : kAccessors) {
        const QString key = QStringLiteral("mStrings.") + QLatin1String(a.name);
        // A missing key yields a null string, which equals an empty text; the contains check above
        // and the isEmpty check below rule out such a false match.
        EXPECT_EQ(a.accessor(QString()), expected.value(key)) << key.toStdString();
    }
}

TEST_F(mStringsTable, EveryAccessorReturnsItsDefaultForALanguageWithNothingStored) {
    for (const NamedAccessor& a : kAccessors) {
        const QString key = QStringLiteral("mStrings.") + QLatin1String(a.name);
        EXPECT_EQ(a.accessor(QStringLiteral("fr")), expected.value(key)) << key.toStdString();
    }
}

// A translation stored under the fixture's key reaches exactly the accessor of that name.
TEST_F(mStringsTable, EveryAccessorLooksUpItsOwnKey) {
    // All markers are stored before the first lookup, so an accessor with a wrong key returns
    // another key's marker or its default and fails.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        LocalizedStrings::setTranslation(QStringLiteral("xx"), it.key(),
                                         QStringLiteral("<") + it.key() + u'>');
    for (const NamedAccessor& a : kAccessors) {
        const QString key = QStringLiteral("mStrings.") + QLatin1String(a.name);
        EXPECT_EQ(a.accessor(QStringLiteral("xx")), u'<' + key + u'>') << a.name;
        EXPECT_EQ(a.accessor(QString()), expected.value(key)) << a.name;
    }
    // A function pointer carries no default arguments, so this direct call is what covers leaving
    // the language out.
    LocalizedStrings::setCurrentLanguage(QStringLiteral("xx"));
    EXPECT_EQ(mStrings::Error_Creating_Preferenc(), "<mStrings.Error_Creating_Preferenc>");
}

// The counts that the table's description gives, taken over what the accessors return.
TEST_F(mStringsTable, TextsHaveTheDescribedFeatures) {
    int withCr = 0, withLf = 0, withPlaceholder = 0, withAmpersand = 0, withDoubleBlank = 0,
        trailingBlank = 0;
    QMap<QString, int> uses;
    qsizetype longest = 0;
    for (const NamedAccessor& a : kAccessors) {
        const QString text = a.accessor(QString());
        // Adding a bool counts texts, not occurrences: a text with three carriage returns adds
        // one.
        withCr += text.contains(u'\r');
        withLf += text.contains(u'\n');
        withPlaceholder += text.contains(QRegularExpression(QStringLiteral("%[TMLEFGSAWC]")));
        withAmpersand += text.contains(u'&');
        withDoubleBlank += text.contains(QStringLiteral("  "));
        trailingBlank += text.endsWith(u' ');
        EXPECT_FALSE(text.startsWith(u' ')) << a.name;
        EXPECT_FALSE(text.contains(u'\t')) << a.name;
        EXPECT_FALSE(text.isEmpty()) << a.name;
        for (QChar c : text)
            EXPECT_LT(c.unicode(), 0x80) << a.name;
        // This one text is left out of the maximum, so 229 is the longest of the others.
        if (QLatin1String(a.name) != QLatin1String("Please_Email_this_file_t"))
            longest = std::max(longest, text.size());
        ++uses[text];
    }
    EXPECT_EQ(withCr, 9);
    EXPECT_EQ(withLf, 2);
    EXPECT_EQ(withPlaceholder, 5);
    EXPECT_EQ(withAmpersand, 7);
    EXPECT_EQ(withDoubleBlank, 17);
    EXPECT_EQ(trailingBlank, 1);
    EXPECT_EQ(longest, 229);
    QStringList shared;
    // QMap iterates in key order, so the list comes out sorted. Three texts used twice each leave
    // 260 distinct ones among 263 accessors.
    for (auto it = uses.cbegin(); it != uses.cend(); ++it)
        if (it.value() > 1)
            shared << it.key() + u'=' + QString::number(it.value());
    EXPECT_EQ(shared, QStringList({"End=2", "Kestrow System Is Not Working=2", "No Lightning Detected=2"}));
}

} // namespace
