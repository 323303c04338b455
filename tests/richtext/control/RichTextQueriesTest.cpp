/*
 * Checks what the control answers about the formatting of a selection or of the caret's place, and
 * how it makes, keeps and drops the style binding, a character style held apart from the runs.
 * Paragraphs are written in a bracket notation, one bracket for each run, tab or picture, with a
 * run's format after the bar. A table of cases covers selections; separate tests cover an empty
 * selection, the life of the binding and the control before it opens. The last table covers
 * findInsertionReferences, which may add an empty run to the paragraph.
 */
#include "FormattingControlFixture.h"

#include "core/RuntimeException.h"

#include "richtext/model/RXDocument.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXPicture.h"

#include <functional>

namespace {

class RichTextQueries : public FormattingControlFixture {
protected:
    // The paragraph's items replaced and the caret put among them with no composition in
    // between, which would give the tab runs at both sides.
    void withoutLayout(qint64 paragraphIndex, const char* notation, qint64 caret) {
        const auto paragraph = doc().getParagraph(paragraphIndex);
        // The old items go first, then the new ones are added without a layout pass. Positions are
        // brought up to date before the caret is placed, because the caret is given as an offset
        // into the new items.
        paragraph->clearItems(-1);
        for (const auto& item : ParagraphNotation::read(*control, QString::fromUtf8(notation)))
            paragraph->addObjectFast(item);
        paragraph->updatePositions(false);
        putCaret(paragraphIndex, caret);
    }
};

// One row of the selection table. prepare may be null; check is called for every row and holds the
// expectations.
struct QueryCase {
    const char* name;
    QStringList paragraphs;
    // The selection: start paragraph and offset, end paragraph and offset.
    qint64 sp, so, ep, eo;
    // Any formatting the notation cannot write, made through the document.
    std::function<void(RXDocument&)> prepare;
    std::function<void(RichText&)> check;
};

class RichTextSelectionQuery : public RichTextQueries, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(RichTextSelectionQuery, AnswersForTheWholeSelection) {
    const QueryCase& c = GetParam();
    openWith(c.paragraphs);
    // Runs before the selection is made; the preparing functions name their own ranges and do not
    // depend on it.
    if (c.prepare)
        c.prepare(doc());
    select(c.sp, c.so, c.ep, c.eo);
    c.check(*control);
    // The queries change nothing and tell the host nothing.
    EXPECT_EQ(textChanges, 0);
    EXPECT_EQ(binding(), nullptr);
}

// Gives the alignments to the paragraphs from the first on, one each, so the document needs at
// least as many paragraphs as the list has values.
void alignParagraphs(RXDocument& document, std::initializer_list<qint64> alignments) {
    qint64 i = 0;
    for (const qint64 alignment : alignments)
        document.getParagraph(i++)->setAlignment(alignment);
}

// Runs a change over a range of the first paragraph. The two offsets are locals, so the change may
// use the pointers only during the call. Passing a function lets the document's methods take the
// range in whatever place their parameter lists have it.
void changeRange(RXDocument& document, qint64 from, qint64 to,
                 const std::function<void(const RXInsertionOffset*, const RXInsertionOffset*)>& change) {
    const RXInsertionOffset start(&document, 0, from, false);
    const RXInsertionOffset end(&document, 0, to, false);
    change(&start, &end);
}

const QueryCase kQueryCases[] = {
    {"MixedBold", {"[ab|b][cd]"}, 0, 0, 0, 4, nullptr,
     [](RichText& c) {
         // The argument picks the rule: with false every selected run must be bold, with true one
         // is enough. Here ab is bold and cd is not, so the answers differ.
         EXPECT_FALSE(c.selectionBold(false));
         EXPECT_TRUE(c.selectionBold(true));
     }},
    {"AllItalicUnderlined", {"[ab|iu][cd|iu]"}, 0, 0, 0, 4, nullptr,
     [](RichText& c) {
         EXPECT_TRUE(c.selectionItalic(false));
         EXPECT_TRUE(c.selectionUnderline(false));
         EXPECT_FALSE(c.selectionStrikethrough(true));
         EXPECT_FALSE(c.selectionSubscript(true));
         EXPECT_FALSE(c.selectionSuperscript(true));
     }},
    {"ScriptLevelsAndMark", {"[ab|_m][cd|^]"}, 0, 0, 0, 4, nullptr,
     [](RichText& c) {
         // Subscript and mark sit on the first run and superscript on the second. None covers
         // both, so each holds only under the rule that one run is enough.
         EXPECT_TRUE(c.selectionSubscript(true));
         EXPECT_FALSE(c.selectionSubscript(false));
         EXPECT_TRUE(c.selectionSuperscript(true));
         EXPECT_TRUE(c.selectionMarked(true));
         EXPECT_FALSE(c.selectionMarked(false));
     }},
    // Only a picture: no run is looked at.
    {"OnlyAPicture", {"[ab][PIC][cd]"}, 0, 2, 0, 3, nullptr,
     [](RichText& c) {
         // With no run to look at, "every run is bold" holds and "some run is bold" does not.
         EXPECT_TRUE(c.selectionBold(false));
         EXPECT_FALSE(c.selectionBold(true));
         EXPECT_EQ(c.selectionFontName(), QString());
         // Starts as the opposite of what is expected, so the query has to write it.
         bool uniform = false;
         EXPECT_EQ(c.selectionFontColor(uniform), 0u);
         EXPECT_TRUE(uniform);
     }},
    // 0 is what a mixed selection answers; -1, the argument the control hands over, is
    // what no paragraph or run carries.
    {"MixedAlignments", {"[a]", "[b]"}, 0, 0, 1, 1, [](RXDocument& d) { alignParagraphs(d, {1, 2}); },
     [](RichText& c) { EXPECT_EQ(c.selectionAlignment(), 0); }},
    {"SharedAlignment", {"[a]", "[b]"}, 0, 0, 1, 1, [](RXDocument& d) { alignParagraphs(d, {3, 3}); },
     [](RichText& c) { EXPECT_EQ(c.selectionAlignment(), 3); }},
    {"SharedLineSpacing", {"[a]", "[b]"}, 0, 0, 1, 1,
     [](RXDocument& d) {
         d.getParagraph(0)->setLineSpacing(1.5);
         d.getParagraph(1)->setLineSpacing(1.5);
     },
     [](RichText& c) { EXPECT_EQ(c.selectionLineSpacing(), 1.5); }},
    {"FontNamesOfOtherLetterCase", {"[ab][cd]"}, 0, 0, 0, 4,
     [](RXDocument& d) {
         // The two names differ only in letter case. They count as one font, and the answer keeps
         // the spelling of the first run.
         changeRange(d, 0, 2, [&](auto s, auto e) { d.changeFont(QStringLiteral("Liberation Sans"), s, e); });
         changeRange(d, 2, 4, [&](auto s, auto e) { d.changeFont(QStringLiteral("liberation sans"), s, e); });
     },
     [](RichText& c) { EXPECT_EQ(c.selectionFontName(), QStringLiteral("Liberation Sans")); }},
    {"MixedSizes", {"[ab][cd]"}, 0, 0, 0, 4,
     [](RXDocument& d) { changeRange(d, 0, 2, [&](auto s, auto e) { d.changeSize(14, s, e); }); },
     [](RichText& c) { EXPECT_EQ(c.selectionFontSize(), 0); }},
    {"SharedSize", {"[ab][cd]"}, 0, 0, 0, 4,
     [](RXDocument& d) { changeRange(d, 0, 4, [&](auto s, auto e) { d.changeSize(14, s, e); }); },
     [](RichText& c) { EXPECT_EQ(c.selectionFontSize(), 14); }},
    // A percentage kept as given is answered as its whole number.
    {"OpacityWholeNumber", {"[ab]"}, 0, 0, 0, 2,
     [](RXDocument& d) { changeRange(d, 0, 2, [&](auto s, auto e) { d.changeOpacity(49.7, s, e); }); },
     [](RichText& c) { EXPECT_EQ(c.SelectionOpacity(), 49.0); }},
    {"MixedColours", {"[ab][cd]"}, 0, 0, 0, 4,
     [](RXDocument& d) {
         // Only the first run is coloured; the second keeps its defaults, which makes the
         // selection mixed in both colours.
         changeRange(d, 0, 2, [&](auto s, auto e) { d.changeTextColor(s, e, 0x112233); });
         changeRange(d, 0, 2, [&](auto s, auto e) { d.changeBackgroundColor(s, e, 0x445566); });
     },
     [](RichText& c) {
         bool uniform = true;
         // A mixed selection still answers a colour, that of the first run, and reports the
         // mixture through the flag. The flag is set to true again before each query, so that a
         // false left from the one before cannot pass.
         EXPECT_EQ(c.selectionFontColor(uniform), 0x112233u);
         EXPECT_FALSE(uniform);
         uniform = true;
         EXPECT_EQ(c.selectionBackgroundColor(uniform), 0x445566u);
         EXPECT_FALSE(uniform);
         uniform = true;
         EXPECT_TRUE(c.selectionHasBackgroundColor(uniform));
         EXPECT_FALSE(uniform);
     }},
    {"HyperLinkAndItsColours", {"[ab][cd]"}, 0, 0, 0, 4,
     [](RXDocument& d) {
         changeRange(d, 2, 4, [&](auto s, auto e) {
             // Only the second run becomes a link, which separates the two queries below: one
             // answers from the first run, the other finds the colours further on.
             d.ChangeHyperLink(s, e, QStringLiteral("https://example.org"), true);
             d.ChangeHyperLinkColor(s, e, 1, 2, 3, 4, true, false, true, false);
         });
     },
     [](RichText& c) {
         bool inNewWindow = false;
         // The first run answers the link; it has none.
         EXPECT_EQ(c.selectionHyperLink(inNewWindow), QString());
         quint32 n = 0, r = 0, v = 0, dis = 0;
         // Each flag starts as the reverse of its expected value, so one that is not written fails
         // the comparison.
         bool un = false, ur = true, uv = false, ud = true;
         EXPECT_TRUE(c.selectionHyperLinkColor(n, r, v, dis, un, ur, uv, ud));
         EXPECT_EQ((std::vector<quint32>{n, r, v, dis}), (std::vector<quint32>{1, 2, 3, 4}));
         EXPECT_EQ((std::vector<bool>{un, ur, uv, ud}), (std::vector<bool>{true, false, true, false}));
     }},
    {"Shadow", {"[ab][cd]"}, 0, 0, 0, 4,
     [](RXDocument& d) {
         changeRange(d, 2, 4, [&](auto s, auto e) { d.ChangeShadow(true, 0x00FF00, 2.0, 3.0, 40.0, 45.0, s, e); });
     },
     [](RichText& c) {
         quint32 colour = 0;
         double blur = 0, offset = 0, angle = 0, opacity = 0;
         // Only the second run has a shadow: enough when the last argument is true, too little
         // when it is false.
         EXPECT_TRUE(c.SelectionShadow(colour, blur, offset, angle, opacity, true));
         EXPECT_FALSE(c.SelectionShadow(colour, blur, offset, angle, opacity, false));
     }},
};

// The row names become test names, so they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Table, RichTextSelectionQuery, ::testing::ValuesIn(kQueryCases),
                         [](const auto& param) { return std::string(param.param.name); });

// With nothing selected the six switches answer for the binding while there is one, and
// otherwise for the run at the caret.
TEST_F(RichTextQueries, NothingSelectedAnswersForTheBindingElseTheRunAtTheCaret) {
    openWith({"[ab|b][cd]"});
    putCaret(0, 1);
    // Offset 1 is inside the bold run, and there is no binding yet.
    EXPECT_TRUE(control->selectionBold(false));
    EXPECT_FALSE(control->selectionItalic(false));

    // The binding is made from the plain second run while the caret stays in the bold one. Bold
    // turning false therefore shows that the binding now answers.
    control->setStyleBinding(run(0, 1).get());
    ASSERT_NE(binding(), nullptr);
    EXPECT_FALSE(control->selectionBold(false));
    binding()->setItalic(true);
    EXPECT_TRUE(control->selectionItalic(false));
    // The mark is the run's, whatever the binding holds.
    binding()->setMarkColor(0xFFFF00);
    EXPECT_FALSE(control->selectionMarked(false));
}

TEST_F(RichTextQueries, NothingSelectedInAParagraphWithoutRunsAnswersTheEmptyValues) {
    openWith({"[ab]"});
    // A paragraph with a tab and nothing else, the caret behind it, so there is no run to answer.
    withoutLayout(0, "[TAB]", 1);
    bool uniform = true;
    // Without a run the background answers white and the flag says not uniform, although nothing
    // is mixed.
    EXPECT_EQ(control->selectionBackgroundColor(uniform), 0xFFFFFFu);
    EXPECT_FALSE(uniform);
    doc().getParagraph(0)->setLineSpacing(2.0);
    // Line spacing belongs to the paragraph, so it is answered even without a run.
    EXPECT_EQ(control->selectionLineSpacing(), 2.0);
    EXPECT_EQ(control->selectionFontName(), QString());
    EXPECT_FALSE(control->selectionBold(false));
}

TEST_F(RichTextQueries, BindingIsAStyleOfItsOwnMadeOnlyFromStyleRuns) {
    openWith({"[ab|b][TAB][PIC][cd|i]"});
    control->setStyleBinding(run(0, 0).get());
    // Kept to tell later whether the binding is still the same object. It is not used once another
    // run has replaced the binding, as it may be gone by then.
    RXCharacterStyle* made = binding();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->getBold());
    EXPECT_TRUE(made->isBoldDefined());
    // Changing the binding leaves the run alone.
    made->setBold(false);
    EXPECT_TRUE(run(0, 0)->bold);

    // A tab or a picture is no format: the binding stays.
    control->setStyleBinding(doc().getParagraph(0)->getItem(1).get());
    control->setStyleBinding(doc().getParagraph(0)->getItem(2).get());
    EXPECT_EQ(binding(), made);
    // Item numbers count tabs and pictures too, so the italic run is item 3.
    control->setStyleBinding(run(0, 3).get());
    ASSERT_NE(binding(), nullptr);
    EXPECT_TRUE(binding()->getItalic());
    control->setStyleBinding(nullptr);
    EXPECT_EQ(binding(), nullptr);
}

// The binding takes the format of the last selected character when that is text.
TEST_F(RichTextQueries, SelectStyleBindingTakesTheLastSelectedCharacter) {
    openWith({"[ab|b][cd|i][PIC]"});
    // Nothing is selected, so no binding is made.
    control->setSelectStyleBinding();
    EXPECT_EQ(binding(), nullptr);

    // Covers a, b and c. The last one, c, is in the italic run, so the bold run at the start has
    // no say.
    select(0, 0, 0, 3);
    control->setSelectStyleBinding();
    ASSERT_NE(binding(), nullptr);
    EXPECT_TRUE(binding()->getItalic());
    EXPECT_FALSE(binding()->getBold());

    RXCharacterStyle* italic = binding();
    // Now the last selected character is the picture, which carries no text format, so the binding
    // made before stays.
    select(0, 1, 0, 5);
    control->setSelectStyleBinding();
    EXPECT_EQ(binding(), italic);
}

// Before the control opens it has no document to ask.
TEST_F(RichTextQueries, WithoutADocumentTheQueriesAndTheBindingThrow) {
    EXPECT_THROW(control->selectionBold(false), NilObjectException);
    EXPECT_THROW(control->selectionFontName(), NilObjectException);
    EXPECT_THROW(control->setSelectStyleBinding(), NilObjectException);
    EXPECT_THROW(control->changeBoldStyle(), NilObjectException);
    EXPECT_THROW(control->changeCenterAlignment(), NilObjectException);
}

TEST_F(RichTextQueries, BindingIsClearedWhenTheControlCloses) {
    openWith({"[ab|b]"});
    control->setStyleBinding(run(0, 0).get());
    ASSERT_NE(binding(), nullptr);
    // Calling the close event directly leaves the control object alive, so it can still be asked
    // for its binding.
    control->Event_Close();
    EXPECT_EQ(control->getCurrentStyleBinding(), nullptr);
}

// A paragraph in notation, the caret's offset in it, and the paragraph expected after the call.
struct ReferencesCase {
    const char* name;
    const char* paragraph;
    qint64 caret;
    const char* after;
};

class RichTextInsertionReferences : public RichTextQueries,
                                    public ::testing::WithParamInterface<ReferencesCase> {};

// The run at the caret, else an empty run put there, and the binding made from it.
TEST_P(RichTextInsertionReferences, GiveTheRunAtTheCaretAndTheBindingMadeFromIt) {
    const ReferencesCase& c = GetParam();
    // Only serves to open a document with one paragraph; its text is replaced in the next step.
    openWith({"[xy]"});
    withoutLayout(0, c.paragraph, c.caret);
    std::shared_ptr<RXCharacterStyle> style;
    std::shared_ptr<RXStyleRun> found;
    control->findInsertionReferences(style, found);
    ASSERT_NE(found, nullptr);
    ASSERT_NE(style, nullptr);
    // The style handed back is the control's own binding, not a copy, so changing one changes the
    // other.
    EXPECT_EQ(style.get(), binding());
    // Shows on which side of the tab the empty run was put, or that none was added. Adding it does
    // not count as a text change.
    EXPECT_EQ(ParagraphNotation::print(*doc().getParagraph(0)).toStdString(), c.after);
    EXPECT_EQ(textChanges, 0);

    // A binding there already is kept.
    std::shared_ptr<RXCharacterStyle> again;
    // The run exists by now, and the binding of the first call must come back as the same object.
    control->findInsertionReferences(again, found);
    EXPECT_EQ(again, style);
}

// A tab is one character long, so offset 1 is behind it and gives [TAB][], while offset 0 is
// before it and gives [][TAB]. Inside ab there is a run already, and the paragraph stays as it
// was.
INSTANTIATE_TEST_SUITE_P(Table, RichTextInsertionReferences,
                         ::testing::Values(ReferencesCase{"InARun", "[ab|b]", 1, "[ab|b]"},
                                           ReferencesCase{"AfterATab", "[TAB]", 1, "[TAB][]"},
                                           ReferencesCase{"BeforeATab", "[TAB]", 0, "[][TAB]"}),
                         [](const auto& param) { return std::string(param.param.name); });

} // namespace
