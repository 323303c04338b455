/*
 * Checks the conversion between transportable value objects and their XML text. Round trips save
 * an item, parse the text with PrefsXmlReader and decode it again; tests on saved text or
 * hand-written XML pin down the format itself, which round trips alone cannot. Unknown elements
 * decode to null, while a broken entry or a short colour throws, and writing leaves out what XML
 * cannot hold. The last test works on the containers directly, without XML.
 */
#include "prefs/TransportManager.h"

#include "core/RuntimeException.h"
#include "prefs/PrefsXmlReader.h"
#include "prefs/TransportableArray.h"
#include "prefs/TransportableBoolean.h"
#include "prefs/TransportableColor.h"
#include "prefs/TransportableDictionary.h"
#include "prefs/TransportableDouble.h"
#include "prefs/TransportableFolderItem.h"
#include "prefs/TransportableInteger.h"
#include "prefs/TransportableString.h"

#include <QDomDocument>
#include <QDomElement>

#include <gtest/gtest.h>

namespace {
// Hands the decoder the whole document node, not its root element. The result may be null, and
// exceptions from the decoder pass through to the caller.
TransportableItemPtr Decode(const QString& text) {
    QString error;
    const QDomDocument doc = PrefsXmlReader::Parse(text, &error);
    EXPECT_FALSE(doc.isNull()) << error.toStdString();
    return TransportManager::DecodeTransportableItem(doc);
}

// A mistake made alike in writing and reading cancels out here, so the exact text needs checks of
// its own.
TransportableItemPtr RoundTrip(const TransportableItemPtr& item) {
    return Decode(TransportManager::Save(item));
}

// A default-constructed Kind supplies the expected type tag, so the cast is checked against it
// first. The item must not be null. The reference points into the item, so with a temporary item
// it is valid only until the end of the full expression.
template <class Kind> const Kind& As(const TransportableItemPtr& item) {
    EXPECT_TRUE(item);
    EXPECT_EQ(item->Type(), Kind().Type());
    return static_cast<const Kind&>(*item);
}

// The text of the value element inside a saved document.
QString ElementText(const TransportableItemPtr& item) {
    // Walks from the TransportableItem root to the value element and then to its text node.
    const QDomDocument doc = PrefsXmlReader::Parse(TransportManager::Save(item));
    return doc.documentElement().firstChild().firstChild().nodeValue();
}

TEST(TransportManagerTest, ScalarsRoundTrip) {
    // The markup characters and "]]>" test escaping, and the blank strings test that dropping
    // layout spares values. The carriage returns would come back as line feeds if they were
    // written literally, since XML parsers normalise line ends.
    const QString strings[] = {QStringLiteral("TC"),
                               QStringLiteral("a <b> & \"c\" 'd' ]]>"),
                               QString(),
                               QStringLiteral("   "),
                               QStringLiteral("\t"),
                               QStringLiteral(" lead and trail "),
                               QStringLiteral("line\r\nbreak\rand\nmore"),
                               QString::fromUtf8("Zürich ☂ 😀")};
    for (const QString& s : strings)
        EXPECT_EQ(As<TransportableString>(RoundTrip(std::make_shared<TransportableString>(s))).Value, s)
            << s.toStdString();

    // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold; passing through
    // one would give a value ending in 992.
    for (qint64 i : {qint64(0), qint64(-5), qint64(9007199254740993LL), std::numeric_limits<qint64>::min(),
                     std::numeric_limits<qint64>::max()})
        EXPECT_EQ(As<TransportableInteger>(RoundTrip(std::make_shared<TransportableInteger>(i))).Value, i);

    // 0.1 + 0.2 is 0.30000000000000004 and needs 17 significant digits to come back equal.
    for (double d : {2.7, -2.7, 0.0, 1e300, 3782345678.25, 0.1 + 0.2})
        EXPECT_EQ(As<TransportableDouble>(RoundTrip(std::make_shared<TransportableDouble>(d))).Value, d);

    for (bool b : {true, false})
        EXPECT_EQ(As<TransportableBoolean>(RoundTrip(std::make_shared<TransportableBoolean>(b))).Value, b);

    const auto color = std::make_shared<TransportableColor>(TransportableColor::FromRGB(12, 34, 56, 0x80));
    // The text has three parts although the colour was built with an alpha of 0x80.
    EXPECT_EQ(ElementText(color), QStringLiteral("12,34,56"));
    const TransportableItemPtr back = RoundTrip(color);
    EXPECT_EQ(As<TransportableColor>(back).Value, TransportableColor::FromRGB(12, 34, 56)); // alpha not kept
}

TEST(TransportManagerTest, ScalarTextForms) {
    EXPECT_EQ(ElementText(std::make_shared<TransportableInteger>(-5)), QStringLiteral("-5"));
    EXPECT_EQ(ElementText(std::make_shared<TransportableDouble>(2.7)), QStringLiteral("2.7"));
    // The digit matters: the reader takes "1" as true but the word "true" as false, so writing
    // words would lose the value.
    EXPECT_EQ(ElementText(std::make_shared<TransportableBoolean>(true)), QStringLiteral("1"));
    EXPECT_EQ(ElementText(std::make_shared<TransportableBoolean>(false)), QStringLiteral("0"));
}

TEST(TransportManagerTest, FileValuesTravelAsBase64OfTheAbsolutePath) {
    // The path is long enough to wrap: 5 + 120 + 9 bytes make 134, which Base64 turns into 180
    // characters, or lines of 76, 76 and 28. The accented letter takes two bytes, which shows that
    // UTF-8 is what gets encoded.
    const QString path = QStringLiteral("/tmp/") + QStringLiteral("a very long folder name ").repeated(5) +
                         QString::fromUtf8("fïle.txt");
    const auto item = std::make_shared<TransportableFolderItem>(path);
    const QString text = ElementText(item);
    const QStringList lines = text.split(u'\n');
    ASSERT_GT(lines.size(), 1);
    // The last line holds the remainder and may be shorter, so the loop stops before it.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        EXPECT_EQ(lines.at(i).size(), 76);
    // Qt's decoder skips characters outside the Base64 alphabet, so the line breaks need not be
    // removed first.
    EXPECT_EQ(QByteArray::fromBase64(text.toLatin1()), path.toUtf8());
    EXPECT_EQ(As<TransportableFolderItem>(RoundTrip(item)).Value, path);
}

// An XML document and the text that ValueText must give for the item decoded from it.
struct ScalarReadCase {
    const char* xml;
    const char* expected; // the value read, as text
};

class ScalarReadTest : public testing::TestWithParam<ScalarReadCase> {};

// Turns values of different kinds into text so that one table can serve them all. Booleans give T
// or F to keep them apart from the integers 1 and 0, and colours include alpha so that an ignored
// fourth part can be seen. The item must not be null.
QString ValueText(const TransportableItemPtr& item) {
    switch (item->Type()) {
    case TransportableItem::kString:
        return static_cast<const TransportableString&>(*item).Value;
    case TransportableItem::kInteger:
        return QString::number(static_cast<const TransportableInteger&>(*item).Value);
    case TransportableItem::kDouble:
        return QString::number(static_cast<const TransportableDouble&>(*item).Value);
    case TransportableItem::kBoolean:
        return static_cast<const TransportableBoolean&>(*item).Value ? QStringLiteral("T")
                                                                     : QStringLiteral("F");
    case TransportableItem::kColor: {
        const auto& c = static_cast<const TransportableColor&>(*item);
        return QStringLiteral("%1,%2,%3,%4").arg(c.Red()).arg(c.Green()).arg(c.Blue()).arg(c.Alpha());
    }
    default:
        return QStringLiteral("?");
    }
}

TEST_P(ScalarReadTest, ReadsAsTheFormatSays) {
    EXPECT_EQ(ValueText(Decode(QString::fromUtf8(GetParam().xml))), QString::fromUtf8(GetParam().expected))
        << GetParam().xml;
}

// Numbers are cut toward zero, so -12.9 gives -12, and text that is no number gives 0. Colour
// parts are cut and held to 0 to 255, so -5,300,7.9 becomes 0,255,7, and a fourth part is ignored.
// Element names match in either case, with or without the TransportableItem wrapper.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScalarReadTest,
    testing::Values(
        ScalarReadCase{"<boolean>true</boolean>", "F"}, ScalarReadCase{"<boolean>1</boolean>", "T"},
        ScalarReadCase{"<boolean/>", "F"}, ScalarReadCase{"<integer>12.9</integer>", "12"},
        ScalarReadCase{"<integer>-12.9</integer>", "-12"}, ScalarReadCase{"<integer>abc</integer>", "0"},
        ScalarReadCase{"<integer/>", "0"}, ScalarReadCase{"<double>3</double>", "3"},
        ScalarReadCase{"<double>-3</double>", "-3"}, ScalarReadCase{"<double/>", "0"},
        ScalarReadCase{"<color>10,20,30,40</color>", "10,20,30,0"}, ScalarReadCase{"<color/>", "0,0,0,0"},
        ScalarReadCase{"<color>-5,300,7.9</color>", "0,255,7,0"}, ScalarReadCase{"<STRING>x</STRING>", "x"},
        ScalarReadCase{"<TransportableItem><Integer>4</Integer></TransportableItem>", "4"}));

TEST(TransportManagerTest, ColourOfFewerThanThreePartsIsOutOfBounds) {
    // Two parts throw, whereas an empty colour element reads as all zeros in the table above.
    EXPECT_THROW(Decode(QStringLiteral("<color>10,20</color>")), OutOfBoundsException);
}

TEST(TransportManagerTest, ContainersRoundTrip) {
    // Builds a dictionary inside an array inside a dictionary, so that each container is written
    // and read both at the top and nested.
    auto inner = std::make_shared<TransportableDictionary>();
    inner->setValue(QStringLiteral("n"), std::make_shared<TransportableInteger>(7));
    auto array = std::make_shared<TransportableArray>();
    array->Append(std::make_shared<TransportableString>(QStringLiteral("ABC")));
    array->Append(inner);
    array->Append(std::make_shared<TransportableColor>(TransportableColor::FromRGB(255, 128, 0)));
    array->Append(std::make_shared<TransportableFolderItem>(QStringLiteral("/var/x")));
    auto dict = std::make_shared<TransportableDictionary>();
    dict->setValue(QStringLiteral("list"), array);
    dict->setValue(QStringLiteral("d"), std::make_shared<TransportableDouble>(-0.5));

    // The pointer cast checks nothing, so the type is asserted before the dictionary is used.
    const auto back = std::static_pointer_cast<TransportableDictionary>(RoundTrip(dict));
    ASSERT_EQ(back->Type(), TransportableItem::kDictionary);
    EXPECT_EQ(back->Count(), 2);
    EXPECT_EQ(As<TransportableDouble>(back->Value(QStringLiteral("d"))).Value, -0.5);
    const auto list = std::static_pointer_cast<TransportableArray>(back->Value(QStringLiteral("list")));
    ASSERT_EQ(list->Count(), 4);
    // The stored text is "ABC": the search ignores case.
    EXPECT_TRUE(list->HasString(QStringLiteral("abc")));
    // Entries keep the order in which they were appended, so index 1 is the inner dictionary.
    const auto nested = std::static_pointer_cast<TransportableDictionary>(list->Item(1));
    EXPECT_EQ(As<TransportableInteger>(nested->Value(QStringLiteral("n"))).Value, 7);
    EXPECT_EQ(As<TransportableColor>(list->Item(2)).Value, TransportableColor::FromRGB(255, 128, 0));
    EXPECT_EQ(As<TransportableFolderItem>(list->Item(3)).Value, QStringLiteral("/var/x"));
}

TEST(TransportManagerTest, DocumentHasTheTransportableItemShapeWithoutLayoutWhitespace) {
    auto dict = std::make_shared<TransportableDictionary>();
    dict->setValue(QStringLiteral("k"), std::make_shared<TransportableString>(QStringLiteral("v")));
    // The expected text below is one unbroken run, so any line break or indent written between
    // elements fails the check.
    const QString text = TransportManager::Save(dict);
    EXPECT_TRUE(text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")));
    EXPECT_TRUE(text.contains(QStringLiteral(
        "<TransportableItem><dictionary><item><key>k</key><string>v</string></item></dictionary>"
        "</TransportableItem>")))
        << text.toStdString();
}

// Indentation makes text nodes between the elements. If they reached the readers, they would stand
// where a key, a value or an array entry is expected.
TEST(TransportManagerTest, HandEditedLayoutDoesNotReachTheReaders) {
    const auto item =
        Decode(QStringLiteral("<TransportableItem>\n  <dictionary>\n    <item>\n      <key>a</key>\n"
                              "      <integer>1</integer>\n    </item>\n    <item>\n"
                              "      <key>b</key>\n      <array>\n        <integer>2</integer>\n"
                              "      </array>\n    </item>\n  </dictionary>\n</TransportableItem>\n"));
    const auto dict = std::static_pointer_cast<TransportableDictionary>(item);
    ASSERT_EQ(dict->Count(), 2);
    EXPECT_EQ(As<TransportableInteger>(dict->Value(QStringLiteral("a"))).Value, 1);
    EXPECT_EQ(std::static_pointer_cast<TransportableArray>(dict->Value(QStringLiteral("b")))->Count(), 1);
}

TEST(TransportManagerTest, DecodingRules) {
    // A null node and an unknown root both give null, but a TransportableItem wrapper with nothing
    // inside throws.
    EXPECT_EQ(TransportManager::DecodeTransportableItem(QDomNode()), nullptr);
    EXPECT_EQ(Decode(QStringLiteral("<settings><a/></settings>")), nullptr);
    EXPECT_EQ(Decode(QStringLiteral("<DICTIONARY/>"))->Type(), TransportableItem::kDictionary);
    EXPECT_THROW(Decode(QStringLiteral("<TransportableItem/>")), NilObjectException);
    // Entries: no key fails; two values keep the last; a repeated key keeps the last; an
    // unknown value element gives a null value.
    EXPECT_THROW(Decode(QStringLiteral("<dictionary><item><string>x</string></item></dictionary>")),
                 NilObjectException);
    // An empty "key" is the empty key, not a broken entry.
    const auto emptyKey = std::static_pointer_cast<TransportableDictionary>(
        Decode(QStringLiteral("<dictionary><item><key/><string>x</string></item></dictionary>")));
    ASSERT_EQ(emptyKey->Count(), 1);
    EXPECT_EQ(As<TransportableString>(emptyKey->Value(QString())).Value, QStringLiteral("x"));
    // Four items give three entries, because the second "b" replaces the first.
    const auto dict = std::static_pointer_cast<TransportableDictionary>(Decode(
        QStringLiteral("<dictionary><item><key>a</key><string>1</string><integer>2</integer></item>"
                       "<item><key>b</key><integer>3</integer></item><item><key>b</key><integer>4</integer>"
                       "</item><item><key>w</key><widget/></item></dictionary>")));
    EXPECT_EQ(As<TransportableInteger>(dict->Value(QStringLiteral("a"))).Value, 2);
    EXPECT_EQ(As<TransportableInteger>(dict->Value(QStringLiteral("b"))).Value, 4);
    // The key is present although its value is null, so HasKey and a null test on Value answer
    // different questions.
    EXPECT_TRUE(dict->HasKey(QStringLiteral("w")));
    EXPECT_EQ(dict->Value(QStringLiteral("w")), nullptr);
    EXPECT_EQ(dict->Count(), 3);

    const auto array = std::static_pointer_cast<TransportableArray>(
        Decode(QStringLiteral("<array><string>s</string><widget/><integer>5</integer></array>")));
    // The unknown element keeps its place as a null entry, so the integer after it stays at index
    // 2.
    ASSERT_EQ(array->Count(), 3);
    EXPECT_EQ(array->Item(1), nullptr);
    EXPECT_TRUE(array->HasString(QStringLiteral("S"))); // the match comes before the null entry
    EXPECT_THROW(array->HasString(QStringLiteral("5")), NilObjectException); // an integer never matches
}

TEST(TransportManagerTest, WritingSkipsWhatCannotBeWrittenInsteadOfThrowing) {
    auto array = std::make_shared<TransportableArray>();
    array->Append(std::make_shared<TransportableString>(QStringLiteral("kept")));
    array->Append(nullptr);
    array->Append(std::make_shared<TransportableFolderItem>()); // no file
    auto dict = std::make_shared<TransportableDictionary>();
    dict->setValue(QStringLiteral("array"), array);
    dict->setValue(QStringLiteral("null"), nullptr);
    // The empty key is valid and is written, unlike the entries around it.
    dict->setValue(QString(), std::make_shared<TransportableString>(QStringLiteral("empty key")));
    dict->setValue(QStringLiteral("control"), std::make_shared<TransportableString>(QStringLiteral("a\x01")));
    dict->setValue(QStringLiteral("bad\x02key"), std::make_shared<TransportableInteger>(1));
    // XML 1.0 has no way to write a lone surrogate or the control characters above, not even as
    // character references.
    dict->setValue(QStringLiteral("lone"), std::make_shared<TransportableString>(QString(QChar(0xD800))));
    dict->setValue(QStringLiteral("ok"), std::make_shared<TransportableInteger>(1));

    // Declared outside the assertion because the macro runs its statement in an inner block.
    QString text;
    // An exception here would lose the good entries along with the bad one.
    ASSERT_NO_THROW(text = TransportManager::Save(dict));
    const auto back = std::static_pointer_cast<TransportableDictionary>(Decode(text));
    ASSERT_TRUE(back);
    // Of seven entries, "array", the empty key and "ok" remain.
    EXPECT_EQ(back->Count(), 3);
    EXPECT_TRUE(back->HasKey(QStringLiteral("ok")));
    EXPECT_EQ(As<TransportableString>(back->Value(QString())).Value, QStringLiteral("empty key"));
    // Of the three array entries, the null and the folder item without a path are left out, while
    // the array itself is still written.
    EXPECT_EQ(std::static_pointer_cast<TransportableArray>(back->Value(QStringLiteral("array")))->Count(), 1);

    EXPECT_NO_THROW(TransportManager::Save(nullptr));
    EXPECT_TRUE(Decode(TransportManager::Save(std::make_shared<TransportableDictionary>())) != nullptr);
}

TEST(TransportManagerTest, ContainerOperations) {
    TransportableArray array;
    EXPECT_THROW(array.Item(0), OutOfBoundsException);
    array.Append(std::make_shared<TransportableInteger>(5));
    array.Append(nullptr);
    array.Append(std::make_shared<TransportableString>(QStringLiteral("x")));
    // The integer does not match, and the search then meets the null at index 1 and throws before
    // it reaches "x". Once that entry is removed, the same kind of search passes the integer and
    // finds the string.
    EXPECT_THROW(array.HasString(QStringLiteral("nothing")), NilObjectException);
    array.Remove(1);
    EXPECT_EQ(array.Count(), 2);
    EXPECT_TRUE(array.HasString(QStringLiteral("X")));
    // Two entries are left, so index 2 is just past the end: setItem replaces entries and does not
    // append.
    EXPECT_THROW(array.setItem(2, nullptr), OutOfBoundsException);
    EXPECT_THROW(array.Remove(-1), OutOfBoundsException);

    TransportableDictionary dict;
    dict.setValue(QStringLiteral("b"), std::make_shared<TransportableInteger>(1));
    dict.setValue(QStringLiteral("a"), nullptr);
    // Setting an existing key replaces its value in place, so the count stays 2 and "b" stays
    // first. Keys are listed in the order first set, not sorted.
    dict.setValue(QStringLiteral("b"), std::make_shared<TransportableInteger>(2));
    EXPECT_EQ(dict.Count(), 2);
    EXPECT_EQ(dict.Key(0), QStringLiteral("b"));
    EXPECT_EQ(dict.Key(1), QStringLiteral("a"));
    EXPECT_THROW(dict.Key(2), OutOfBoundsException);
    EXPECT_TRUE(dict.HasKey(QStringLiteral("a")));
    // Dictionary keys are case-sensitive, unlike the array's string search.
    EXPECT_FALSE(dict.HasKey(QStringLiteral("B")));
    dict.Remove(QStringLiteral("b"));
    // An absent key is ignored, whereas an array index out of range throws.
    dict.Remove(QStringLiteral("absent"));
    EXPECT_EQ(dict.Count(), 1);
    // Removing "b" closes the gap, so "a" moves from index 1 to 0.
    EXPECT_EQ(dict.Key(0), QStringLiteral("a"));
}
} // namespace
