// Texts from outside with a great many attributes: refused before they cost time that
// grows with the square of the count, while '=' in values, comments and character data
// counts for nothing.
#include "richtext/model/RXStyleRun.h"
#include "richtext/model/XmlElementTree.h"
#include "support/FakeRichTextControl.h"

#include <gtest/gtest.h>

namespace {

// Builds one empty tag with attributes a0="0", a1="1" and so on. The names all differ, so a
// refusal comes from the count and not from a duplicate; extra is put behind them, inside the tag.
QString tagWith(int attributes, const QString& extra = {}) {
    QString text = QStringLiteral("<RXStyleRun");
    for (int i = 0; i < attributes; ++i)
        text += QStringLiteral(" a%1=\"%1\"").arg(i);
    return text + extra + QStringLiteral("/>");
}

TEST(XmlElementTreeLimits, AnElementOfTooManyAttributesIsRefusedAndOneAtTheLimitReads) {
    using XmlElementTree::kMaxAttributes;
    // The limit itself is still accepted; the first refusal comes at one more.
    EXPECT_EQ(XmlElementTree::read(tagWith(kMaxAttributes)).attributes().size(), kMaxAttributes);
    EXPECT_THROW(XmlElementTree::read(tagWith(kMaxAttributes + 1)), XmlException);
    // Read attribute by attribute, this would take minutes.
    EXPECT_THROW(XmlElementTree::read(tagWith(200000)), XmlException);
    // Nested deep inside a tree, too.
    EXPECT_THROW(XmlElementTree::read(QStringLiteral("<r><p>") + tagWith(kMaxAttributes + 1) +
                                      QStringLiteral("</p></r>")),
                 XmlException);
}

TEST(XmlElementTreeLimits, OnlyTheEqualSignsOfATagCount) {
    const QString many(5000, QLatin1Char('='));
    // Some rows also hold '>', '<' or the other kind of quote, which must end neither the value
    // nor the comment around them. The last row has 10000 attributes in total but just two in each
    // tag, so the count must start afresh with every tag.
    const struct {
        const char* where;
        QString text;
    } cases[] = {
        {"double-quoted value", QStringLiteral("<r a=\"%1\"/>").arg(many)},
        {"single-quoted value", QStringLiteral("<r a='%1>\"'/>").arg(many)},
        {"text", QStringLiteral("<r>%1</r>").arg(many)},
        {"comment", QStringLiteral("<r><!-- %1 > --></r>").arg(many)},
        {"character data", QStringLiteral("<r><![CDATA[%1 <x]]></r>").arg(many)},
        {"processing instruction", QStringLiteral("<?pi %1?><r/>").arg(many)},
        {"many elements", QStringLiteral("<r>") + QStringLiteral("<i a=\"1\" b=\"2\"/>").repeated(5000) +
                              QStringLiteral("</r>")},
    };
    for (const auto& c : cases)
        EXPECT_NO_THROW(XmlElementTree::read(c.text)) << c.where;
}

TEST(XmlElementTreeLimits, ARunWithHundredsOfForeignAttributesStillReadsItsOwn) {
    FakeRichTextControl control;
    // The run's own attributes stand behind a thousand unknown ones, which must be skipped without
    // hiding them. The value of t is "Hi" in Base64.
    const XmlElement element =
        XmlElementTree::read(tagWith(1000, QStringLiteral(" b=\"true\" s=\"20\" te=\"true\" t=\"SGk=\"")));
    const RXStyleRun run(&control, element, true);
    EXPECT_EQ(run.text, QStringLiteral("Hi"));
    EXPECT_TRUE(run.bold);
    EXPECT_EQ(run.fontSize(), 20);
}

} // namespace
