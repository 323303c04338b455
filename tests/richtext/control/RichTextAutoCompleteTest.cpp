/*
 * Tests word completion from the prefix before the caret to the options found for it, and how the
 * control draws and keeps focus when completion is on. The main path opens a control, inserts text
 * so that the caret ends up behind it, hands over a list and asks for the options. The prefix
 * comes back through a reference and the options as a list, whether the control or a host handler
 * supplies them. The list must be an lvalue, because setting it sorts the caller's own copy.
 */
#include "ControlFixture.h"

#include "richtext/model/RXInsertionPoint.h"

#include <QImage>

namespace {

class RichTextAutoComplete : public ControlFixture {
protected:
    // One paragraph of the text with the caret at its end and the completion list set.
    void openWithText(const QString& text, QStringList list) {
        // Pictures are allowed here for the test that inserts one between two pieces of text.
        control->setAllowPictures(true);
        open();
        doc().insertString(text, nullptr);
        // The list is a by-value parameter, so this sort touches only the local copy and a const
        // list such as completionFruit can be passed in.
        control->setAutoCompleteOptions(list);
    }

    QStringList options(QString& prefix) {
        QStringList found;
        control->getAutoCompleteOptions(prefix, found);
        return found;
    }
};

// The expected options stand in the order of the sorted list and in the letter case the prefix
// gives them, so their spelling can differ from the list's.
struct CompletionCase {
    const char* text;
    QStringList list;
    const char* prefix;
    QStringList options;
};

class RichTextCompletions : public RichTextAutoComplete, public ::testing::WithParamInterface<CompletionCase> {};

TEST_P(RichTextCompletions, PrefixBeforeTheCaretFindsTheEntriesThatBeginWithIt) {
    const CompletionCase& c = GetParam();
    openWithText(QString::fromUtf8(c.text), c.list);
    // Starts non-empty so that the cases expecting an empty prefix prove that the call overwrites
    // the old value.
    QString prefix = QStringLiteral("left over");
    EXPECT_EQ(options(prefix), c.options);
    EXPECT_EQ(prefix, QString::fromUtf8(c.prefix));
}

// Unsorted and in mixed case on purpose: "app" must still give "apple" before "apply", with the
// capital of "Apply" gone.
const QStringList completionFruit{QStringLiteral("banana"), QStringLiteral("Apply"), QStringLiteral("apple")};

INSTANTIATE_TEST_SUITE_P(
    Cases, RichTextCompletions,
    ::testing::Values(
        // The last character's case decides every option's.
        CompletionCase{"app", completionFruit, "app", {"apple", "apply"}},
        CompletionCase{"an APP", completionFruit, "APP", {"APPLE", "APPLY"}},
        CompletionCase{"apP", completionFruit, "apP", {"APPLE", "APPLY"}},
        CompletionCase{"b", completionFruit, "b", {"banana"}},
        CompletionCase{"cherry", completionFruit, "cherry", {}},
        // An entry no longer than the prefix is no completion.
        CompletionCase{"apple", {"applesauce", "Apple"}, "apple", {"applesauce"}},
        // Full stops belong to the prefix; other dividers end it.
        CompletionCase{"obj.na", {"obj.name", "obj.nap", "objects"}, "obj.na", {"obj.name", "obj.nap"}},
        CompletionCase{"a-b", {"banana"}, "b", {"banana"}},
        CompletionCase{"app ", completionFruit, "", {}},
        CompletionCase{"", completionFruit, "", {}},
        // Beyond ASCII every character is a word character, as in the control's words.
        CompletionCase{"un caf\xC3\xA9", {"caf\xC3\xA9s", "cafe"}, "caf\xC3\xA9", {"caf\xC3\xA9s"}},
        CompletionCase{"x \xCE\xB1\xCE\xB2", {"\xCE\xB1\xCE\xB2\xCE\xB3"}, "\xCE\xB1\xCE\xB2", {"\xCE\xB1\xCE\xB2\xCE\xB3"}},
        CompletionCase{"app", {}, "app", {}}));

TEST_F(RichTextAutoComplete, SettingTheListLeavesTheCallersListSorted) {
    open();
    QStringList list{QStringLiteral("banana"), QStringLiteral("Apply"), QStringLiteral("apple"),
                     QStringLiteral("Cherry")};
    control->setAutoCompleteOptions(list);
    // The order ignores case: by character code, "Apply" and "Cherry" would both come before
    // "apple".
    EXPECT_EQ(list, (QStringList{"apple", "Apply", "banana", "Cherry"}));
}

TEST_F(RichTextAutoComplete, BinarySearchFindsTheFirstEntryWithThePrefix) {
    const QStringList sorted{"apple", "Apply", "applesauce", "banana", "band", "cherry"};
    struct SearchCase {
        QStringList list;
        const char* prefix;
        qint64 index;
    };
    // "BAN" gives 3, the first of "banana" and "band". "cherry" gives 5, so an entry equal to the
    // prefix counts as found here, although the options leave such an entry out. "bz" falls
    // between "band" and "cherry", while "0" and "zebra" lie beyond the two ends.
    for (const SearchCase& c : {SearchCase{sorted, "app", 0}, SearchCase{sorted, "BAN", 3},
                                SearchCase{sorted, "cherry", 5}, SearchCase{sorted, "a", 0},
                                SearchCase{sorted, "bz", -1}, SearchCase{sorted, "0", -1},
                                SearchCase{sorted, "zebra", -1}, SearchCase{{}, "a", -1},
                                SearchCase{{"apple"}, "ap", 0}})
        EXPECT_EQ(RichText::PrefixBinarySearch(c.list, QString::fromUtf8(c.prefix)), c.index) << c.prefix;
}

TEST_F(RichTextAutoComplete, CaretPastTheParagraphsEndCountsAsItsEnd) {
    openWithText(QStringLiteral("app"), completionFruit);
    // Writes the offset straight into the insertion point, 40 in a paragraph of three characters,
    // and the prefix must still be the whole "app".
    doc().getInsertionPoint().io.offset = 40;
    EXPECT_EQ(control->getAutoCompletePrefix(doc().getInsertionPoint(), QStringLiteral("\\w"), QStringLiteral(".")),
              QStringLiteral("app"));
    doc().setInsertionPoint(0, 2, false);
    EXPECT_EQ(control->getAutoCompletePrefix(doc().getInsertionPoint(), QStringLiteral("\\w"), QStringLiteral(".")),
              QStringLiteral("ap"));
}

TEST_F(RichTextAutoComplete, PictureEndsThePrefix) {
    openWithText(QStringLiteral("ab"), completionFruit);
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);
    doc().insertPicture(image);
    doc().insertString(QStringLiteral("ap"), nullptr);
    QString prefix;
    // The paragraph now holds "ab", the picture and "ap"; a prefix read across the picture would
    // be "abap" and match nothing.
    EXPECT_EQ(options(prefix), (QStringList{"apple", "apply"}));
    EXPECT_EQ(prefix, QStringLiteral("ap"));
}

TEST_F(RichTextAutoComplete, HostThatAnswersTrueGivesPrefixAndOptions) {
    openWithText(QStringLiteral("app"), completionFruit);
    RXInsertionPoint* asked = nullptr;
    bool answer = true;
    // The handler captures locals by reference, so changing answer later switches its reply
    // without installing it again. It is valid only while the test body runs.
    control->events.AutoCompleteOptions = [&](RXInsertionPoint& at, QString& prefix, QStringList& found) {
        asked = &at;
        prefix = QStringLiteral("host");
        found = {QStringLiteral("hostile")};
        return answer;
    };
    QString prefix;
    EXPECT_EQ(options(prefix), QStringList{"hostile"});
    EXPECT_EQ(prefix, QStringLiteral("host"));
    // Compares addresses: the host is handed the document's own insertion point, not a copy.
    EXPECT_EQ(asked, &doc().getInsertionPoint());
    // False: what the host put in is dropped for the control's own answer.
    answer = false;
    EXPECT_EQ(options(prefix), (QStringList{"apple", "apply"}));
    EXPECT_EQ(prefix, QStringLiteral("app"));
}

} // namespace

namespace {

TEST_F(RichTextAutoComplete, CaretAtTheLineEndShowsThatCompletionsExist) {
    control->setMode(RichText::NormalView);
    openWithText(QStringLiteral("app"), {QStringLiteral("apple")});
    control->setAutoComplete(true);
    control->callGotFocus();
    // Both pictures come from the same calls in the same order, so the list is the only thing that
    // differs between them. copy() gives the result its own pixels, which a later redraw cannot
    // change.
    const auto drawn = [&](QStringList list) {
        control->setAutoCompleteOptions(list);
        control->blinkCaret(true);
        control->update(false, true);
        return control->getDisplayPicture()->copy();
    };
    const QImage withOptions = drawn({QStringLiteral("apple")});
    const QImage without = drawn({});
    EXPECT_NE(withOptions, without);
    // The mark is drawn only where the caret stands: away from the line's end, none.
    doc().setInsertionPoint(0, 1, false);
    // The two arguments may be evaluated in either order, which is harmless because each call sets
    // its own list before drawing.
    EXPECT_EQ(drawn({QStringLiteral("apple")}), drawn({}));
}

} // namespace

namespace {

// While the host shows its completion list, the focus going to that list is not the
// control losing it.
TEST_F(RichTextAutoComplete, FocusLostToTheHostsVisibleListIsNotTold) {
    open();
    recordEvents();
    control->callGotFocus();
    control->setAutoComplete(true);
    control->setAutoCompleteVisible(true);
    QFocusEvent out(QEvent::FocusOut, Qt::PopupFocusReason);
    // sendEvent delivers at once, so the log can be checked on the next line. The same event is
    // sent again below, leaving the visible flag as the only difference between the two outcomes.
    QCoreApplication::sendEvent(control, &out);
    EXPECT_FALSE(log.contains(QStringLiteral("LostFocus")));
    control->setAutoCompleteVisible(false);
    QCoreApplication::sendEvent(control, &out);
    EXPECT_TRUE(log.contains(QStringLiteral("LostFocus")));
}

} // namespace
