/*
 * Checks the bookkeeping of a paragraph part on its own: the values it is built with, its id, its
 * link to the paragraph, and what clearing and auditing do to it. The proxies are built directly
 * over a bare paragraph without composing, so pages and lines are whatever the test passes in.
 * Paragraph and proxy refer to each other, and clear() has to undo both directions.
 */
#include "DocumentFixture.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXParagraphProxy.h"

namespace {

using RXParagraphProxyTest = DocumentFixture;

TEST_F(RXParagraphProxyTest, AProxyKeepsItsParagraphLinesAndPlace) {
    RXParagraph paragraph(&control, 0);
    const RXParagraphProxy proxy(&control, &paragraph, 3, 2, 5, 17.5);
    EXPECT_EQ(proxy.getParent(), &paragraph);
    EXPECT_EQ(proxy.getPage(), 3);
    EXPECT_EQ(proxy.getAbsolutePage(), 3);
    EXPECT_EQ(proxy.getLineStart(), 2);
    EXPECT_EQ(proxy.getLineEnd(), 5);
    EXPECT_EQ(proxy.getLineCount(), 4);
    EXPECT_EQ(proxy.getComposePosition(), 17.5);
    EXPECT_EQ(proxy.doc, document.get());
    EXPECT_FALSE(proxy.drawBeforeSpace);
    EXPECT_EQ(proxy.getYPosition(), 0.0);
}

TEST_F(RXParagraphProxyTest, AnUnplacedPageReadsAsTheFirstPage) {
    RXParagraph paragraph(&control, 0);
    EXPECT_EQ(RXParagraphProxy(&control, &paragraph, -1, 0, 0, 0).getPage(), 0);
    EXPECT_EQ(RXParagraphProxy(&control, &paragraph, 0, 0, 0, 0).getLineCount(), 1);
}

TEST_F(RXParagraphProxyTest, EveryProxyHasItsOwnId) {
    RXParagraph paragraph(&control, 0);
    const RXParagraphProxy first(&control, &paragraph, 0, 0, 0, 0);
    const RXParagraphProxy second(&control, &paragraph, 0, 0, 0, 0);
    EXPECT_GT(first.getProxyId(), 0);
    EXPECT_NE(first.getProxyId(), second.getProxyId());
}

TEST_F(RXParagraphProxyTest, ClearTakesTheProxyOutOfItsParagraphOnly) {
    RXParagraph paragraph(&control, 0);
    auto kept = std::make_shared<RXParagraphProxy>(&control, &paragraph, 0, 0, 0, 0);
    // The local pointer keeps this proxy alive after clear() takes it out of the list, so it can
    // still be asked for its parent and cleared again.
    auto cleared = std::make_shared<RXParagraphProxy>(&control, &paragraph, 1, 1, 1, 0);
    paragraph.proxies = {kept, cleared};

    cleared->clear();

    ASSERT_EQ(paragraph.getProxyItemCount(), 1);
    EXPECT_EQ(paragraph.getProxyItem(0), kept);
    EXPECT_EQ(cleared->getParent(), nullptr);
    EXPECT_EQ(kept->getParent(), &paragraph);
    // A second clear finds no paragraph and does nothing more.
    cleared->clear();
    EXPECT_EQ(paragraph.getProxyItemCount(), 1);
}

TEST_F(RXParagraphProxyTest, ClearDropsAParagraphThatNoLongerListsIt) {
    RXParagraph paragraph(&control, 0);
    RXParagraphProxy stray(&control, &paragraph, 9, 0, 0, 0);
    stray.clear();
    EXPECT_EQ(stray.getParent(), nullptr);
    EXPECT_EQ(paragraph.getProxyItemCount(), 0);
}

TEST_F(RXParagraphProxyTest, AuditOfABrokenProxyChangesNothing) {
    RXParagraph paragraph(&control, 0);
    // The start line lies behind the end line, and audit() must not swap or clamp them. Its second
    // call runs after clear(), so it also has to cope with a null parent.
    RXParagraphProxy proxy(&control, &paragraph, 2, 7, 3, 0);
    proxy.audit();
    EXPECT_EQ(proxy.getLineStart(), 7);
    EXPECT_EQ(proxy.getLineEnd(), 3);
    EXPECT_EQ(proxy.getPage(), 2);
    proxy.clear();
    proxy.audit();
    EXPECT_EQ(proxy.getParent(), nullptr);
}

TEST_F(RXParagraphProxyTest, AMissingControlIsANilObject) {
    RXParagraph paragraph(&control, 0);
    EXPECT_THROW(RXParagraphProxy(nullptr, &paragraph, 0, 0, 0, 0), NilObjectException);
}

} // namespace
