/*
 * Runs paragraph commands on a document of four short paragraphs and checks three things together:
 * the values stored in each paragraph, how often the host was told of a text change, and whether
 * the display was drawn again. The fixture fixes the page size and margins, since the validity of
 * paragraph margins depends on them, and then clears the counters, so that a test counts just its
 * own commands. Tables of cases cover the alignment commands, the limits of valid margins and runs
 * of paragraphs that reach outside the document.
 */
#include "FormattingControlFixture.h"

#include "core/RuntimeException.h"

#include "richtext/model/RXDocument.h"
#include "richtext/model/RXParagraph.h"

#include <QList>

#include <cmath>
#include <functional>
#include <limits>

namespace {

class RichTextParagraphFormatting : public FormattingControlFixture {
protected:
    // Four paragraphs on a Letter page with 1-inch page margins.
    void openFour() {
        openWith({"[ab]", "[cd]", "[ef]", "[gh]"});
        control->setPageSize(8.5, 11.0);
        control->setMargins(1.0, 1.0, 1.0, 1.0);
        // Cleared last, because the set-up calls above may themselves raise events and draw.
        textChanges = 0;
        displayDraws = 0;
    }
    // One value per paragraph in document order, so one comparison also shows that the neighbours
    // were left alone. 1 is left, 2 centred and 3 right.
    QList<qint64> alignments() const {
        QList<qint64> out;
        for (qint64 i = 0; i < control->getDoc()->getParagraphCount(); ++i)
            out << control->getDoc()->getParagraph(i)->getAlignment();
        return out;
    }
    QList<double> leftMargins() const {
        QList<double> out;
        for (qint64 i = 0; i < control->getDoc()->getParagraphCount(); ++i)
            out << control->getDoc()->getParagraph(i)->getLeftMargin();
        return out;
    }
};

struct AlignmentCase {
    const char* name;
    std::function<void(RichText&)> command;
    // A selection from paragraph 1 to 3, else the caret in paragraph 2.
    bool selected;
    QList<qint64> after;
    int textChanges;
};

class RichTextAlignment : public RichTextParagraphFormatting, public ::testing::WithParamInterface<AlignmentCase> {};

TEST_P(RichTextAlignment, GoesToTheSelectedParagraphsElseTheCaretsOne) {
    const AlignmentCase& c = GetParam();
    openFour();
    if (c.selected)
        select(1, 1, 3, 1);
    else
        putCaret(2, 1);
    c.command(*control);
    EXPECT_EQ(alignments(), c.after);
    EXPECT_EQ(textChanges, c.textChanges);
    // A lower bound, since how many draws a command takes is not part of what is tested.
    EXPECT_GE(displayDraws, 1);
    // The paragraph commands never touch the binding.
    EXPECT_EQ(binding(), nullptr);
}

// A command raises one event however many paragraphs it changes: centring three still counts 1.
// The last case issues two commands and so counts 2, ending with every paragraph at 1 again.
INSTANTIATE_TEST_SUITE_P(
    Table, RichTextAlignment,
    ::testing::Values(
        AlignmentCase{"CentreAtTheCaret", [](RichText& c) { c.changeCenterAlignment(); }, false, {1, 1, 2, 1}, 1},
        AlignmentCase{"CentreOfASelection", [](RichText& c) { c.changeCenterAlignment(); }, true, {1, 2, 2, 2}, 1},
        AlignmentCase{"RightOfASelection", [](RichText& c) { c.changeRightAlignment(); }, true, {1, 3, 3, 3}, 1},
        AlignmentCase{"LeftAfterRight",
                      [](RichText& c) {
                          c.changeRightAlignment();
                          c.changeLeftAlignment();
                      },
                      true, {1, 1, 1, 1}, 2}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(RichTextParagraphFormatting, LineSpacingAndBackgroundGoToTheCaretsParagraph) {
    openFour();
    putCaret(1, 0);
    control->changeLineSpacing(1.5);
    control->changeParagraphBackgroundColor(0xFFEE00);
    EXPECT_EQ(doc().getParagraph(1)->getLineSpacing(), 1.5);
    EXPECT_EQ(doc().getParagraph(1)->getBackgroundColor(), 0xFFEE00u);
    EXPECT_EQ(doc().getParagraph(0)->getLineSpacing(), 1.0);
    EXPECT_EQ(doc().getParagraph(2)->getBackgroundColor(), 0xFFFFFFu);
    EXPECT_EQ(textChanges, 2);

    select(0, 1, 2, 1);
    control->changeParagraphBackgroundColor(0x00FF00);
    for (qint64 i : {0, 1, 2})
        EXPECT_EQ(doc().getParagraph(i)->getBackgroundColor(), 0x00FF00u) << i;
    // Called without a colour it restores white, the value of a paragraph that was never coloured.
    control->changeParagraphBackgroundColor();
    for (qint64 i : {0, 1, 2})
        EXPECT_EQ(doc().getParagraph(i)->getBackgroundColor(), 0xFFFFFFu) << i;
    // The commands format the selection without removing it, so several can follow one another on
    // the same paragraphs.
    EXPECT_TRUE(doc().isSelected());
}

// An id that names no style is still recorded, and every paragraph is composed again.
TEST_F(RichTextParagraphFormatting, ParagraphStyleIsRecordedAndEverythingRedrawn) {
    openFour();
    putCaret(3, 0);
    control->setParagraphStyle(4711);
    EXPECT_EQ(doc().getParagraph(3)->getParagraphStyle(), 4711);
    EXPECT_EQ(doc().getParagraph(0)->getParagraphStyle(), 0);
    EXPECT_EQ(textChanges, 1);
    EXPECT_GE(displayDraws, 1);
}

struct MarginCase {
    double left;
    double right;
    double firstIndent;
    bool valid;
};

class RichTextMarginValidity : public RichTextParagraphFormatting,
                               public ::testing::WithParamInterface<MarginCase> {};

// 8.5-inch page, 1-inch page margins: the text area is 1 to 7.5 inches.
TEST_P(RichTextMarginValidity, FitsBetweenThePageMarginsAndTheEdge) {
    const MarginCase& c = GetParam();
    openFour();
    EXPECT_EQ(control->isValidParagraphMargins(c.left, c.right, c.firstIndent), c.valid);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(Table, RichTextMarginValidity,
                         ::testing::Values(MarginCase{0.0, 0.0, 0.0, true},
                                           // The body would end where it begins.
                                           MarginCase{6.5, 0.0, 0.0, false}, MarginCase{6.49, 0.0, 0.0, true},
                                           MarginCase{3.0, 3.5, 0.0, false},
                                           // The first line starting at the page's edge, or left of it.
                                           MarginCase{0.0, 0.0, -1.0, true}, MarginCase{0.0, 0.0, -1.01, false},
                                           // The first line starting at or past the right text edge.
                                           MarginCase{1.0, 0.0, 5.5, false}, MarginCase{1.0, 0.0, 5.49, true},
                                           MarginCase{kNaN, 0.0, 0.0, false}, MarginCase{0.0, kNaN, 0.0, false},
                                           MarginCase{0.0, 0.0, kNaN, false}));

TEST_F(RichTextParagraphFormatting, MarginsOfOneParagraph) {
    openFour();
    // The arguments are first indent, left, right, space before and space after. All five differ,
    // so two that were swapped would show up below.
    control->changeParagraphMarigns(doc().getParagraph(1).get(), -0.25, 0.5, 0.75, 0.1, 0.2);
    const auto paragraph = doc().getParagraph(1);
    EXPECT_EQ(paragraph->getFirstIndent(), -0.25);
    EXPECT_EQ(paragraph->getLeftMargin(), 0.5);
    EXPECT_EQ(paragraph->getRightMargin(), 0.75);
    EXPECT_EQ(paragraph->getBeforeParagraphSpace(), 0.1);
    EXPECT_EQ(paragraph->getAfterParagraphSpace(), 0.2);
    EXPECT_EQ(textChanges, 1);
    EXPECT_GE(displayDraws, 1);
    // A null paragraph raises an exception instead of being ignored, unlike paragraph numbers
    // outside the document, which the run form accepts.
    EXPECT_THROW(control->changeParagraphMarigns(nullptr, 0.0, 0.5, 0.0, 0.0, 0.0), NilObjectException);
}

struct MarginRunCase {
    const char* name;
    qint64 first;
    qint64 last;
    double left;
    QList<double> after;
    int textChanges;
};

class RichTextMarginRun : public RichTextParagraphFormatting, public ::testing::WithParamInterface<MarginRunCase> {};

TEST_P(RichTextMarginRun, ChangesTheParagraphsThatExist) {
    const MarginRunCase& c = GetParam();
    openFour();
    control->changeParagraphMarigns(c.first, c.last, 0.0, c.left, 0.0, 0.0, 0.0);
    EXPECT_EQ(leftMargins(), c.after);
    EXPECT_EQ(textChanges, c.textChanges);
    // Ties the redraw to the event: either both happen or neither does.
    EXPECT_EQ(displayDraws >= 1, c.textChanges == 1);
}

// Paragraphs are numbered 0 to 3, so a run from 2 to 5 changes 2 and 3. A run from 3 to 1 contains
// nothing, and one from 7 to 9 meets no paragraph, yet both count as one change. The refused left
// margin of 6.5 is the one that leaves the body no width; it is turned down before any paragraph
// is changed.
INSTANTIATE_TEST_SUITE_P(
    Table, RichTextMarginRun,
    ::testing::Values(MarginRunCase{"Inside", 1, 2, 0.5, {0.0, 0.5, 0.5, 0.0}, 1},
                      // The run ends at the document's end; the host still hears of it.
                      MarginRunCase{"PastTheEnd", 2, 5, 0.5, {0.0, 0.0, 0.5, 0.5}, 1},
                      MarginRunCase{"FirstAboveLast", 3, 1, 0.5, {0.0, 0.0, 0.0, 0.0}, 1},
                      MarginRunCase{"FirstOutside", 7, 9, 0.5, {0.0, 0.0, 0.0, 0.0}, 1},
                      // Refused margins: nothing, not even the event or a redraw.
                      MarginRunCase{"Refused", 0, 3, 6.5, {0.0, 0.0, 0.0, 0.0}, 0}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
