// Paragraphs kept before an edit and put back after it: the document holds what it held,
// whatever the edit split, joined, took or left half done, and the paragraphs outside the
// kept ranges are the very ones they were.
#include "ModelFixture.h"

#include "richtext/model/RXPicture.h"
#include "richtext/model/RXStyleRun.h"

#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

class RXDocumentParagraphsKeptTest : public ModelFixture {
protected:
    // "ab", "c" + picture + "d", "ef" centred, "gh", "ij".
    void SetUp() override {
        // SetUp runs again for every edit in the table, so it has to clear what the previous round
        // left.
        document->clearParagraphs();
        QImage pixels(8, 6, QImage::Format_RGB32);
        pixels.fill(qRgb(0, 0, 255));
        picture = std::make_shared<RXPicture>(&control, pixels, true, false);
        paragraphWith(0, {run("ab")});
        paragraphWith(1, {run("c"), picture, run("d")});
        paragraphWith(2, {run("ef")})->setAlignment(1);
        paragraphWith(3, {run("gh")});
        paragraphWith(4, {run("ij")});
        // Composed here so that the starting state is laid out before anything is kept or
        // compared.
        document->compose();
    }

    std::shared_ptr<RXStyleRun> run(const QString& text) {
        return std::make_shared<RXStyleRun>(&control, text, true, -1);
    }

    // Shared pointers keep the old paragraphs alive after an edit drops them, so a new paragraph
    // cannot land on an old address and pass for the same one.
    std::vector<std::shared_ptr<RXParagraph>> paragraphs() const {
        std::vector<std::shared_ptr<RXParagraph>> out;
        for (qint64 i = 0; i < document->getParagraphCount(); ++i)
            out.push_back(document->getParagraph(i));
        return out;
    }

    std::shared_ptr<RXPicture> picture;
};

struct Edit {
    const char* name;
    // First and last index of each kept range, both included and counted before the edit: {1, 2}
    // keeps paragraphs 1 and 2.
    std::vector<std::pair<qint64, qint64>> kept;
    std::function<void(RXDocument&)> edit;
    // The paragraphs the edit leaves untouched, by index before it.
    std::vector<qint64> untouched;
};

TEST_F(RXDocumentParagraphsKeptTest, PutBackTheParagraphsHoldWhatTheyHeld) {
    const QString twoParagraphs =
        QStringLiteral("<x><Paragraphs><RXParagraph a=\"2\"><RXStyleRun t=\"X\"/>"
                       "</RXParagraph><RXParagraph><RXStyleRun t=\"Y\"/></RXParagraph>"
                       "</Paragraphs></x>");
    const Edit edits[] = {
        {"paragraphs pasted at the start of a centred one, whose look the first gives",
         {{1, 2}},
         [&](RXDocument& d) {
             d.setInsertionPoint(2, 0, false);
             d.insertXml(twoParagraphs, false, false);
         },
         {0, 3, 4}},
        {"a range across paragraphs deleted, the picture with it",
         {{1, 2}},
         [](RXDocument& d) {
             // From the start of paragraph 1 to offset 1 of paragraph 2, which takes "c", the
             // picture, "d" and the "e" of "ef".
             const RXInsertionOffset start = d.newInsertionOffset(1, 0);
             const RXInsertionOffset end = d.newInsertionOffset(2, 1);
             d.deleteSegment(&start, &end);
         },
         {0, 3, 4}},
        {"two ranges apart, one split and one joined",
         {{0, 0}, {3, 4}},
         [](RXDocument& d) {
             // Splitting paragraph 0 moves the later ones up by one, so the old 3 and 4 are
             // addressed as 4 and 5 below. The deletion then joins "g" and "j", while the kept
             // ranges still go by the old numbers.
             d.insertNewParagraph(d.getParagraph(0).get(), 1);
             const RXInsertionOffset start = d.newInsertionOffset(4, 1);
             const RXInsertionOffset end = d.newInsertionOffset(5, 1);
             d.deleteSegment(&start, &end);
         },
         {1, 2}},
        {"a paste that fails midway",
         {{1, 1}},
         [this, &twoParagraphs](RXDocument& d) {
             d.setInsertionPoint(1, 1, false);
             int moves = 0;
             // Installed after the insertion point is set, so that move is not counted; the second
             // move during the paste throws and leaves the paste half done.
             control.onInsertionPointChanged = [&moves](const RXInsertionOffset&, RXInsertionOffset&) {
                 if (++moves == 2)
                     throw std::runtime_error("the host failed");
             };
             try {
                 d.insertXml(twoParagraphs, false, false);
             } catch (const std::runtime_error&) {
             }
             // The handler refers to the local counter, so it must be gone before this function
             // returns.
             control.onInsertionPointChanged = nullptr;
         },
         {0, 2, 3, 4}},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        SetUp();
        const QString xml = document->getXML();
        const auto before = paragraphs();
        // Must be built before the edit, while the ranges still match the document.
        RXDocument::ParagraphsKept kept(*document, e.kept);
        e.edit(*document);
        // Guards against an edit that did nothing, for which putting back would prove nothing.
        ASSERT_NE(document->getXML(), xml);
        kept.putBack();
        // Lays the restored paragraphs out again, which the checks on dirty marks and line counts
        // below depend on.
        document->compose();

        EXPECT_EQ(document->getXML(), xml);
        // The picture reads as one space in the text, and paragraphs are separated by a carriage
        // return.
        EXPECT_EQ(document->getText(), QStringLiteral("ab\rc d\ref\rgh\rij"));
        const auto after = paragraphs();
        ASSERT_EQ(after.size(), before.size());
        // Compares pointers, not contents: an equal copy in place of an untouched paragraph would
        // fail.
        for (const qint64 index : e.untouched)
            EXPECT_EQ(after[size_t(index)], before[size_t(index)]) << "paragraph " << index;
        // The very picture, in the paragraph that now holds it.
        EXPECT_EQ(after[1]->getItem(1), picture);
        EXPECT_EQ(picture->getParagraph(), after[1].get());
        for (qint64 i = 0; i < qint64(after.size()); ++i) {
            EXPECT_EQ(after[size_t(i)]->getAbsoluteIndex(), i);
            EXPECT_FALSE(after[size_t(i)]->isDirty()) << "paragraph " << i;
            EXPECT_GT(after[size_t(i)]->getLineCount(), 0) << "paragraph " << i;
        }
    }
}

} // namespace
