/*
 * Checks spelling at two levels: which words SpellCheck returns for a text, and which words the
 * highlighter underlines while a text is typed. Placeholders such as %T are passed over, and
 * marking leaves the text alone. One loaded dictionary can serve several text areas. Without a
 * dictionary the areas work unmarked, and a single line goes to the error log or to a writer
 * handed to the constructor.
 */
#include "ui/notifications/spellcheck/SpellCheck.h"
#include "ui/notifications/spellcheck/SpellCheckHighlighter.h"

#include "app/shell/PXR_clsBugReporter.h"
#include "support/TempDataHome.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace {
// The words a highlighter marked in the first block of an area, as the user sees them.
QStringList underlined(const QPlainTextEdit& area) {
    QStringList words;
    const QTextBlock block = area.document()->firstBlock();
    // The marks are in the layout's formats, apart from the document's own text, so toPlainText()
    // does not show them. Just the first block is read, so a test's text must have no line break.
    for (const QTextLayout::FormatRange& range : block.layout()->formats())
        if (range.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
            words << block.text().mid(range.start, range.length);
    return words;
}

// The dictionary is loaded once for the whole suite, as the window loads it once.
std::shared_ptr<const SpellCheck> dictionary() {
    static const auto shared = std::make_shared<const SpellCheck>();
    return shared;
}

struct WordsCase {
    const char* text;
    QStringList misspelt;
};

class SpellCheckWords : public ::testing::TestWithParam<WordsCase> {};

TEST_P(SpellCheckWords, MarksTheMisspeltWordsAndNothingElse) {
    // Without a dictionary no word is reported, so the cases that expect an empty list would pass
    // with nothing checked.
    ASSERT_TRUE(dictionary()->isLoaded()) << "Debian's hunspell-en-us is installed by the setup script";
    const QString text = QString::fromUtf8(GetParam().text);
    QStringList words;
    // Spans are cut from the decoded QString, not from the UTF-8 bytes: the dash in the last case
    // is three bytes but one character.
    for (const SpellCheck::Span& span : dictionary()->misspeltWords(text))
        words << text.mid(span.start, span.length);
    EXPECT_EQ(words, GetParam().misspelt);
}

// "2nd" and "10" are not reported, an apostrophe inside a word belongs to it while quotes around
// it do not, and a dash without blanks still separates "Teh" from "alarm".
INSTANTIATE_TEST_SUITE_P(Texts, SpellCheckWords,
                         ::testing::Values(WordsCase{"Teh alarm at %T", {"Teh"}},
                                           WordsCase{"Time Stamp:  %T System Mode:  %M Alarm Count: %A", {}},
                                           WordsCase{"%T%M(%L) %E", {}},
                                           WordsCase{"The station's 2nd strike don't recieve", {"recieve"}},
                                           WordsCase{"'quoted' words and \"wrods\"", {"wrods"}},
                                           WordsCase{"Lightning within 10 miles. Seek shelter!", {}},
                                           WordsCase{"", {}}, WordsCase{"   \t  ", {}},
                                           WordsCase{"Teh\u2014alarm \u00abxyzzq\u00bb", {"Teh", "xyzzq"}}));

TEST(SpellCheckHighlighter, UnderlinesAMisspeltWordAsItIsTypedButNotAPlaceholder) {
    QPlainTextEdit area;
    SpellCheckHighlighter::attach(&area, dictionary());
    QTest::keyClicks(&area, "Teh alarm at %T");
    EXPECT_EQ(underlined(area), QStringList{"Teh"});
    EXPECT_EQ(area.toPlainText(), "Teh alarm at %T") << "marking leaves the text as typed";

    // Nothing follows the word, so one at the very end of the text is marked too. Typing over the
    // whole selection then has to take the old marks away.
    QTest::keyClicks(&area, " recieved");
    EXPECT_EQ(underlined(area), (QStringList{"Teh", "recieved"}));
    area.selectAll();
    QTest::keyClicks(&area, "The alarm");
    EXPECT_TRUE(underlined(area).isEmpty()) << "a corrected text loses its marks";
}

TEST(SpellCheckHighlighter, TwoAreasShareOneDictionary) {
    // Not dictionary(), whose static pointer would be counted too. The 3 owners are this variable
    // and one for each highlighter, so attaching shares the dictionary and does not load another.
    const auto shared = std::make_shared<const SpellCheck>();
    QPlainTextEdit message;
    QPlainTextEdit shortMessage;
    SpellCheckHighlighter::attach(&message, shared);
    SpellCheckHighlighter::attach(&shortMessage, shared);
    EXPECT_EQ(shared.use_count(), 3);
    QTest::keyClicks(&message, "Teh");
    QTest::keyClicks(&shortMessage, "alarm wrod");
    EXPECT_EQ(underlined(message), QStringList{"Teh"});
    EXPECT_EQ(underlined(shortMessage), QStringList{"wrod"});
}

TEST(SpellCheck, WithoutTheDictionaryTheAreaWorksUnmarkedAndTheErrorLogGetsOneLine) {
    // Has to exist before the SpellCheck is built, so that the log line goes to this temporary
    // home.
    TempDataHome home;
    const QString missing = home.path() + QStringLiteral("/no_such_dictionary");
    const auto spellCheck = std::make_shared<const SpellCheck>(missing);
    EXPECT_FALSE(spellCheck->isLoaded());
    EXPECT_FALSE(spellCheck->isMisspelt("Teh"));

    QPlainTextEdit message;
    QPlainTextEdit shortMessage;
    SpellCheckHighlighter::attach(&message, spellCheck);
    SpellCheckHighlighter::attach(&shortMessage, spellCheck);
    QTest::keyClicks(&message, "Teh alarm at %T");
    QTest::keyClicks(&shortMessage, "wrod");
    EXPECT_EQ(message.toPlainText(), "Teh alarm at %T");
    EXPECT_TRUE(underlined(message).isEmpty());
    EXPECT_TRUE(underlined(shortMessage).isEmpty());

    QFile log(PXR_clsBugReporter::LogFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << "the error log was written";
    const QString text = QString::fromUtf8(log.readAll());
    // Still one line after two areas and many keystrokes: the missing dictionary is reported on
    // loading, not for each word.
    EXPECT_EQ(text.count(QStringLiteral("Spell-checking is off")), 1) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), 1) << "one line";
    EXPECT_TRUE(text.contains(missing)) << "names the dictionary it looked for";
}

TEST(SpellCheck, AHandedInLogWriterGetsTheLineInsteadOfTheErrorLog) {
    QStringList lines;
    // The writer is called during construction and captures lines by reference, so lines must be
    // declared first.
    SpellCheck spellCheck(QStringLiteral("/nonexistent/en_XX"), [&](const QString& line) { lines << line; });
    EXPECT_FALSE(spellCheck.isLoaded());
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains("/nonexistent/en_XX"));
    EXPECT_TRUE(spellCheck.misspeltWords("Teh wrod").isEmpty());
}
} // namespace
