// Run texts that UTF-8 cannot carry as they are, or that are simply large, through the
// XML text of a file: the run comes back just as long, so every position after it in its
// paragraph stays where it was.
#include "DocumentFixture.h"

#include "richtext/model/RXStyleRun.h"
#include "richtext/model/XmlElementTree.h"

namespace {

using RXStyleRunXmlTextTest = DocumentFixture;

TEST_F(RXStyleRunXmlTextTest, EveryTextComesBackAsLongAndWhatUtf8CannotHoldAsAQuestionMark) {
    const QChar high(0xD83D);
    const QChar low(0xDE00);
    // Qt's UTF-8 writes a question mark for each unit it cannot encode.
    const QChar replacement(u'?');
    QString megabyte;
    megabyte.reserve(1 << 20);
    while (megabyte.size() < (1 << 20))
        megabyte += QStringLiteral("storm \r\n\t");
    const struct {
        const char* what;
        QString text;
        QString expected;
    } cases[] = {
        {"NUL inside", QStringLiteral("a") + QChar(0) + QStringLiteral("b"),
         QStringLiteral("a") + QChar(0) + "b"},
        {"a pair", QString(high) + low, QString(high) + low},
        {"a lone high surrogate", QStringLiteral("a") + high + QStringLiteral("b"),
         QStringLiteral("a") + replacement + QStringLiteral("b")},
        {"a lone low surrogate at the end", QStringLiteral("a") + low, QStringLiteral("a") + replacement},
        {"a reversed pair", QString(low) + high, QString(replacement) + replacement},
        {"a megabyte with line ends and tabs", megabyte, megabyte},
    };
    for (const auto& c : cases) {
        RXStyleRun run(&control, c.text, true, -1);
        XmlElement paragraph(QStringLiteral("RXParagraph"));
        run.getXML(paragraph);
        const XmlElement back = XmlElementTree::read(XmlElementTree::write(paragraph));
        ASSERT_EQ(back.childCount(), 1) << c.what;
        const RXStyleRun read(&control, *back.child(0), true);
        EXPECT_EQ(read.getLength(), c.text.size()) << c.what;
        EXPECT_TRUE(read.text == c.expected) << c.what;
    }
}

} // namespace
