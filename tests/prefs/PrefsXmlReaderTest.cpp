#include "prefs/PrefsXmlReader.h"

#include <QDomDocument>
#include <QDomElement>

#include <gtest/gtest.h>

namespace {
QDomElement Parse(const QString& text) {
    QString error;
    const QDomDocument doc = PrefsXmlReader::Parse(text, &error);
    EXPECT_FALSE(doc.isNull()) << error.toStdString();
    return doc.documentElement();
}

TEST(PrefsXmlReaderTest, KeepsBlankTextInsideValuesAndDropsItBetweenElements) {
    const QDomElement root =
        Parse(QStringLiteral("<?xml version=\"1.0\"?>\n<TransportableItem>\n  <dictionary>\n"
                             "    <item>\n      <key> </key>\n      <string>   </string>\n"
                             "    </item>\n  </dictionary>\n</TransportableItem>\n"));
    const QDomNode dictionary = root.firstChild();
    ASSERT_EQ(dictionary.nodeName(), QStringLiteral("dictionary"));
    ASSERT_EQ(dictionary.childNodes().size(), 1);
    const QDomNode item = dictionary.firstChild();
    ASSERT_EQ(item.childNodes().size(), 2);
    EXPECT_EQ(item.firstChild().firstChild().nodeValue(), QStringLiteral(" "));
    EXPECT_EQ(item.lastChild().firstChild().nodeValue(), QStringLiteral("   "));
}

TEST(PrefsXmlReaderTest, JoinsTextCdataAndCharacterReferencesIntoOneNode) {
    const QDomElement root =
        Parse(QStringLiteral("<string>a &amp; <![CDATA[<b>]]>&#13;&#10;c<!-- note --></string>"));
    ASSERT_EQ(root.childNodes().size(), 1);
    EXPECT_EQ(root.firstChild().nodeValue(), QStringLiteral("a & <b>\r\nc"));
}

TEST(PrefsXmlReaderTest, RejectsTextThatIsNotWellFormed) {
    const char* const bad[] = {
        "", "   ", "not xml", "<a>", "<a></b>", "<a/><b/>", "<a>&undeclared;</a>", "\x01<a/>"};
    for (const char* text : bad) {
        QString error;
        EXPECT_TRUE(PrefsXmlReader::Parse(QString::fromLatin1(text), &error).isNull()) << text;
        EXPECT_FALSE(error.isEmpty()) << text;
    }
}

TEST(PrefsXmlReaderTest, NeverResolvesExternalEntities) {
    const QString text = QStringLiteral("<!DOCTYPE string [<!ENTITY secret SYSTEM \"file:///etc/passwd\">]>"
                                        "<string>x&secret;y</string>");
    const QDomDocument doc = PrefsXmlReader::Parse(text);
    if (!doc.isNull()) {
        EXPECT_EQ(doc.documentElement().text(), QStringLiteral("xy"));
    }
    const QDomDocument external = PrefsXmlReader::Parse(
        QStringLiteral("<!DOCTYPE string SYSTEM \"file:///etc/passwd\"><string>x</string>"));
    if (!external.isNull()) {
        EXPECT_EQ(external.documentElement().text(), QStringLiteral("x"));
    }
}

TEST(PrefsXmlReaderTest, RefusesEntityExpansionBombs) {
    QString dtd = QStringLiteral("<!DOCTYPE string [<!ENTITY e0 \"xxxxxxxxxx\">");
    for (int i = 1; i < 10; ++i)
        dtd += QStringLiteral("<!ENTITY e%1 \"&e%2;&e%2;&e%2;&e%2;&e%2;&e%2;&e%2;&e%2;&e%2;&e%2;\">")
                   .arg(i)
                   .arg(i - 1);
    dtd += QStringLiteral("]><string>&e9;</string>");
    EXPECT_TRUE(PrefsXmlReader::Parse(dtd).isNull());
}

TEST(PrefsXmlReaderTest, RefusesNestingDeeperThanTheLimit) {
    auto nested = [](int depth) {
        return QStringLiteral("<array>").repeated(depth) + QStringLiteral("</array>").repeated(depth);
    };
    EXPECT_FALSE(PrefsXmlReader::Parse(nested(PrefsXmlReader::kMaxDepth)).isNull());
    EXPECT_TRUE(PrefsXmlReader::Parse(nested(100000)).isNull());
}
} // namespace
