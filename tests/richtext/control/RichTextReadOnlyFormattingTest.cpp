/*
 * Checks that the control's formatting, letter case, link and paragraph commands do nothing while
 * it is read-only, and that margin commands and queries still work. The parameterized test opens a
 * small document, switches it to read-only, runs one command from the table, then looks at the
 * document's XML, the binding and the fixture's counters. Those counters are shared state, so they
 * have to be cleared after opening and before the command runs.
 */
#include "FormattingControlFixture.h"

#include "richtext/model/RXDocument.h"
#include "richtext/model/RXParagraph.h"

#include <functional>

namespace {

// One row of the table. Wrapping the command gives calls with different parameters one signature,
// so a single test body can run them.
struct ReadOnlyCase {
    // Ends up in the test's name, so it has to be unique in the table and hold only letters,
    // digits or underscores.
    const char* name;
    std::function<void(RichText&)> command;
};

class RichTextReadOnlyFormatting : public FormattingControlFixture,
                                   public ::testing::WithParamInterface<ReadOnlyCase> {
protected:
    void openReadOnly() {
        // The first paragraph is one bold run, which the bold query further down relies on.
        openWith({"[ab cd|b]", "[ef]"});
        control->setReadOnly(true);
        // Cleared last, so that changes and draws caused by opening or by the switch to read-only
        // are not charged to the command.
        textChanges = 0;
        displayDraws = 0;
    }
};

// Whether a selection, a caret inside a word or a caret between words: nothing changes,
// no binding is made, the host hears nothing and nothing is drawn.
TEST_P(RichTextReadOnlyFormatting, LeavesEverythingAsItWas) {
    // Four passes, each on a freshly opened document. The caret offset counts only without a
    // selection: 1 is inside "ab", 2 is at its end, before the space.
    for (const bool selected : {true, false}) {
        for (const qint64 caret : {1, 2}) {
            SCOPED_TRACE(testing::Message() << "selected " << selected << ", caret " << caret);
            openReadOnly();
            // The selection takes in "ab cd" and the "e" of "ef", so a paragraph command would
            // have two paragraphs to change.
            if (selected)
                select(0, 0, 1, 1);
            else
                putCaret(0, caret);
            // Taken after the selection or caret is set, so that a difference can only come from
            // the command.
            const QString before = doc().getXML();
            GetParam().command(*control);
            EXPECT_EQ(doc().getXML(), before);
            EXPECT_EQ(binding(), nullptr);
            EXPECT_EQ(textChanges, 0);
            EXPECT_EQ(displayDraws, 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    EachCommand, RichTextReadOnlyFormatting,
    ::testing::Values(
        ReadOnlyCase{"Bold", [](RichText& c) { c.changeBoldStyle(); }},
        ReadOnlyCase{"Italic", [](RichText& c) { c.changeItalicStyle(); }},
        ReadOnlyCase{"Underline", [](RichText& c) { c.changeUnderlineStyle(); }},
        ReadOnlyCase{"StrikeThrough", [](RichText& c) { c.changeStrikeThrough(); }},
        ReadOnlyCase{"Subscript", [](RichText& c) { c.changeSubscript(); }},
        ReadOnlyCase{"Superscript", [](RichText& c) { c.changeSuperscript(); }},
        ReadOnlyCase{"Plain", [](RichText& c) { c.changePlainStyle(); }},
        ReadOnlyCase{"Font", [](RichText& c) { c.changeFont(QStringLiteral("Courier")); }},
        ReadOnlyCase{"Size", [](RichText& c) { c.changeSize(20); }},
        ReadOnlyCase{"CharacterStyle", [](RichText& c) { c.changeCharacterStyle(3); }},
        ReadOnlyCase{"TextColor", [](RichText& c) { c.changeTextColor(0x123456); }},
        ReadOnlyCase{"NoBackgroundColor", [](RichText& c) { c.changeBackgroundColor(); }},
        ReadOnlyCase{"BackgroundColor", [](RichText& c) { c.changeBackgroundColor(0x123456); }},
        ReadOnlyCase{"NoMark", [](RichText& c) { c.changeMark(); }},
        ReadOnlyCase{"Mark", [](RichText& c) { c.changeMark(0xFFFF00); }},
        ReadOnlyCase{"Opacity", [](RichText& c) { c.ChangeOpacity(50.0); }},
        ReadOnlyCase{"Shadow", [](RichText& c) { c.ChangeShadow(true, 0, 1.0, 1.0, 50.0, 45.0); }},
        ReadOnlyCase{"Bigger", [](RichText& c) { c.makeFontBigger(); }},
        ReadOnlyCase{"Smaller", [](RichText& c) { c.makeFontSmaller(); }},
        ReadOnlyCase{"LowerCase", [](RichText& c) { c.changeToLowerCase(); }},
        ReadOnlyCase{"TitleCase", [](RichText& c) { c.changeToTitleCase(); }},
        ReadOnlyCase{"UpperCase", [](RichText& c) { c.changeToUpperCase(); }},
        ReadOnlyCase{"HyperLink", [](RichText& c) { c.changeHyperLink(QStringLiteral("https://example.org"), true); }},
        ReadOnlyCase{"HyperLinkColor", [](RichText& c) { c.changeHyperLinkColor(1, 2, 3, 4, true, true, true, true); }},
        ReadOnlyCase{"RemoveHyperLink", [](RichText& c) { c.removeHyperLink(); }},
        ReadOnlyCase{"LeftAlignment", [](RichText& c) { c.changeLeftAlignment(); }},
        ReadOnlyCase{"CenterAlignment", [](RichText& c) { c.changeCenterAlignment(); }},
        ReadOnlyCase{"RightAlignment", [](RichText& c) { c.changeRightAlignment(); }},
        ReadOnlyCase{"LineSpacing", [](RichText& c) { c.changeLineSpacing(2.0); }},
        ReadOnlyCase{"ParagraphStyle", [](RichText& c) { c.setParagraphStyle(5); }},
        ReadOnlyCase{"NoParagraphBackground", [](RichText& c) { c.changeParagraphBackgroundColor(); }},
        ReadOnlyCase{"ParagraphBackground", [](RichText& c) { c.changeParagraphBackgroundColor(0x00FF00); }}),
    [](const auto& param) { return std::string(param.param.name); });

// A host lays out its own text with the margin commands, read-only or not.
TEST_F(RichTextReadOnlyFormatting, MarginCommandsStillApply) {
    openReadOnly();
    control->changeParagraphMarigns(doc().getParagraph(0).get(), 0.0, 0.5, 0.0, 0.0, 0.0);
    control->changeParagraphMarigns(1, 1, 0.0, 0.25, 0.0, 0.0, 0.0);
    EXPECT_EQ(doc().getParagraph(0)->getLeftMargin(), 0.5);
    EXPECT_EQ(doc().getParagraph(1)->getLeftMargin(), 0.25);
    // One change for each margin command: the first is given its paragraph as an object, the
    // second by number.
    EXPECT_EQ(textChanges, 2);
    // The queries answer on a read-only control as on any other.
    select(0, 3, 0, 5);
    // Offsets 3 to 5 are "cd", inside the bold run.
    EXPECT_TRUE(control->selectionBold(false));
    EXPECT_TRUE(control->isValidParagraphMargins(0.0, 0.0, 0.0));
}

} // namespace
