/*
 * Runs the control's character commands and checks three results: the document printed in a short
 * run notation, the number of text changes told to the host, and the binding, which holds the
 * format at the caret when a command finds no text to change. Each test opens a document, sets a
 * selection or caret, runs commands and reads the state back through the control, the document or
 * the binding. The table covers commands whose result can be judged in one go. The tests after it
 * cover sequences, where a step depends on what the one before left behind: toggles, size limits,
 * XML encoding and links.
 */
#include "FormattingControlFixture.h"

#include "richtext/model/RXDocument.h"
#include "richtext/model/RXParagraph.h"

#include <functional>

namespace {

class RichTextCharacterFormatting : public FormattingControlFixture {
protected:
    // A range of the first paragraph is selected; an empty one puts the caret there.
    void target(qint64 from, qint64 to) {
        // Offsets lie between characters: in "ab", 0 is the start, 1 is inside the word and 2 is
        // the paragraph's end. Whether a caret has a word to work on depends on this, so 1, 1 and
        // 2, 2 test different things.
        if (from == to)
            putCaret(0, from);
        else
            select(0, from, 0, to);
    }
};

// None demands that there is no binding at all. Bold and NotBold demand one with bold defined and
// differ only in its value. Made demands just that one exists, for commands whose value the
// binding does not show.
enum class Binding { None, Bold, NotBold, Made };

struct CharacterCase {
    const char* name;
    const char* before;
    qint64 from, to;
    // May run several commands in a row on the same target; textChanges then counts the notices of
    // all of them together.
    std::function<void(RichText&)> command;
    const char* after;
    // An exact count, and 1 does not mean that the text differs: a command that only touches the
    // binding, or finds no word, can still tell the host once.
    int textChanges;
    Binding binding;
};

class RichTextCharacterCommand : public RichTextCharacterFormatting,
                                 public ::testing::WithParamInterface<CharacterCase> {};

TEST_P(RichTextCharacterCommand, ChangesItsTargetTellsTheHostAndRedraws) {
    const CharacterCase& c = GetParam();
    openWith({c.before});
    target(c.from, c.to);
    c.command(*control);
    EXPECT_EQ(printed(), c.after);
    EXPECT_EQ(textChanges, c.textChanges);
    // A lower bound, since a row may run up to three commands. It also holds for rows whose text
    // stays the same and whose host hears nothing.
    EXPECT_GE(displayDraws, 1);
    switch (c.binding) {
    case Binding::None:
        EXPECT_EQ(binding(), nullptr);
        break;
    case Binding::Bold:
    case Binding::NotBold:
        // Fatal, because the next lines use the pointer.
        ASSERT_NE(binding(), nullptr);
        // Checked apart from the value, so that NotBold means bold set to off and not merely left
        // undefined.
        EXPECT_TRUE(binding()->isBoldDefined());
        EXPECT_EQ(binding()->getBold(), c.binding == Binding::Bold);
        break;
    case Binding::Made:
        EXPECT_NE(binding(), nullptr);
        break;
    }
}

// In before and after, a bracket is one run: its text, then after the bar its attributes, such as
// b, i, u, s for the four toggles, ^ and _ for the script levels, m for a mark and k for a link.
// Runs that a command leaves with equal format come out as one, so "[ab|b][cd]" made bold
// throughout prints "[abcd|b]" and not two brackets.
const CharacterCase kCharacterCases[] = {
    // Partly bold becomes bold throughout, all bold loses it.
    {"BoldOverPartlyBoldSelection", "[ab|b][cd]", 0, 4, [](RichText& c) { c.changeBoldStyle(); }, "[abcd|b]", 1,
     Binding::None},
    {"BoldOverAllBoldSelection", "[abcd|b]", 0, 4, [](RichText& c) { c.changeBoldStyle(); }, "[abcd]", 1,
     Binding::None},
    {"BoldOfTheWordAtTheCaret", "[hello world]", 2, 2, [](RichText& c) { c.changeBoldStyle(); },
     "[hello|b][ world]", 1, Binding::None},
    // Not inside a word: only the binding changes, the host still hears of it.
    {"BoldAtTheParagraphsEnd", "[ab]", 2, 2, [](RichText& c) { c.changeBoldStyle(); }, "[ab]", 1, Binding::Bold},
    {"BoldAtTheParagraphsStart", "[ab]", 0, 0, [](RichText& c) { c.changeBoldStyle(); }, "[ab]", 1,
     Binding::Bold},
    {"BoldNextToADivider", "[ab cd]", 2, 2, [](RichText& c) { c.changeBoldStyle(); }, "[ab cd]", 1,
     Binding::Bold},
    {"BoldFlipsTheBindingsOwnValue", "[ab|b]", 2, 2, [](RichText& c) { c.changeBoldStyle(); }, "[ab|b]", 1,
     Binding::NotBold},
    {"ItalicUnderlineStrikeThrough", "[ab][cd]", 0, 4,
     [](RichText& c) {
         // The selection has to survive each call, or the next one would miss its target. Three
         // calls give three notices, and both runs end up alike and join.
         c.changeItalicStyle();
         c.changeUnderlineStyle();
         c.changeStrikeThrough();
     },
     "[abcd|ius]", 3, Binding::None},
    {"SubscriptOverSuperscript", "[ab|^]", 0, 2, [](RichText& c) { c.changeSubscript(); }, "[ab|_]", 1,
     Binding::None},
    {"SubscriptOverSubscript", "[ab|_]", 0, 2, [](RichText& c) { c.changeSubscript(); }, "[ab]", 1, Binding::None},
    {"SuperscriptOverPartlySuperscript", "[ab|^][cd]", 0, 4, [](RichText& c) { c.changeSuperscript(); },
     "[abcd|^]", 1, Binding::None},
    {"Plain", "[ab|biu^]", 0, 2, [](RichText& c) { c.changePlainStyle(); }, "[ab]", 1, Binding::None},
    {"MarkAndUnmark", "[abcd]", 1, 3,
     [](RichText& c) {
         // Marking 1 to 3 splits the run into a, bc and d; the call without a colour takes the
         // mark off and the three join again, which is why the row ends with one run but two
         // notices.
         c.changeMark(0xFFFF00);
         c.changeMark();
     },
     "[abcd]", 2, Binding::None},
    {"Mark", "[abcd]", 1, 3, [](RichText& c) { c.changeMark(0xFFFF00); }, "[a][bc|m][d]", 1, Binding::None},
    {"UpperCaseOfTheWordAtTheCaret", "[ab cd]", 1, 1, [](RichText& c) { c.changeToUpperCase(); }, "[AB cd]", 1,
     Binding::None},
    // Letter case has no binding: between words nothing changes and none is made.
    {"UpperCaseBetweenWords", "[ab cd]", 2, 2, [](RichText& c) { c.changeToUpperCase(); }, "[ab cd]", 1,
     Binding::None},
    {"LowerCaseOfASelection", "[AB CD]", 0, 4, [](RichText& c) { c.changeToLowerCase(); }, "[ab cD]", 1,
     Binding::None},
    {"TitleCaseOfASelection", "[ab cd]", 0, 5, [](RichText& c) { c.changeToTitleCase(); }, "[Ab Cd]", 1,
     Binding::None},
    // Opacity and shadow are no attributes of a style: the binding is made and left as it is.
    {"OpacityBetweenWords", "[ab cd]", 2, 2, [](RichText& c) { c.ChangeOpacity(50.0); }, "[ab cd]", 1,
     Binding::Made},
    {"ShadowBetweenWords", "[ab cd]", 2, 2,
     [](RichText& c) { c.ChangeShadow(true, 0x00FF00, 2.0, 3.0, 40.0, 45.0); }, "[ab cd]", 1, Binding::Made},
    {"SizeStepsTellTheHostNothing", "[ab]", 0, 2,
     [](RichText& c) {
         c.makeFontBigger();
         c.makeFontSmaller();
     },
     "[ab]", 0, Binding::None},
    // Links are data: the host hears of no change, and no binding is made.
    {"LinkOfASelection", "[abcd]", 0, 2,
     [](RichText& c) { c.changeHyperLink(QStringLiteral("https://example.org"), false); }, "[ab|k][cd]", 0,
     Binding::None},
    {"LinkWithoutSelectionOffAnyLink", "[ab cd]", 1, 1,
     [](RichText& c) { c.changeHyperLink(QStringLiteral("https://example.org"), false); }, "[ab cd]", 0,
     Binding::None},
    {"LinkRemovedAroundTheCaret", "[ab|k][cd]", 1, 1, [](RichText& c) { c.removeHyperLink(); }, "[abcd]", 0,
     Binding::None},
    // The selection plays no part in removing a link: the caret, at the start, is off it.
    {"LinkRemovalIgnoresTheSelection", "[cd][ab|k]", 2, 4, [](RichText& c) { c.removeHyperLink(); },
     "[cd][ab|k]", 0, Binding::None},
};

// GoogleTest builds the test's name from this string, so a new row needs a unique name made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Table, RichTextCharacterCommand, ::testing::ValuesIn(kCharacterCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(RichTextCharacterFormatting, ValueCommandsReachTheSelection) {
    openWith({"[ab][cd]"});
    select(0, 0, 0, 4);
    control->changeFont(QStringLiteral("Courier"));
    control->changeSize(20);
    control->changeTextColor(0x123456);
    control->changeBackgroundColor(0x654321);
    EXPECT_EQ(control->selectionFontName(), QStringLiteral("Courier"));
    EXPECT_EQ(control->selectionFontSize(), 20);
    // Filled by the queries: true when the whole selection shares the value returned.
    bool uniform = false;
    EXPECT_EQ(control->selectionFontColor(uniform), 0x123456u);
    EXPECT_TRUE(uniform);
    EXPECT_EQ(control->selectionBackgroundColor(uniform), 0x654321u);
    // Without an argument the command takes the colour away instead of setting one.
    control->changeBackgroundColor();
    EXPECT_FALSE(control->selectionHasBackgroundColor(uniform));
    control->makeFontBigger();
    EXPECT_EQ(control->selectionFontSize(), 21);
    control->ChangeOpacity(30.0);
    EXPECT_EQ(control->SelectionOpacity(), 30.0);
    // Font, size, text colour, background set, background removed and opacity make six;
    // makeFontBigger adds none.
    EXPECT_EQ(textChanges, 6);
    EXPECT_EQ(binding(), nullptr);
    // The selection stays as it was.
    EXPECT_TRUE(doc().isSelected());
}

TEST_F(RichTextCharacterFormatting, ValueCommandsWithoutATargetSetTheBinding) {
    openWith({"[ab]"});
    // The paragraph's end is not inside a word, so none of the commands below has text to change.
    putCaret(0, 2);
    control->changeFont(QStringLiteral("Courier"));
    control->changeSize(20);
    control->changeTextColor(0x123456);
    control->changeBackgroundColor(0x654321);
    control->changeMark(0xFFFF00);
    ASSERT_NE(binding(), nullptr);
    EXPECT_EQ(binding()->getFontName(), QStringLiteral("Courier"));
    EXPECT_EQ(binding()->getFontSize(), 20);
    EXPECT_EQ(binding()->getTextColor(), 0x123456u);
    EXPECT_EQ(binding()->getBackgroundColor(), 0x654321u);
    // The return value says whether the mark is defined, the argument whether it is on; a mark
    // could be defined as off, so both are checked.
    bool markOn = false;
    EXPECT_TRUE(binding()->isMarkDefined(markOn));
    EXPECT_TRUE(markOn);
    control->changeBackgroundColor();
    EXPECT_FALSE(binding()->isBackgroundColorDefined());
    // Steps from the binding's 20, not from the run's 10, hence 21 below.
    control->makeFontBigger();
    EXPECT_EQ(binding()->getFontSize(), 21);
    control->changeCharacterStyle(7);
    EXPECT_EQ(binding()->getId(), 7);
    // The text kept its format.
    EXPECT_EQ(run(0, 0)->getFontSize(), 10);
    EXPECT_EQ(printed(), "[ab]");
}

// A second subscript on the binding gives normal text, a superscript after it superscript.
TEST_F(RichTextCharacterFormatting, ScriptLevelOfTheBindingFlips) {
    openWith({"[ab]"});
    putCaret(0, 2);
    // Normal text is level 0, subscript -1, superscript 1. Asking for the other script goes
    // straight to it, asking for the one already set goes back to 0, so the calls here give -1, 1,
    // 0.
    control->changeSubscript();
    ASSERT_NE(binding(), nullptr);
    EXPECT_EQ(binding()->getScriptLevel(), -1);
    EXPECT_TRUE(control->selectionSubscript(false));
    control->changeSuperscript();
    EXPECT_EQ(binding()->getScriptLevel(), 1);
    control->changeSuperscript();
    EXPECT_EQ(binding()->getScriptLevel(), 0);
    EXPECT_FALSE(control->selectionSuperscript(false));
}

// The toggle is worked out from the run at the caret before the binding exists; the
// binding then answers for the caret, whatever the run says.
TEST_F(RichTextCharacterFormatting, BindingAnswersForTheCaretOnceMade) {
    openWith({"[ab|b]"});
    putCaret(0, 2);
    EXPECT_TRUE(control->selectionBold(false));
    // No binding exists yet, so bold is read from the run, found on, and the new binding gets it
    // off; the run itself stays bold.
    control->changeBoldStyle();
    EXPECT_FALSE(control->selectionBold(false));
    EXPECT_TRUE(run(0, 0)->bold);
    // Now the binding's off is flipped to on. Had the run been asked again, the result would have
    // been off a second time.
    control->changeBoldStyle();
    EXPECT_TRUE(control->selectionBold(false));
}

TEST_F(RichTextCharacterFormatting, SizeStepsStopAtTheirLimits) {
    openWith({"[ab][cd]"});
    const RXInsertionOffset start(&doc(), 0, 0, false);
    const RXInsertionOffset middle(&doc(), 0, 2, false);
    const RXInsertionOffset end(&doc(), 0, 4, false);
    // The sizes are set on the document directly, "ab" at the upper limit and "cd" at the lower,
    // so that one step of the command meets the limit at once.
    doc().changeSize(1000, &start, &middle);
    doc().changeSize(1, &middle, &end);
    select(0, 0, 0, 2);
    control->makeFontBigger();
    EXPECT_EQ(control->selectionFontSize(), 1000);
    select(0, 2, 0, 4);
    control->makeFontSmaller();
    EXPECT_EQ(control->selectionFontSize(), 1);
}

// Each change of text is written out as XML before and after it, so a host that stores its
// own data is asked twice as often as for one copy of the range; changing the binding
// writes nothing.
TEST_F(RichTextCharacterFormatting, ChangesOfTextAreWrittenOutBeforeAndAfter) {
    openWith({"[ab][cd]"});
    int encodes = 0;
    control->events.XmlEncodeTag = [&](RXBase&) {
        ++encodes;
        return QString();
    };
    const RXInsertionOffset start(&doc(), 0, 0, false);
    const RXInsertionOffset end(&doc(), 0, 4, false);
    // Writes the range once to learn how often the host is asked, so the test needs no fixed
    // number that would change with the XML's layout.
    doc().getXML(&start, &end);
    const int once = encodes;
    // With 0 the comparison with twice the count would hold even if the handler were not called at
    // all.
    ASSERT_GT(once, 0);

    select(0, 0, 0, 4);
    encodes = 0;
    control->changeItalicStyle();
    EXPECT_EQ(encodes, 2 * once);

    // At the paragraph's end italic goes to the binding only, so no XML is expected.
    putCaret(0, 4);
    encodes = 0;
    control->changeItalicStyle();
    EXPECT_EQ(encodes, 0);
}

TEST_F(RichTextCharacterFormatting, LinkColoursIgnoreTheSelectionAndStillRedraw) {
    openWith({"[cd][ab|k]"});
    select(0, 2, 0, 4);
    control->changeHyperLinkColor(1, 2, 3, 4, true, true, true, true);
    quint32 n = 0, r = 0, v = 0, d = 0;
    bool un = false, ur = false, uv = false, ud = false;
    // The query does look at the selection, which covers the link, so it finds the link's colours;
    // that the first is not 1 shows the command passed the link by.
    ASSERT_TRUE(control->selectionHyperLinkColor(n, r, v, d, un, ur, uv, ud));
    EXPECT_NE(n, 1u);
    EXPECT_GE(displayDraws, 1);
    EXPECT_EQ(textChanges, 0);
}

TEST_F(RichTextCharacterFormatting, LinkColoursAndRemovalReachTheWholeLinkAroundTheCaret) {
    openWith({"[ab][cd][ef]"});
    // Starts and ends inside runs, so the link spans parts of all three: b, cd and e.
    select(0, 1, 0, 5);
    control->changeHyperLink(QStringLiteral("https://example.org"), true);
    putCaret(0, 3);
    control->changeHyperLinkColor(1, 2, 3, 4, true, false, true, false);
    // The colours were set from a caret at 3; reading them over 1 to 5 shows that they reached
    // both ends of the link.
    select(0, 1, 0, 5);
    quint32 n = 0, r = 0, v = 0, d = 0;
    bool un = false, ur = false, uv = false, ud = false;
    ASSERT_TRUE(control->selectionHyperLinkColor(n, r, v, d, un, ur, uv, ud));
    EXPECT_EQ((std::vector<quint32>{n, r, v, d}), (std::vector<quint32>{1, 2, 3, 4}));
    bool inNewWindow = false;
    EXPECT_EQ(control->selectionHyperLink(inNewWindow), QStringLiteral("https://example.org"));
    EXPECT_TRUE(inNewWindow);

    // The link's colours keep it apart from its neighbours.
    EXPECT_EQ(printed(), "[a][bcde|k][f]");
    // Another place inside the same link, again without a selection.
    putCaret(0, 2);
    control->removeHyperLink();
    EXPECT_EQ(printed(), "[a][bcde][f]");
    EXPECT_EQ(textChanges, 0);
}

} // namespace
