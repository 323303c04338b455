/*
 * Checks the text side of RXStyleRun: reading, inserting, deleting, changing case, splitting at
 * tabs, cloning and resetting. Tests either build a run at a chosen position and compare its text
 * and length after each edit, or go through a table of small cases. Two ways of counting meet
 * here: insertText and deleteText take places in the paragraph and depend on the run's start
 * position, while getText, deleteLeft, deleteMid and deleteRight count from 1 within the run. A
 * long random sequence of edits holds the run against a plain QString, which covers orders of
 * calls the tables do not.
 */
#include "ModelFixture.h"

#include "richtext/model/RXCharacterStyle.h"
#include "richtext/model/RXStyleRun.h"
#include "richtext/model/RXTab.h"

#include <QRandomGenerator>

namespace {

class RXStyleRunText : public ModelFixture {
protected:
    // Start is the one-based position of the run's first character in its paragraph. With the
    // default of 1, positions in the paragraph and in the run are the same, so only tests that
    // pass another start can tell the two apart.
    std::shared_ptr<RXStyleRun> run(const QString& text, qint64 start = 1) {
        auto r = std::make_shared<RXStyleRun>(&control, text, true, -1);
        r->setPosition(start);
        return r;
    }
};

TEST_F(RXStyleRunText, aNewRunIsEmptyWithTheDefaultsOfItsControl) {
    control.defaultFont = QStringLiteral("Courier New");
    control.defaultFontSize = 14;
    RXStyleRun r(&control, true);
    EXPECT_EQ(r.getLength(), 0);
    EXPECT_TRUE(r.text.isEmpty());
    // -1 stands for a metric that has not been measured yet; a deletion puts the ascent back to
    // it.
    EXPECT_EQ(r.textAscent, -1.0);
    EXPECT_EQ(r.textHeight, -1.0);
    EXPECT_TRUE(r.widthCache.isEmpty());
    EXPECT_EQ(r.font(), QStringLiteral("Arial")) << "a run's own font, not the control's";
    EXPECT_EQ(r.fontSize(), 14);
    control.defaultFontSize = 20;
    EXPECT_EQ(r.fontSize(), 14) << "settled on first reading";
    // A negative size is not kept: the next reading takes the control's default as it is now, 20,
    // and not the 14 settled before.
    r.setFontSize(-5);
    EXPECT_EQ(r.fontSize(), 20);
    r.setFont(QStringLiteral("  system "));
    EXPECT_EQ(r.font(), QStringLiteral("Arial"));
    // Blanks around a name are trimmed, but a name that is not "system" is kept even if no such
    // font exists.
    r.setFont(QStringLiteral(" No Such Font "));
    EXPECT_EQ(r.font(), QStringLiteral("No Such Font"));
    EXPECT_FALSE(r.isMonolithic());
}

// Both bounds are inclusive and are cut to the text before reading: 4..9 becomes 4..5 and gives
// "lo", 0..2 becomes 1..2 and gives "He". A range that is empty after that, such as 3..2 or 6..6,
// gives an empty string. The last row needs more than 32 bits, so the cut has to come before any
// narrowing.
TEST_F(RXStyleRunText, textAccessCountsFromOneAndNeverReadsOutside) {
    auto r = run(QStringLiteral("Hello"));
    const struct {
        qint64 first, last;
        const char* expected;
    } cases[] = {
        {1, 5, "Hello"}, {2, 3, "el"}, {3, 2, ""},
        {4, 9, "lo"},    {6, 6, ""},   {0, 2, "He"},
        {-5, 1, "H"},    {9, 12, ""},  {1, 1000000000000, "Hello"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(r->getText(c.first, c.last), QString::fromLatin1(c.expected)) << c.first << ".." << c.last;
    EXPECT_EQ(r->getCharacter(1), QStringLiteral("H"));
    // The two sides differ: a position before the text is moved to the first character, one behind
    // it gives an empty string.
    EXPECT_EQ(r->getCharacter(0), QStringLiteral("H"));
    EXPECT_EQ(r->getCharacter(6), QString());
    EXPECT_EQ(r->getText(true), QStringLiteral("Hello"));
    EXPECT_EQ(r->getText(false), QStringLiteral("Hello"));
}

// The argument says whether blanks count as content. With true only a run without characters is
// empty; with false a run of spaces and tabs is empty too.
TEST_F(RXStyleRunText, emptinessWithAndWithoutBlanks) {
    EXPECT_TRUE(run(QString())->isEmpty(true));
    EXPECT_TRUE(run(QStringLiteral("  \t "))->isEmpty(false));
    EXPECT_FALSE(run(QStringLiteral("  \t "))->isEmpty(true));
    EXPECT_FALSE(run(QStringLiteral(" a "))->isEmpty(false));
}

TEST_F(RXStyleRunText, insertionsAtTheEdgesAndInARow) {
    auto r = run(QStringLiteral("world"), 7);
    // The offset is the number of paragraph positions before the insertion, so the index in the
    // run is offset - (start - 1). Here 6 - (7 - 1) = 0, the front of the run; below, 15 - 6 = 9
    // is the end of the nine characters of "big world".
    r->insertText(6, QStringLiteral("big "));
    EXPECT_EQ(r->text, QStringLiteral("big world"));
    r->insertText(7 + 9 - 1, QStringLiteral("!"));
    EXPECT_EQ(r->text, QStringLiteral("big world!"));
    EXPECT_EQ(r->getLength(), 10);

    // Each insertion lands right behind the one before, as in typing. The run may keep state
    // between such calls, so the text is read only after several of them.
    auto typed = run(QStringLiteral("ac"), 1);
    typed->insertText(1, QStringLiteral("b"));
    typed->insertText(2, QStringLiteral("b"));
    typed->insertText(3, QStringLiteral("b"));
    EXPECT_EQ(typed->text, QStringLiteral("abbbc"));
    // The run moved: a text was inserted into an item before it.
    typed->setPosition(4);
    // With the start now at 4, offset 5 means index 5 - 3 = 2. Any place remembered from the
    // typing above must not be taken as a paragraph offset across the move, or the X would land
    // elsewhere.
    typed->insertText(3 + 2, QStringLiteral("X"));
    EXPECT_EQ(typed->text, QStringLiteral("abXbbc"));
    typed->insertText(3 + 3, QStringLiteral("Y"));
    EXPECT_EQ(typed->text, QStringLiteral("abXYbbc"));
    EXPECT_EQ(typed->getLength(), 7);
}

TEST_F(RXStyleRunText, insertionKeepsTheSaveMarkAndOutsideOffsetsGoToTheNearerEnd) {
    auto r = run(QStringLiteral("mid"), 5);
    r->setSaveState(true);
    r->insertText(-1000, QStringLiteral("<"));
    // This offset does not fit into 32 bits; it has to be limited to the run's end before it is
    // used as an index.
    r->insertText(1000000000000, QStringLiteral(">"));
    EXPECT_EQ(r->text, QStringLiteral("<mid>"));
    EXPECT_TRUE(r->isSaved());
}

// With "Hello" at start 1, left makes the given index the new first character, so 3 leaves "llo";
// mid removes an inclusive range, so 2..3 leaves "Hlo"; right keeps that many characters, so 2
// leaves "He"; text removes one position. Reversed ranges remove nothing. Below the text the
// operations differ: text at 0 removes the first character, right with 0 clears the run, but right
// with -1 leaves it alone.
TEST_F(RXStyleRunText, deletionsTable) {
    const struct {
        const char* op;
        qint64 a, b;
        const char* expected;
    } cases[] = {
        {"left", 1, 0, "Hello"},  {"left", 0, 0, "Hello"}, {"left", 3, 0, "llo"},  {"left", 6, 0, ""},
        {"left", 99, 0, ""},      {"mid", 2, 1, "Hello"},  {"mid", 1, 5, ""},      {"mid", 2, 3, "Hlo"},
        {"mid", 0, 2, "llo"},     {"mid", 4, 99, "Hel"},   {"mid", 5, 2, "Hello"}, {"right", 9, 0, "Hello"},
        {"right", 5, 0, "Hello"}, {"right", 2, 0, "He"},   {"right", 0, 0, ""},    {"right", -1, 0, "Hello"},
        {"text", 1, 0, "ello"},   {"text", 5, 0, "Hell"},  {"text", 0, 0, "ello"}, {"text", 6, 0, "Hello"},
    };
    for (const auto& c : cases) {
        auto r = run(QStringLiteral("Hello"));
        r->setSaveState(true);
        r->textAscent = 3;
        const QString op = QString::fromLatin1(c.op);
        if (op == QLatin1String("left"))
            r->deleteLeft(c.a);
        else if (op == QLatin1String("mid"))
            r->deleteMid(c.a, c.b);
        else if (op == QLatin1String("right"))
            r->deleteRight(c.a);
        else
            r->deleteText(c.a);
        EXPECT_EQ(r->text, QString::fromLatin1(c.expected)) << c.op << " " << c.a << " " << c.b;
        // The length is held against the text itself, since positions of later items in a
        // paragraph depend on it.
        EXPECT_EQ(r->getLength(), r->text.size()) << c.op << " " << c.a;
    }
    auto r = run(QStringLiteral("Hello"));
    r->setSaveState(true);
    r->textAscent = 3;
    r->deleteLeft(1);
    EXPECT_FALSE(r->isSaved()) << "a deletion that removes nothing still ends the save mark";
    EXPECT_EQ(r->textAscent, -1.0);
    auto empty = run(QString());
    empty->deleteLeft(1);
    EXPECT_EQ(empty->getLength(), 0);
}

TEST_F(RXStyleRunText, randomEditsLeaveTheSameTextAsAPlainString) {
    // The fixed seed gives the same edits on each run, so a failing step number can be reproduced.
    QRandomGenerator random(17);
    auto r = run(QString());
    QString model;
    // Seven UTF-16 units: four ASCII characters, one accented letter and a surrogate pair. Pieces
    // of one or two units can cut the pair in half, so the run must count and edit by units and
    // accept lone surrogates.
    const QString alphabet = QString::fromUtf8("ab c\xC3\xA9\xF0\x9F\x98\x80");
    for (int step = 0; step < 10000; ++step) {
        const qint64 length = model.size();
        switch (random.bounded(5)) {
        case 0:
        case 1: {
            // Typing, often right behind the last insertion.
            const qint64 offset = random.bounded(qint64(length + 1));
            const QString piece = alphabet.mid(random.bounded(alphabet.size()), 1 + random.bounded(2));
            // The model counts from 0 in the text alone; adding the start position less 1 turns
            // its offset into one of the paragraph.
            r->insertText(offset + r->getStartPosition() - 1, piece);
            model.insert(offset, piece);
            // Half of the insertions are followed at once by a second one directly behind, which
            // makes consecutive typing frequent enough to be covered well.
            if (random.bounded(2)) {
                r->insertText(offset + piece.size() + r->getStartPosition() - 1, piece);
                model.insert(offset + piece.size(), piece);
            }
            break;
        }
        case 2:
            if (length > 0) {
                const qint64 first = 1 + random.bounded(length);
                // Last lies between first - 1 and length. With length 5 and first 4 the draw is
                // 0..2 and last is 3..5, where 3 is the empty range that must remove nothing.
                const qint64 last = first - 1 + random.bounded(length - first + 2);
                r->deleteMid(first, last);
                model.remove(first - 1, last - first + 1);
            }
            break;
        case 3:
            if (length > 0) {
                // Unlike deleteMid above, deleteText wants a position in the paragraph, so the
                // start is added here and taken off again for the model.
                const qint64 position = r->getStartPosition() + random.bounded(length);
                r->deleteText(position);
                model.remove(position - r->getStartPosition(), 1);
            }
            break;
        case 4: {
            // The paragraph renumbers after an edit before it; cuts at either end.
            r->setPosition(1 + random.bounded(50));
            if (random.bounded(4) == 0 && length > 0) {
                // Count is what remains, from 0, which clears the run, to length, which changes
                // nothing.
                const qint64 count = random.bounded(length + 1);
                r->deleteRight(count);
                model.truncate(count);
            } else if (random.bounded(4) == 0 && length > 0) {
                // The index runs to length + 1, one behind the last character, where the whole
                // text goes; 1 removes nothing.
                const qint64 index = 1 + random.bounded(length + 1);
                r->deleteLeft(index);
                model.remove(0, index - 1);
            }
            break;
        }
        }
        // An assertion that ends the test: after the first difference the model and the run no
        // longer match, and later steps would only repeat the failure.
        ASSERT_EQ(r->text, model) << "step " << step;
        ASSERT_EQ(r->getLength(), model.size()) << "step " << step;
    }
}

TEST_F(RXStyleRunText, lineEndingsAndCaseKeepTheCount) {
    // All three kinds of line ending are removed, and the length must follow: eight units become
    // four.
    auto r = run(QStringLiteral("a\r\nb\rc\nd"));
    r->removeLineEndings();
    EXPECT_EQ(r->text, QStringLiteral("abcd"));
    EXPECT_EQ(r->getLength(), 4);

    // Full Unicode upper-casing turns ß into SS, which would make seven units of six and shift
    // each position behind the run. A character whose capital is longer therefore stays as it is.
    auto german = run(QString::fromUtf8("straße"));
    german->changeToUpperCase();
    EXPECT_EQ(german->text, QString::fromUtf8("STRAßE"));
    EXPECT_EQ(german->getLength(), 6);
    german->changeToLowerCase();
    EXPECT_EQ(german->text, QString::fromUtf8("straße"));

    // A pair stays a pair; a lone surrogate stays as it is.
    QString odd = QString::fromUtf8("\xF0\x90\x90\xA8x");
    // Four units in all: a small Deseret letter as a pair at 0 and 1, x at 2 and the lone
    // surrogate at 3. Case mapping by single units would miss the pair.
    odd.append(QChar(0xD800));
    auto deseret = run(odd);
    deseret->changeToUpperCase();
    EXPECT_EQ(deseret->text.size(), odd.size());
    EXPECT_EQ(deseret->text.mid(0, 2), QString::fromUtf8("\xF0\x90\x90\x80"));
    EXPECT_EQ(deseret->text.at(2), QLatin1Char('X'));
    EXPECT_EQ(deseret->text.at(3), QChar(0xD800));
}

// The prefix is the text in front of the run and decides whether its first letter starts a word:
// after "x" the h stays small, after a blank or nothing it is raised. The other letters are
// lowered. A hyphen divides words, an apostrophe does not, and in "7up" the digit already starts
// the word.
TEST_F(RXStyleRunText, titleCaseStartsWordsAfterDividers) {
    const struct {
        const char* prefix;
        const char* text;
        const char* expected;
    } cases[] = {
        {"", "hello world", "Hello World"},
        {"x", "hello world", "hello World"},
        {" ", "hELLO wORLD", "Hello World"},
        {"", "it's o'neil-smith 7up", "It's O'neil-Smith 7up"},
        {"", "\xC3\xA9t\xC3\xA9 \xC3\xA0", "\xC3\x89t\xC3\xA9 \xC3\x80"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        auto r = run(QString::fromUtf8(c.text));
        r->changeToTitleCase(QString::fromUtf8(c.prefix));
        EXPECT_EQ(r->text, QString::fromUtf8(c.expected)) << c.text;
        EXPECT_EQ(r->getLength(), QString::fromUtf8(c.text).size());
    }
}

// Each tab becomes an item of its own between two runs, so n tabs give 2n + 1 pieces, runs at even
// and tabs at odd indexes. Neighbouring tabs, or tabs at the ends, leave empty runs: a single tab
// gives three pieces.
TEST_F(RXStyleRunText, splitOnTabsKeepsEmptyPiecesAndTheFormat) {
    auto r = run(QStringLiteral("a\t\tb"));
    r->bold = true;
    r->changeColor(0x123456);
    const auto pieces = r->splitOnTabs();
    ASSERT_EQ(pieces.size(), 5u);
    const char* expected[] = {"a", "\t", "", "\t", "b"};
    for (size_t i = 0; i < pieces.size(); ++i) {
        const bool isTab = (i % 2) == 1;
        EXPECT_EQ(dynamic_cast<RXTab*>(pieces[i].get()) != nullptr, isTab) << i;
        EXPECT_EQ(pieces[i]->getText(false), QString::fromLatin1(expected[i])) << i;
        if (!isTab) {
            auto* piece = static_cast<RXStyleRun*>(pieces[i].get());
            EXPECT_TRUE(piece->bold);
            EXPECT_EQ(piece->textColor, 0x123456u);
            // The runs keep the id of the run they were cut from, while the tabs get different
            // ids.
            EXPECT_EQ(piece->getId(), r->getId());
        }
    }
    EXPECT_NE(pieces[1]->getId(), pieces[3]->getId());
    EXPECT_EQ(r->text, QStringLiteral("a\t\tb"));

    const auto lone = run(QStringLiteral("\t"))->splitOnTabs();
    EXPECT_EQ(lone.size(), 3u);
    // A run without tabs still gives one piece, even when it is empty, so a caller can count on a
    // first element.
    const auto none = run(QString())->splitOnTabs();
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0]->getLength(), 0);
    EXPECT_EQ(run(QStringLiteral("no tabs"))->splitOnTabs().size(), 1u);
}

TEST_F(RXStyleRunText, cloneCopiesFormatTextAndCachedMetricsButNotTheTypingState) {
    auto r = run(QStringLiteral("text"), 3);
    r->bold = true;
    r->italic = true;
    r->setFont(QStringLiteral("Courier New"));
    r->setFontSize(30);
    r->scriptLevel = 1;
    r->originalFontSize = 45;
    r->misspelled = true;
    r->characterStyle = 9;
    r->textAscent = 7;
    r->textHeight = 9;
    r->textCacheScale = 2;
    r->setSaveState(true);
    // Offset 2 is index 0 for a run starting at 3, so the x comes first. Insertion leaves the save
    // mark and the ascent set above in place, unlike a deletion; the copy's missing save mark is
    // therefore the work of clone.
    r->insertText(2, QStringLiteral("x"));
    r->setDefaultCharacterStyle(std::make_shared<RXCharacterStyle>(&control, QStringLiteral("saved")));
    const auto copy = std::static_pointer_cast<RXStyleRun>(r->clone());
    EXPECT_NE(copy.get(), r.get());
    EXPECT_EQ(copy->getId(), r->getId());
    EXPECT_EQ(copy->text, QStringLiteral("xtext"));
    EXPECT_EQ(copy->getStartPosition(), 3);
    EXPECT_TRUE(copy->bold && copy->italic && copy->misspelled);
    EXPECT_EQ(copy->font(), QStringLiteral("Courier New"));
    EXPECT_EQ(copy->fontSize(), 30);
    EXPECT_EQ(copy->scriptLevel, 1);
    EXPECT_EQ(copy->originalFontSize, 45);
    EXPECT_EQ(copy->characterStyle, 9);
    EXPECT_EQ(copy->textAscent, 7);
    EXPECT_EQ(copy->textHeight, 9);
    EXPECT_EQ(copy->textCacheScale, 2);
    EXPECT_FALSE(copy->isSaved());
    EXPECT_EQ(copy->textCacheOffset(), -1);
    // Must come before the comparison of pointers, which a null style in the copy would also pass.
    // The style is copied as an object of its own, not shared.
    ASSERT_TRUE(copy->defaultCharacterStyle());
    EXPECT_NE(copy->defaultCharacterStyle().get(), r->defaultCharacterStyle().get());
}

TEST_F(RXStyleRunText, resetClearsTheSpellingMarkOfAnEmptyRunOnly) {
    auto r = run(QStringLiteral("wrod"));
    r->misspelled = true;
    r->reset();
    EXPECT_TRUE(r->misspelled);
    r->setText(QString(), -1);
    // Set again after the text is emptied, so that the cleared mark below is the work of reset and
    // not of setText.
    r->misspelled = true;
    r->reset();
    EXPECT_FALSE(r->misspelled);
}

TEST_F(RXStyleRunText, hostileTexts) {
    // The NUL is appended as a QChar, because it must count as a character and not end the text:
    // the run has six units, and position 2 is the NUL.
    QString nul = QStringLiteral("a");
    nul.append(QChar(0)).append(QStringLiteral("b\r\nc"));
    auto r = run(nul);
    EXPECT_EQ(r->getLength(), 6);
    r->deleteText(2);
    EXPECT_EQ(r->text, QStringLiteral("ab\r\nc"));

    const QString big(1 << 20, QLatin1Char('m'));
    auto huge = run(big);
    huge->insertText(500000, QStringLiteral("X"));
    EXPECT_EQ(huge->getLength(), (1 << 20) + 1);
    EXPECT_EQ(huge->getCharacter(500001), QStringLiteral("X"));
    // Of 1048577 characters this removes 2 to 1048576, the X among them, and leaves the first and
    // the last.
    huge->deleteMid(2, (1 << 20));
    EXPECT_EQ(huge->text, QStringLiteral("mm"));
}

} // namespace
