/*
 * Checks that misspelled words are marked on the first paragraph's style runs and drawn in the
 * display picture. Marks come about in three ways: a full check at once, the same check driven by
 * a timer, and a live check of the words around a position the caret leaves. The answers come from
 * a SpellingHost with a dictionary or from a SpellCheckWord handler set by the test. A mark splits
 * the text into several runs, so the tests read the marks character by character and expect
 * clearing to join the runs again.
 */
#include "ControlFixture.h"

#include "richtext/model/RXInsertionOffset.h"
#include "richtext/model/RXSpellCheckTimer.h"
#include "richtext/model/RXSpellCheckWord.h"
#include "richtext/model/RXStyleRun.h"
#include "support/richtext/SpellingHost.h"

#include <QImage>

namespace {

class RichTextSpelling : public ControlFixture {
protected:
    // The normal view with no margins, so that the text starts at the picture's left.
    void openWithText(const QString& text) {
        control->setMode(RichText::NormalView);
        open();
        control->setMargins(0, 0, 0, 0);
        doc().insertString(text, nullptr);
        // The text went straight into the document, past the control, so the update has to be
        // asked for by hand before the picture is read.
        control->update(true, true);
    }

    // "-" for each character of the first paragraph, "x" where it is marked misspelled.
    QString marks() {
        // Builds one character for each character of text, however the runs are split: a marked
        // run "teh" and a plain run " cat" give "xxx----". Items that are not style runs add
        // nothing, so positions match offsets only in a paragraph of plain text.
        QString shown;
        const auto paragraph = doc().getParagraph(0);
        for (qint64 i = 0; i < paragraph->getItemCount(); ++i)
            if (auto run = std::dynamic_pointer_cast<RXStyleRun>(paragraph->getItem(i)))
                shown += QString(run->getLength(), run->misspelled ? QLatin1Char('x') : QLatin1Char('-'));
        return shown;
    }

    qint64 runCount() { return doc().getParagraph(0)->getItemCount(); }

    // The columns of the display picture that show the misspelling colour.
    std::pair<int, int> markedColumns() {
        // In this format every pixel reads back as 32-bit RGB, so masking off the top byte leaves
        // a value that compares exactly with the colour. Blended shades do not count.
        const QImage picture = control->getDisplayPicture()->convertToFormat(QImage::Format_RGB32);
        // Stays -1 when no pixel has the colour, which callers use as "nothing is drawn".
        int first = -1;
        int last = -1;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if ((picture.pixel(x, y) & 0xFFFFFF) == 0xFF7F7F) {
                    first = first < 0 ? x : std::min(first, x);
                    last = std::max(last, x);
                }
        return {first, last};
    }

    // The display column that shows the first page's column x on the first line.
    int displayColumnOfPage(int pageX) const {
        // Inverts the display-to-page conversion by trying each column along one row near the top.
        // The page starts at -1 on each try, so a conversion that sets nothing cannot pass for
        // page 0. The failure recorded at the end does not stop the test, so the caller goes on
        // with -1.
        for (int x = 0; x < control->width(); ++x) {
            int page = -1;
            int px = 0;
            int py = 0;
            control->convertDisplayToPageCoordinates(x, 5, page, px, py);
            if (page == 0 && px == pageX)
                return x;
        }
        ADD_FAILURE() << "no display column shows the page column";
        return -1;
    }

    // Inserts one character per call, as key presses would, so that the caret leaves a word only
    // when the character after it arrives.
    void type(const QString& text) {
        for (const QChar c : text)
            control->insertText(QString(c));
    }
};

TEST_F(RichTextSpelling, CheckingAtOnceMarksOnlyTheMisspelledWordAndShowsItsLine) {
    SpellingHost host;
    ASSERT_TRUE(host.isLoaded()) << "hunspell-en-us is installed by scripts/install-deps.sh";
    openWithText(QStringLiteral("teh cat"));
    const auto words = host.misspelledWords(QStringLiteral("teh cat"));
    ASSERT_EQ(words.size(), 1u);
    // Word bounds count from 1 and include both ends: "teh" at offsets 0 to 2 is reported as 1 and
    // 3.
    EXPECT_EQ(std::make_pair(words[0]->wordStart, words[0]->wordEnd), std::make_pair(qint64(1), qint64(3)));

    host.install(*control);
    control->checkSpelling(false);
    EXPECT_EQ(host.paragraphsAsked, QStringList{"teh cat"});
    EXPECT_EQ(marks(), QStringLiteral("xxx----"));
    // The line lies under "teh" (10 pixels a character) and stops before "cat".
    const auto [first, last] = markedColumns();
    const int textLeft = displayColumnOfPage(0);
    // Measured from the text's left, "teh" covers columns 0 to 29, the space 30 to 39, and "cat"
    // starts at 40. The line must therefore start within the first letter and end between the
    // third letter and the end of the space.
    EXPECT_GE(first, textLeft);
    EXPECT_LT(first, textLeft + 10);
    EXPECT_GE(last, textLeft + 20);
    EXPECT_LT(last, textLeft + 40);
}

TEST_F(RichTextSpelling, CheckingInTheBackgroundMarksAsTheTimerTicks) {
    SpellingHost host;
    openWithText(QStringLiteral("teh cat"));
    host.install(*control);
    control->checkSpelling(true);
    EXPECT_EQ(marks(), QStringLiteral("-------"));
    EXPECT_TRUE(doc().getSpellCheckTimer()->isActive());
    // Runs the tick directly instead of waiting in an event loop. One tick is enough for this
    // single paragraph.
    doc().getSpellCheckTimer()->Action();
    EXPECT_EQ(marks(), QStringLiteral("xxx----"));
}

TEST_F(RichTextSpelling, TypingMarksAWordAsTheCaretLeavesItAndCorrectingItUnmarks) {
    SpellingHost host;
    openWithText(QString());
    control->setSpellCheckWhileTyping(true);
    host.install(*control);
    type(QStringLiteral("recieve"));
    // A word still being typed must not be asked about. The space that follows moves the caret out
    // of it and brings the question.
    EXPECT_FALSE(host.wordsAsked.contains(QStringLiteral("recieve")));
    type(QStringLiteral(" "));
    EXPECT_TRUE(host.wordsAsked.contains(QStringLiteral("recieve")));
    EXPECT_EQ(marks(), QStringLiteral("xxxxxxx-"));

    // Selects the seven letters and leaves the space, so the insertion replaces just the word.
    // Both spellings have seven letters, so eight marks are expected before and after.
    doc().selectSegment(0, 0, 0, 7);
    control->insertText(QStringLiteral("receive"));
    control->update(true, true);
    EXPECT_EQ(marks(), QStringLiteral("--------"));
}

TEST_F(RichTextSpelling, ClearingRemovesEveryMarkAndMergesTheRuns) {
    SpellingHost host;
    openWithText(QStringLiteral("teh cat sate on teh mat"));
    host.install(*control);
    control->checkSpelling(false);
    ASSERT_EQ(marks(), QStringLiteral("xxx-------------xxx----"));
    // Makes sure the marks really split the text, or the single run expected after clearing would
    // prove nothing.
    ASSERT_GT(runCount(), 1);
    control->clearMisspelledIndicators();
    EXPECT_EQ(marks(), QStringLiteral("-----------------------"));
    EXPECT_EQ(runCount(), 1);
    EXPECT_EQ(markedColumns().first, -1);
}

TEST_F(RichTextSpelling, WithoutTheDictionaryOneLineIsLoggedAndNothingMarked) {
    QStringList logged;
    SpellingHost host(QStringLiteral("/nonexistent/xx_XX"), [&](const QString& line) { logged << line; });
    openWithText(QStringLiteral("teh cat"));
    host.install(*control);
    control->checkSpelling(false);
    control->setSpellCheckWhileTyping(true);
    doc().setInsertionPoint(0, 3, false);
    // The full check and the live check have both run by now, yet the missing dictionary may be
    // logged only once between them. The typed space is the eighth character in the marks below.
    type(QStringLiteral(" "));
    EXPECT_EQ(logged.size(), 1);
    EXPECT_EQ(marks(), QStringLiteral("--------"));
}

// The live check asks the host about the words on either side of the first position only
// when the caret went to another word.
struct LiveCase {
    bool whileTyping;
    // The position whose neighbouring words may be asked about; the one after it only tells
    // whether the caret went to another word. Both are offsets in paragraph 0.
    qint64 from;
    qint64 to;
    bool selection;
    QStringList asked;
};

class RichTextLiveSpelling : public RichTextSpelling, public ::testing::WithParamInterface<LiveCase> {};

TEST_P(RichTextLiveSpelling, WordsAroundTheFirstPositionAreAskedAbout) {
    const LiveCase& c = GetParam();
    openWithText(QStringLiteral("one two three"));
    control->setSpellCheckWhileTyping(c.whileTyping);
    if (c.selection)
        doc().selectSegment(0, 0, 0, 3);
    QStringList asked;
    control->events.SpellCheckWord = [&](const QString& word) {
        asked << word;
        return true;
    };
    const RXInsertionOffset from(&doc(), 0, c.from, false);
    const RXInsertionOffset to(&doc(), 0, c.to, false);
    control->checkSpellingLive(&from, &to);
    EXPECT_EQ(asked, c.asked);
}

// In the text "one" spans positions 0 to 3, "two" 4 to 7 and "three" 8 to 13. The first and fifth
// cases repeat the move from 10 to 0 with the check turned off and with a selection, either of
// which silences it.
INSTANTIATE_TEST_SUITE_P(
    Cases, RichTextLiveSpelling,
    ::testing::Values(LiveCase{false, 10, 0, false, {}},
                      // Within "two".
                      LiveCase{true, 5, 6, false, {}},
                      // Inside "three": the word on both sides of the position.
                      LiveCase{true, 10, 0, false, {"three", "three"}},
                      // Just after "two": only the word before it, since a word is found
                      // strictly inside it, not beside a divider.
                      LiveCase{true, 7, 10, false, {"two"}},
                      LiveCase{true, 10, 0, true, {}},
                      // At the paragraph's start: only the word after it.
                      LiveCase{true, 0, 10, false, {"one"}}));

TEST_F(RichTextSpelling, LiveCheckMarksByTheAnswerAndUnmarksWithoutAHandler) {
    openWithText(QStringLiteral("one two"));
    control->setSpellCheckWhileTyping(true);
    // True means misspelled, so "two" is marked at offsets 4 to 6 and "one" is left plain.
    control->events.SpellCheckWord = [](const QString& word) { return word == QStringLiteral("two"); };
    const RXInsertionOffset afterTwo(&doc(), 0, 7, false);
    const RXInsertionOffset start(&doc(), 0, 0, false);
    control->checkSpellingLive(&afterTwo, &start);
    EXPECT_EQ(marks(), QStringLiteral("----xxx"));
    control->events.SpellCheckWord = nullptr;
    // With no handler to ask, an existing mark is taken away rather than kept.
    control->checkSpellingLive(&afterTwo, &start);
    EXPECT_EQ(marks(), QStringLiteral("-------"));
}

TEST_F(RichTextSpelling, CaretMovesRunTheLiveCheckWithoutAHostCaretHandler) {
    openWithText(QStringLiteral("one two"));
    control->setSpellCheckWhileTyping(true);
    QStringList asked;
    control->events.SpellCheckWord = [&](const QString& word) {
        asked << word;
        return false;
    };
    doc().setInsertionPoint(0, 3, false);
    // Forgets whatever the first move asked, so the list holds only the questions of the move from
    // 3 to 7. That move leaves "one" and asks about it alone, not about "two", where the caret
    // arrives.
    asked.clear();
    doc().setInsertionPoint(0, 7, false);
    EXPECT_EQ(asked, QStringList{"one"});
}

} // namespace
