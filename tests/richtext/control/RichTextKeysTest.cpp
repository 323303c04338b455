/*
 * Sends key presses to a shown control and checks what the deleting keys do to the text, the
 * caret, the style binding and the host's events. A key goes first to the host's KeyDown handler,
 * and only if that declines it does the control act on it. Ctrl makes Backspace and Delete take a
 * word, a selection overrides that, and read-only lets the keys be consumed without effect. The
 * last tests call filterKeys directly, whose answer for some characters depends on which key is
 * held down.
 */
#include "KeyboardFixture.h"

#include "platform/gui/KeyboardState.h"

#include <QKeyEvent>

namespace {

class RichTextKeys : public KeyboardFixture {};

// One Ctrl+Backspace or Ctrl+Delete: paragraph and offset give the caret before the key, after and
// caret the expected result.
struct WordDeletionCase {
    const char* name;
    QStringList before;
    qint64 paragraph;
    qint64 offset;
    Qt::Key key;
    QStringList after;
    const char* caret;
};

class RichTextWordDeletion : public RichTextKeys, public ::testing::WithParamInterface<WordDeletionCase> {};

// Backspace at 11 in "hello world" removes "world" and stops at 6, keeping the blank, while Delete
// at 2 removes "llo" and the blank behind it. Across paragraphs, Backspace at (1, 1) in "ab cd",
// "ef gh" takes the "e", the paragraph break and "cd", which leaves "ab f gh" with the caret at 3.
// One key press raises TextChanged twice.
TEST_P(RichTextWordDeletion, DeletesTheWordAndTellsTheHostTwice) {
    const WordDeletionCase& c = GetParam();
    openShown(c.before);
    putCaret(c.paragraph, c.offset);
    click(c.key, Qt::ControlModifier);
    EXPECT_EQ(texts(), c.after);
    EXPECT_EQ(caret(), QLatin1String(c.caret));
    EXPECT_EQ(selection(), QStringLiteral("none"));
    EXPECT_EQ(count(QStringLiteral("TextChanged")), 2);
}

// clang-format off
const WordDeletionCase kWordDeletionCases[] = {
    {"BackspaceAtTheEndKeepsTheBlankBeforeTheWord", {"hello world"}, 0, 11, Qt::Key_Backspace, {"hello "},
     "(0, 6)"},
    {"DeleteInsideAWordTakesTheBlankAfterIt", {"hello world"}, 0, 2, Qt::Key_Delete, {"heworld"}, "(0, 2)"},
    {"DeleteAtAWordsEndTakesOnlyTheBlank", {"hello world"}, 0, 5, Qt::Key_Delete, {"helloworld"}, "(0, 5)"},
    {"BackspaceTakesTheDividerBeforeTheCaretAndRunsToTheStart", {"hello "}, 0, 6, Qt::Key_Backspace, {""},
     "(0, 0)"},
    {"BackspaceRunsIntoThePreviousParagraph", {"ab cd", "ef gh"}, 1, 1, Qt::Key_Backspace, {"ab f gh"},
     "(0, 3)"},
    {"DeleteRunsIntoTheNextParagraph", {"ab cd", "ef gh"}, 0, 4, Qt::Key_Delete, {"ab cgh"}, "(0, 4)"},
    {"DeleteStopsAtTheDocumentsEnd", {"hello world"}, 0, 8, Qt::Key_Delete, {"hello wo"}, "(0, 8)"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, RichTextWordDeletion, ::testing::ValuesIn(kWordDeletionCases),
                         [](const ::testing::TestParamInfo<WordDeletionCase>& param) {
                             return param.param.name;
                         });

TEST_F(RichTextKeys, BackspaceAfterABoldCharacterBindsBoldAndLeftClearsIt) {
    openShown({QStringLiteral("ab")});
    control->selectSegment(0, 1, 0, 2);
    control->changeBoldStyle();
    putCaret(0, 2);
    // Drops what the styling logged, so that the count further down covers the key press alone.
    log.clear();
    click(Qt::Key_Backspace);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("a")});
    // Backspace took the bold "b" and left its style bound at the caret, although the remaining
    // "a" is not bold. Moving the caret gives that binding up.
    ASSERT_NE(binding(), nullptr);
    EXPECT_TRUE(binding()->isBoldDefined());
    EXPECT_TRUE(binding()->getBold());
    EXPECT_EQ(count(QStringLiteral("TextChanged")), 1);
    click(Qt::Key_Left);
    EXPECT_EQ(binding(), nullptr);
    EXPECT_EQ(caret(), QStringLiteral("(0, 0)"));
}

// Only the "a" is bold, and it is the character being deleted. The style must therefore be read
// before the character goes, since the "b" left behind could not supply it.
TEST_F(RichTextKeys, DeleteBindsTheStyleOfTheCharacterAfterTheCaret) {
    openShown({QStringLiteral("ab")});
    control->selectSegment(0, 0, 0, 1);
    control->changeBoldStyle();
    putCaret(0, 0);
    click(Qt::Key_Delete);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("b")});
    ASSERT_NE(binding(), nullptr);
    EXPECT_TRUE(binding()->getBold());
}

// Deleting a character binds that character's style; deleting a picture leaves an existing binding
// as it was.
TEST_F(RichTextKeys, BackspaceAfterAPictureDeletesItAndKeepsTheBinding) {
    control->setAllowPictures(true);
    openShown({QStringLiteral("ab")});
    putCaret(0, 2);
    control->insertPicture(filledPicture(8, 8, qRgb(255, 0, 0)));
    ASSERT_EQ(picturesOf(0).size(), 1u);
    // At the paragraph's end the command makes a bold binding.
    control->changeBoldStyle();
    ASSERT_NE(binding(), nullptr);
    click(Qt::Key_Backspace);
    EXPECT_TRUE(picturesOf(0).empty());
    EXPECT_EQ(texts(), QStringList{QStringLiteral("ab")});
    ASSERT_NE(binding(), nullptr);
    EXPECT_TRUE(binding()->getBold());
}

// Offsets 4 to 8 cover "two " and exactly that goes, with or without Ctrl: the modifier does not
// stretch the deletion to a further word. Once everything is deleted no binding remains.
TEST_F(RichTextKeys, BackspaceWithASelectionDeletesItWhateverTheModifierAndClearsAnEmptiedBinding) {
    for (const Qt::KeyboardModifiers modifiers :
         {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ControlModifier)}) {
        openShown({QStringLiteral("one two three")});
        selectTowards(0, 4, 0, 8);
        log.clear();
        click(Qt::Key_Backspace, modifiers);
        EXPECT_EQ(texts(), QStringList{QStringLiteral("one three")});
        EXPECT_EQ(count(QStringLiteral("TextChanged")), 2);
    }
    control->selectAll();
    click(Qt::Key_Delete);
    EXPECT_EQ(texts(), QStringList{QString()});
    EXPECT_EQ(binding(), nullptr);
}

// The face is one character but two UTF-16 units, and offsets count units: it spans 1 to 3.
// Removing a single unit would leave half a pair, which is not valid text.
TEST_F(RichTextKeys, SurrogatePairsGoWhole) {
    const QString face = QString::fromUcs4(U"\U0001F600");
    openShown({QStringLiteral("a") + face + QStringLiteral("b")});
    putCaret(0, 3);
    click(Qt::Key_Backspace);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("ab")});
    EXPECT_EQ(caret(), QStringLiteral("(0, 1)"));
    control->setText(QStringLiteral("a") + face + QStringLiteral("b"));
    putCaret(0, 1);
    click(Qt::Key_Delete);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("ab")});
    EXPECT_EQ(caret(), QStringLiteral("(0, 1)"));
}

TEST_F(RichTextKeys, OneCharacterDeletionShowsAtTheNextTick) {
    openShown({QStringLiteral("abcdef")});
    putCaret(0, 3);
    // Brings the display up to date first, so that draws counted from here on come from the key.
    control->update(true, true);
    displayDraws = 0;
    click(Qt::Key_Backspace);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("abdef")});
    // Called by hand in place of the tick. The draw may wait until then, so a check made straight
    // after the key would prove nothing.
    control->updateDraw();
    EXPECT_GE(displayDraws, 1);
}

// Each key raises TextChanged once even with nothing to delete.
TEST_F(RichTextKeys, AtTheDocumentsEdgesNothingGoesButTheHostHearsOfIt) {
    openShown({QStringLiteral("ab")});
    putCaret(0, 0);
    click(Qt::Key_Backspace);
    putCaret(0, 2);
    click(Qt::Key_Delete);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("ab")});
    EXPECT_EQ(count(QStringLiteral("TextChanged")), 2);
}

TEST_F(RichTextKeys, AReadOnlyControlTakesTheDeletingKeysAndChangesNothing) {
    openShown({QStringLiteral("hello world")});
    control->setReadOnly(true);
    putCaret(0, 5);
    click(Qt::Key_Backspace);
    click(Qt::Key_Delete);
    click(Qt::Key_Backspace, Qt::ControlModifier);
    click(Qt::Key_Delete, Qt::ControlModifier);
    control->selectAll();
    click(Qt::Key_Delete);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("hello world")});
    EXPECT_EQ(count(QStringLiteral("TextChanged")), 0);
    // The key counts as handled although nothing was deleted, so a caller does not go on to treat
    // it as ordinary input.
    EXPECT_TRUE(control->handleDeleteKeys(QString(QChar(KeyboardState::kBackspaceChar))));
    // The caret keys work on it as on any other.
    click(Qt::Key_Right);
    // Everything is still selected when Right is pressed, and the caret comes to rest at 11, the
    // length of the text.
    EXPECT_EQ(caret(), QStringLiteral("(0, 11)"));
}

// False tells the caller that the key is still to be dealt with. An empty string gets the same
// answer.
TEST_F(RichTextKeys, OtherKeysAreNoDeletingKeys) {
    openShown({QStringLiteral("abc")});
    putCaret(0, 2);
    EXPECT_FALSE(control->handleDeleteKeys(QStringLiteral("x")));
    EXPECT_FALSE(control->handleDeleteKeys(QString()));
    EXPECT_EQ(texts(), QStringList{QStringLiteral("abc")});
    EXPECT_TRUE(log.isEmpty());
}

// Returning true from the handler keeps the key from the control, so the first Backspace deletes
// nothing; after false the second one removes the "c". The handler sees all three keys, whatever
// it answers.
TEST_F(RichTextKeys, TheHostsKeyDownComesFirstAndMayTakeTheKey) {
    openShown({QStringLiteral("abc")});
    putCaret(0, 3);
    QStringList keys;
    bool take = true;
    control->KeyDown = [&](const QString& key) {
        keys << key;
        return take;
    };
    click(Qt::Key_Backspace);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("abc")});
    take = false;
    click(Qt::Key_Backspace);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("ab")});
    click(Qt::Key_A);
    EXPECT_EQ(keys, (QStringList{QStringLiteral("\b"), QStringLiteral("\b"), QStringLiteral("a")}));
    // Typing is the host's: the control puts no text in by itself.
    EXPECT_EQ(texts(), QStringList{QStringLiteral("ab")});
}

// True means the key is held back. Control characters and an empty string are, apart from tab and
// return, while \x7f passes.
TEST_F(RichTextKeys, FilterKeysLetsTextTabAndReturnThrough) {
    openShown({});
    for (const QString& key :
         {QStringLiteral("a"), QStringLiteral(" "), QStringLiteral("~"), QStringLiteral("\x7f"),
          QStringLiteral("\t"), QStringLiteral("\r"), QStringLiteral("\u00e9")})
        EXPECT_FALSE(control->filterKeys(key)) << int(key.at(0).unicode());
    for (const QString& key :
         {QStringLiteral("\b"), QStringLiteral("\x1b"), QStringLiteral("\x01"), QString()})
        EXPECT_TRUE(control->filterKeys(key)) << (key.isEmpty() ? 0 : int(key.at(0).unicode()));
}

// The same character gets both answers: true between press and release of the function key, false
// afterwards. The control has to see the release as well, or such characters would go on being
// held back.
TEST_F(RichTextKeys, FilterKeysTakesCharactersAbove127OnlyWhileAFunctionKeyIsHeld) {
    openShown({});
    for (const Qt::Key key : {Qt::Key_F1, Qt::Key_F5, Qt::Key_F16, Qt::Key_Help}) {
        QTest::keyPress(control, key);
        EXPECT_TRUE(control->filterKeys(QString(QChar(KeyboardState::kF1Char)))) << key;
        QTest::keyRelease(control, key);
        EXPECT_FALSE(control->filterKeys(QString(QChar(KeyboardState::kF1Char)))) << key;
    }
}

} // namespace
