// Text typed or pasted at the start of a paragraph that begins with a tab, a picture or a
// custom object, as Return in front of such an item leaves one: the caret is drawn before
// the item, so the text goes there.
#include "ModelFixture.h"
#include "ParagraphNotation.h"

#include "richtext/model/RXCustom.h"
#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/RXStyleRun.h"
#include "richtext/model/RXTab.h"

#include <functional>

namespace {

class RXDocumentLeadingItemTypingTest : public ModelFixture {
protected:
    RXDocumentLeadingItemTypingTest() { control.allowPictures = true; }

    RXInsertionPoint& caret() { return document->getInsertionPoint(); }

    // "ab", the item, "cd" in one paragraph, composed, the caret after "ab".
    void start(const std::shared_ptr<RXObject>& item) {
        auto before = std::make_shared<RXStyleRun>(&control, QStringLiteral("ab"), true, -1);
        auto after = std::make_shared<RXStyleRun>(&control, QStringLiteral("cd"), true, -1);
        after->bold = true;
        document->clearParagraphs();
        paragraphWith(0, {before, item, after});
        document->compose();
        caret().reset();
        caret().setInsertionPoint(0, 2, true, false);
    }

    // The paragraph's text with the item's character shown as "#".
    static QString shown(RXParagraph& paragraph) {
        QString out;
        for (qint64 i = 0; i < paragraph.getItemCount(); ++i) {
            const auto item = paragraph.getItem(i);
            out += dynamic_cast<RXStyleRun*>(item.get()) ? item->getText(false) : QStringLiteral("#");
        }
        return out;
    }
};

TEST_F(RXDocumentLeadingItemTypingTest, TextAtTheStartGoesInFrontOfALeadingItem) {
    using Make = std::function<std::shared_ptr<RXObject>(IRichTextControl*)>;
    const std::pair<const char*, Make> kinds[] = {
        {"tab",
         [](IRichTextControl* c) {
             return std::make_shared<RXTab>(c, true);
         }},
        {"picture",
         [](IRichTextControl* c) {
             return std::make_shared<RXPicture>(c, RXPicture::createNewPicture(4, 4), true, false);
         }},
        {"custom object",
         [](IRichTextControl* c) {
             return std::make_shared<RXCustom>(c, 5, 5, true);
         }},
    };
    struct Way {
        const char* name;
        QString paragraph;
        qint64 caret;
        std::function<void(RXDocument&)> enter;
    };
    const Way ways[] = {
        {"typed", QStringLiteral("X#cd"), 1,
         [](RXDocument& d) {
             d.insertString(QStringLiteral("\r"), nullptr);
             d.insertString(QStringLiteral("X"), nullptr);
         }},
        {"typed after composing", QStringLiteral("X#cd"), 1,
         [](RXDocument& d) {
             d.insertString(QStringLiteral("\r"), nullptr);
             d.compose();
             d.insertString(QStringLiteral("X"), nullptr);
         }},
        {"pasted", QStringLiteral("X#cd"), 1,
         [](RXDocument& d) {
             d.insertString(QStringLiteral("\rX"), nullptr);
         }},
        {"pasted with a tab", QStringLiteral("X#Y#cd"), 3,
         [](RXDocument& d) {
             d.insertString(QStringLiteral("\rX\tY"), nullptr);
         }},
        {"pasted with a tab after composing", QStringLiteral("X#Y#cd"), 3,
         [](RXDocument& d) {
             d.insertString(QStringLiteral("\r"), nullptr);
             d.compose();
             d.insertString(QStringLiteral("X\tY"), nullptr);
         }},
    };
    for (const auto& [kind, make] : kinds) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(kind) + ", " + way.name);
            start(make(&control));
            way.enter(*document);
            ASSERT_EQ(document->getParagraphCount(), 2);
            EXPECT_EQ(shown(*document->getParagraph(0)).toStdString(), "ab");
            // The caret stands behind the text, before the item.
            auto second = document->getParagraph(1);
            EXPECT_EQ(caret().getCurrentParagraph(), second.get());
            EXPECT_EQ(caret().io.offset, way.caret);
            document->compose();
            EXPECT_EQ(shown(*second).toStdString(), way.paragraph.toStdString());
        }
    }
}

TEST_F(RXDocumentLeadingItemTypingTest, TextInFrontOfALeadingItemLooksLikeTheTextAfterIt) {
    auto paragraph = paragraphWith(0, ParagraphNotation::read(control, QStringLiteral("[TAB][cd|b]")));
    paragraph->insertString(0, QStringLiteral("X"));
    paragraph->updatePositions(false);
    EXPECT_EQ(ParagraphNotation::print(*paragraph).toStdString(), "[X|b][TAB][cd|b]");

    // Nothing to look like: a plain run.
    auto alone = paragraphWith(1, ParagraphNotation::read(control, QStringLiteral("[PIC]")));
    alone->insertString(0, QStringLiteral("X"));
    alone->updatePositions(false);
    EXPECT_EQ(ParagraphNotation::print(*alone).toStdString(), "[X][PIC]");

    // A link after the item lends its look but not the link.
    auto linked = paragraphWith(2, ParagraphNotation::read(control, QStringLiteral("[TAB][go|k]")));
    linked->insertString(0, QStringLiteral("X"));
    linked->updatePositions(false);
    EXPECT_EQ(ParagraphNotation::print(*linked).toStdString(), "[X][TAB][go|k]");

    // Past the leading item the text still goes behind it.
    auto behind = paragraphWith(3, ParagraphNotation::read(control, QStringLiteral("[TAB][cd]")));
    behind->insertString(1, QStringLiteral("X"));
    behind->updatePositions(false);
    EXPECT_EQ(ParagraphNotation::print(*behind).toStdString(), "[TAB][Xcd]");
}

} // namespace
