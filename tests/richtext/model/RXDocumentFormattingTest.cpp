// Character formatting of document ranges: the cut into paragraph pieces and what each
// operation hands its paragraphs.
#include "FormattingFixture.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXCharacterStyle.h"
#include "richtext/model/RXParagraph.h"

#include <algorithm>
#include <functional>

namespace rangeFormatting {

constexpr quint32 kRed = 0xFF0000;
constexpr quint32 kGreen = 0x00FF00;

// A bracketed item such as [cd|b] is one item of a paragraph, with its format letters after the
// bar, and " / " separates paragraphs. printedWithText() leaves out the empty runs a cut can
// produce, which printed() shows, but an empty paragraph's lone run still prints as [|b]. Tests
// that are not about empty runs compare the first form.
class RXDocumentFormatting : public FormattingFixture {
protected:
    // Sorted, so that the tests compare which paragraphs are dirty and do not depend on the order
    // in which the document lists them.
    QList<qint64> dirtyIndexes() const {
        QList<qint64> indexes = document->getDirtyIndexes();
        std::sort(indexes.begin(), indexes.end());
        return indexes;
    }
};

// The range is cut into one piece per paragraph: characters 2 to 4 of the first, the whole of the
// second and characters 0 to 1 of the third. Just the first and last need a run split; the middle
// run is changed whole.
TEST_F(RXDocumentFormatting, BoldAcrossThreeParagraphsCutsOnlyTheEnds) {
    setParagraphs({"[abcd]", "[efgh]", "[ijkl]"});
    document->selectSegment(0, 2, 2, 1);
    // Read after selectSegment(), so a higher count later can come only from the formatting call.
    const int told = control.selectionChanges;
    const RXInsertionOffset start = at(0, 2);
    const RXInsertionOffset end = at(2, 1);

    document->changeBoldStyle(&start, &end, true);

    EXPECT_EQ(printedWithText(), "[ab][cd|b] / [efgh|b] / [i|b][jkl]");
    // Cutting at a run's first character leaves an empty run before it, as paragraphs do.
    EXPECT_EQ(printed(), "[ab][cd|b] / [efgh|b] / [][i|b][jkl]");
    EXPECT_EQ(texts(), QStringList({"abcd", "efgh", "ijkl"}));
    EXPECT_EQ(dirtyIndexes(), (QList<qint64>{0, 1, 2}));
    // The selection is selected again, over the same range.
    EXPECT_GT(control.selectionChanges, told);
    // Both positions are filled in by getSelectionRange(). The expected values equal the range
    // passed to selectSegment(), since splitting runs adds items but moves no character.
    RXInsertionOffset selStart(document.get());
    RXInsertionOffset selEnd(document.get());
    document->getSelectionRange(selStart, selEnd);
    EXPECT_EQ(selStart.paragraph, 0);
    EXPECT_EQ(selStart.offset, 2);
    EXPECT_EQ(selEnd.paragraph, 2);
    EXPECT_EQ(selEnd.offset, 1);
}

// A caller may pass the later position as the start. Here (3, 1) to (1, 2) has to act as (1, 2) to
// (3, 1), and paragraph 0, which lies before both, must stay unformatted and out of the dirty
// list.
TEST_F(RXDocumentFormatting, AReversedRangeIsTakenFromItsEndToItsStart) {
    setParagraphs({"[zz]", "[abcd]", "[efgh]", "[ijkl]"});
    const RXInsertionOffset start = at(3, 1);
    const RXInsertionOffset end = at(1, 2);

    document->changeBoldStyle(&start, &end, true);

    EXPECT_EQ(printedWithText(), "[zz] / [ab][cd|b] / [efgh|b] / [i|b][jkl]");
    EXPECT_EQ(dirtyIndexes(), (QList<qint64>{1, 2, 3}));

    // Reversed inside one paragraph, which the paragraph indexes alone cannot reveal. Characters 1
    // to 3 are b and c, and the earlier bold starts at c, so the italic range covers two runs: b
    // becomes italic only, c bold and italic, and d keeps just its bold.
    const RXInsertionOffset late = at(1, 3);
    const RXInsertionOffset early = at(1, 1);
    document->changeItalicStyle(&late, &early, true);
    EXPECT_EQ(printedWithText(), "[zz] / [a][b|i][c|bi][d|b] / [efgh|b] / [i|b][jkl]");
}

// Covers the positions where a range can touch a paragraph without covering any of its text, as
// well as the plain inside, whole and crossing cases.
TEST_F(RXDocumentFormatting, EachPieceFollowsWhereTheRangeMeetsItsParagraph) {
    struct Case {
        const char* name;
        QStringList paragraphs;
        qint64 startParagraph, startOffset, endParagraph, endOffset;
        const char* expected;
    };
    // An end at offset 0 leaves a paragraph with text alone, but formats the single empty run of
    // an empty paragraph, so that [] becomes [|b]. A start at a paragraph's end likewise leaves
    // that paragraph unchanged. An end offset beyond the text, 9 in a paragraph of 2 characters,
    // counts as the paragraph's end.
    const Case cases[] = {
        {"inside one", {"[abcdefg]"}, 0, 2, 0, 5, "[ab][cde|b][fg]"},
        {"one whole", {"[abcdefg]"}, 0, 0, 0, 7, "[abcdefg|b]"},
        {"empty range", {"[abcdefg]"}, 0, 3, 0, 3, "[abcdefg]"},
        {"up to a start", {"[ab]", "[cd]", "[ef]", "[gh]"}, 0, 0, 2, 0, "[ab|b] / [cd|b] / [ef] / [gh]"},
        {"up to an empty paragraph", {"[ab]", "[cd]", "[]"}, 0, 0, 2, 0, "[ab|b] / [cd|b] / [|b]"},
        {"from a paragraph's end", {"[ab]", "[cd]"}, 0, 2, 1, 1, "[ab] / [c|b][d]"},
        {"from an empty paragraph", {"[]", "[cd]"}, 0, 0, 1, 1, "[|b] / [c|b][d]"},
        {"to the last paragraph's end", {"[ab]", "[cd]"}, 0, 1, 1, 2, "[a][b|b] / [cd|b]"},
        {"past the last paragraph's end", {"[ab]", "[cd]"}, 0, 1, 1, 9, "[a][b|b] / [cd|b]"},
        {"into the next", {"[ab]", "[cd]", "[ef]"}, 0, 1, 1, 1, "[a][b|b] / [c|b][d] / [ef]"},
    };
    for (const Case& c : cases) {
        // Each case starts from new paragraphs, as the cuts and bold of the case before would
        // otherwise show in its result.
        setParagraphs(c.paragraphs);
        const RXInsertionOffset start = at(c.startParagraph, c.startOffset);
        const RXInsertionOffset end = at(c.endParagraph, c.endOffset);
        document->changeBoldStyle(&start, &end, true);
        EXPECT_EQ(printedWithText(), c.expected) << c.name;
    }
}

// Two kinds of unusable end are told apart: a null pointer throws, while a position whose
// paragraph does not exist makes the call do nothing at all, without a dirty paragraph or a new
// selection.
TEST_F(RXDocumentFormatting, MissingEndsThrowAndEndsInNoParagraphChangeNothing) {
    setParagraphs({"[abcd]", "[efgh]"});
    document->selectSegment(0, 1, 1, 1);
    const int told = control.selectionChanges;
    const RXInsertionOffset start = at(0, 0);
    const RXInsertionOffset beyond = at(5, 1);

    EXPECT_THROW(document->changeBoldStyle(nullptr, &start, true), NilObjectException);
    EXPECT_THROW(document->changeFont(QStringLiteral("Courier New"), &start, nullptr), NilObjectException);
    // Tried in both orders, because a range may be given reversed and the missing paragraph can
    // then be at either side.
    document->changeBoldStyle(&start, &beyond, true);
    document->changeBoldStyle(&beyond, &start, true);

    EXPECT_EQ(printed(), "[abcd] / [efgh]");
    EXPECT_TRUE(document->getDirtyIndexes().isEmpty());
    EXPECT_EQ(control.selectionChanges, told);
}

// A tab and a picture take one position each, so offsets 1 to 5 cover b, the tab, the picture and
// c. All three calls use the same range; the first one makes the cuts and the others find the
// pieces already there.
TEST_F(RXDocumentFormatting, UnderlineReachesEveryItemWhereBoldAndColourTakeRunsOnly) {
    setParagraphs({"[ab][TAB][PIC][cd]"});
    const RXInsertionOffset start = at(0, 1);
    const RXInsertionOffset end = at(0, 5);

    document->changeBoldStyle(&start, &end, true);
    document->changeTextColor(&start, &end, kRed);
    document->changeUnderlineStyle(&start, &end, true);

    EXPECT_EQ(printedWithText(), "[a][b|bu][TAB][PIC][c|bu][d]");
    for (const auto& candidate : document->getParagraph(0)->items) {
        if (dynamic_cast<RXStyleRun*>(candidate.get())) {
            // A cut may leave an empty run, whose formatting says nothing about the characters
            // reached.
            if (candidate->getLength() > 0) {
                // On runs, colour and underline must agree: both are set on b and c, and neither
                // on a and d.
                EXPECT_EQ(candidate->textColor == kRed, candidate->underline)
                    << candidate->getText(false).toStdString();
            }
            continue;
        }
        // Only the tab and the picture get here. They have a text colour field too, so the second
        // check shows that the colour call passed them over.
        EXPECT_TRUE(candidate->underline);
        EXPECT_NE(candidate->textColor, kRed);
    }
}

// What one operation does to a run it reaches, and whether it reaches tabs and pictures.
struct OperationCase {
    const char* name;
    std::function<void(RXDocument&, const RXInsertionOffset*, const RXInsertionOffset*)> apply;
    // Asked of single items, both in the range and outside it, so it must be false for an item
    // that still has its starting values.
    std::function<bool(const RXObject&)> changed;
    // The answer expected from the predicate for a tab or picture inside the range; runs in the
    // range must be changed either way.
    bool everyItem;
};

// Each operation runs over a range that starts inside the first run of one paragraph and ends
// inside the last run of the next. One pass thus checks a first piece, whole items, a last piece
// and the untouched text on both sides.
TEST_F(RXDocumentFormatting, EachOperationHandsItsValuesToEveryPiece) {
    auto style = std::make_shared<RXCharacterStyle>(&control, QStringLiteral("Green"));
    style->setTextColor(kGreen);
    style->setItalic(true);
    document->addCharacterStyle(style);
    const qint64 styleId = style->getId();
    // Gives null for a tab or picture, so a predicate that begins with asRun(i) answers false for
    // them before it reads a field that belongs to runs.
    const auto asRun = [](const RXObject& item) { return dynamic_cast<const RXStyleRun*>(&item); };

    const OperationCase cases[] = {
        {"background", [](auto& d, auto s, auto e) { d.changeBackgroundColor(s, e, kGreen); },
         [](const RXObject& i) { return i.useBackgroundColor() && i.getBackgroundColor() == kGreen; }, true},
        {"mark", [](auto& d, auto s, auto e) { d.changeMark(s, e, kRed); },
         [](const RXObject& i) { return i.marked && i.markColor == kRed; }, true},
        {"text colour", [](auto& d, auto s, auto e) { d.changeTextColor(s, e, kRed); },
         [](const RXObject& i) { return i.textColor == kRed; }, false},
        {"font", [](auto& d, auto s, auto e) { d.changeFont(QStringLiteral("Courier New"), s, e); },
         [asRun](const RXObject& i) { return asRun(i) && asRun(i)->font() == QStringLiteral("Courier New"); },
         false},
        {"size", [](auto& d, auto s, auto e) { d.changeSize(31, s, e); },
         [asRun](const RXObject& i) { return asRun(i) && asRun(i)->getFontSize() == 31; }, false},
        {"bigger", [](auto& d, auto s, auto e) { d.makeFontBigger(s, e); },
         [asRun](const RXObject& i) { return asRun(i) && asRun(i)->getFontSize() == 13; }, false},
        {"smaller", [](auto& d, auto s, auto e) { d.makeFontSmaller(s, e); },
         [asRun](const RXObject& i) { return asRun(i) && asRun(i)->getFontSize() == 11; }, false},
        {"opacity", [](auto& d, auto s, auto e) { d.changeOpacity(40.0, s, e); },
         [](const RXObject& i) { return i.rare().colorOpacity == 40.0; }, true},
        {"shadow", [](auto& d, auto s, auto e) { d.ChangeShadow(true, kRed, 1.0, 2.0, 3.0, 4.0, s, e); },
         [](const RXObject& i) {
             // The four numbers differ from each other, so two of them handed on in the wrong
             // order would make the comparison fail.
             return i.rare().hasShadow && i.rare().shadowColor == kRed && i.rare().shadowOffset == 1.0 &&
                    i.rare().shadowBlur == 2.0 && i.rare().shadowOpacity == 3.0 &&
                    i.rare().shadowAngle == 4.0;
         },
         true},
        {"link",
         [](auto& d, auto s, auto e) { d.ChangeHyperLink(s, e, QStringLiteral("https://a.example"), true); },
         [](const RXObject& i) {
             return i.rare().HyperLink == QStringLiteral("https://a.example") && i.rare().inNewWindow;
         },
         true},
        {"link colours",
         [](auto& d, auto s, auto e) {
             d.ChangeHyperLinkColor(s, e, 0x000001, 0x000002, 0x000003, 0x000004, true, false, true, false);
         },
         [](const RXObject& i) {
             // The underline flags are stored negated: the arguments true, false, true, false ask
             // for underlines in the normal and visited states, so only the rollover and disabled
             // "no underline" flags end up set.
             return i.rare().useCustomHyperLinkColor && i.hyperLinkColor == 0x000001 &&
                    i.hyperLinkColorRollover == 2 && i.hyperLinkColorVisited == 3 &&
                    i.hyperLinkColorDisabled == 4 && !i.rare().noHyperlinkUlNormal &&
                    i.rare().noHyperlinkUlRollover && !i.rare().noHyperlinkUlVisited &&
                    i.rare().noHyperlinkUlDisabled;
         },
         true},
        {"upper case", [](auto& d, auto s, auto e) { d.changeToUpperCase(s, e); },
         [asRun](const RXObject& i) { return asRun(i) && asRun(i)->text == asRun(i)->text.toUpper(); },
         false},
        {"strike-through", [](auto& d, auto s, auto e) { d.changeStrikeThrough(s, e, true); },
         [](const RXObject& i) { return i.strikeThrough; }, true},
        {"superscript", [](auto& d, auto s, auto e) { d.changeSuperscript(s, e, true); },
         [asRun](const RXObject& i) {
             // Superscript changes the size along with the level: the 12-point run reports 7
             // points afterwards.
             return asRun(i) && asRun(i)->scriptLevel == 1 && asRun(i)->getFontSize() == 7;
         },
         false},
        {"subscript", [](auto& d, auto s, auto e) { d.changeSubscript(s, e, true); },
         [asRun](const RXObject& i) { return asRun(i) && asRun(i)->scriptLevel == -1; }, false},
        {"character style", [styleId](auto& d, auto s, auto e) { d.changeCharacterStyle(s, e, styleId); },
         [asRun, styleId](const RXObject& i) {
             // Besides recording the style's id, the run takes over the style's values, here
             // italic and green.
             return asRun(i) && asRun(i)->italic && i.textColor == kGreen && asRun(i)->getCharacterStyle() == styleId;
         },
         false},
        {"with a style", [style](auto& d, auto s, auto e) { d.updateWithStyle(s, e, style.get()); },
         [asRun](const RXObject& i) { return asRun(i) && asRun(i)->italic && i.textColor == kGreen; }, false},
    };
    for (const OperationCase& c : cases) {
        setParagraphs({"[ab][TAB][cd]", "[ef][PIC][gh]"});
        for (qint64 p = 0; p < 2; ++p) {
            for (const auto& i : document->getParagraph(p)->items) {
                // The size must be known before the call, as the bigger, smaller and superscript
                // cases expect 13, 11 and 7 from a start of 12. Tabs and pictures are skipped
                // because the size belongs to runs.
                if (auto* r = dynamic_cast<RXStyleRun*>(i.get()))
                    r->setFontSize(12);
            }
        }
        // Offset 1 falls between a and b, and offset 4 follows e, f, the picture and g. After the
        // cuts paragraph 0 holds a, b, the tab and cd, and paragraph 1 holds ef, the picture, g
        // and h; the item indexes below rely on this.
        const RXInsertionOffset start = at(0, 1);
        const RXInsertionOffset end = at(1, 4);
        c.apply(*document, &start, &end);

        EXPECT_FALSE(c.changed(*item(0, 0))) << c.name << ": before the range";
        EXPECT_TRUE(c.changed(*item(0, 1))) << c.name << ": the first piece";
        // Compared with the table's flag instead of being required true, so a run-only operation
        // that reached the tab fails as well.
        EXPECT_EQ(c.changed(*item(0, 2)), c.everyItem) << c.name << ": a tab";
        EXPECT_TRUE(c.changed(*item(0, 3))) << c.name;
        EXPECT_TRUE(c.changed(*item(1, 0))) << c.name;
        EXPECT_EQ(c.changed(*item(1, 1)), c.everyItem) << c.name << ": a picture";
        EXPECT_TRUE(c.changed(*item(1, 2))) << c.name << ": the last piece";
        EXPECT_FALSE(c.changed(*item(1, 3))) << c.name << ": after the range";
    }
}

// The range covers both paragraphs whole, so no run is split and the same two runs can be compared
// before and after.
TEST_F(RXDocumentFormatting, TheCharacterStyleAndTheLinkCanBeTakenOffAgain) {
    setParagraphs({"[abc]", "[def]"});
    auto style = std::make_shared<RXCharacterStyle>(&control, QStringLiteral("Loud"));
    style->setBold(true);
    document->addCharacterStyle(style);
    const RXInsertionOffset start = at(0, 0);
    const RXInsertionOffset end = at(1, 3);

    document->changeCharacterStyle(&start, &end, style->getId());
    document->ChangeHyperLink(&start, &end, QStringLiteral("https://b.example"), false);
    EXPECT_EQ(printed(), "[abc|bk] / [def|bk]");

    // Id 0 stands for no character style: the bold that came from the style goes away with it.
    document->changeCharacterStyle(&start, &end, 0);
    document->removeHyperLink(&start, &end);
    EXPECT_EQ(printed(), "[abc] / [def]");
    // Removing the link also puts the run's link colour back to the control's own.
    EXPECT_EQ(run(1, 0)->hyperLinkColor, control.hyperLinkColor);
}

// The flag passed in has no effect: true and false both clear the bius^ formats. The m of the
// second run survives although that run is in the range as well.
TEST_F(RXDocumentFormatting, PlainIsTheSameWhateverTheValue) {
    for (bool value : {true, false}) {
        setParagraphs({"[ab|bius^][cd|m]"});
        // Colour does not appear in the printed form, so it is set and checked on the run itself.
        run(0, 0)->textColor = kRed;
        const RXInsertionOffset start = at(0, 0);
        const RXInsertionOffset end = at(0, 4);
        document->changePlainStyle(&start, &end, value);
        EXPECT_EQ(printed(), "[ab][cd|m]") << value;
        EXPECT_EQ(run(0, 0)->textColor, 0u);
    }
}

// The first paragraph starts at the upper limit and the second at the lower one, so every call
// steps at least one run.
TEST_F(RXDocumentFormatting, SizeStepsStopAtOneAndOneThousandPoints) {
    setParagraphs({"[ab]", "[cd]"});
    run(0, 0)->setFontSize(1000);
    run(1, 0)->setFontSize(1);
    const RXInsertionOffset start = at(0, 0);
    const RXInsertionOffset end = at(1, 2);

    document->makeFontBigger(&start, &end);
    EXPECT_EQ(run(0, 0)->getFontSize(), 1000);
    EXPECT_EQ(run(1, 0)->getFontSize(), 2);
    document->makeFontSmaller(&start, &end);
    // The second step down takes 1000 to 998 in total, while the other run, which went from 1 to 2
    // and back to 1, stays at 1 instead of reaching 0.
    document->makeFontSmaller(&start, &end);
    EXPECT_EQ(run(0, 0)->getFontSize(), 998);
    EXPECT_EQ(run(1, 0)->getFontSize(), 1);
}

// The range begins at the second l of hello. Whether a letter starts a word is judged with the
// text before the range, so that l stays small, while world, next and one each get a capital.
TEST_F(RXDocumentFormatting, TitleCaseFromInsideAWordLeavesItsLetterSmall) {
    setParagraphs({"[hello world]", "[next one]"});
    const RXInsertionOffset start = at(0, 3);
    const RXInsertionOffset end = at(1, 8);

    document->changeToTitleCase(&start, &end);

    EXPECT_EQ(texts(), QStringList({"hello World", "Next One"}));
    const RXInsertionOffset lowStart = at(0, 0);
    document->changeToLowerCase(&lowStart, &end);
    EXPECT_EQ(texts(), QStringList({"hello world", "next one"}));
}

// Unlike the change calls above, updateWithStyle() does not select the selection again, so the
// control's count must not move.
TEST_F(RXDocumentFormatting, AStyleAppliedDirectlyLeavesTheSelectionAlone) {
    setParagraphs({"[abcd]"});
    document->selectSegment(0, 0, 0, 4);
    const int told = control.selectionChanges;
    const RXInsertionOffset start = at(0, 1);
    const RXInsertionOffset end = at(0, 3);
    run(0, 0)->textColor = kRed;

    // A null style is accepted and changes nothing, so the run keeps its red.
    document->updateWithStyle(&start, &end, nullptr);
    EXPECT_EQ(run(0, 0)->textColor, kRed);
    auto bold = std::make_shared<RXCharacterStyle>(&control, QStringLiteral("Bold"));
    bold->setBold(true);
    document->updateWithStyle(&start, &end, bold.get());

    EXPECT_EQ(printed(), "[a][bc|b][d]");
    // The style sets only bold, yet the run's own red is gone: applying a style replaces the
    // colour too.
    EXPECT_EQ(run(0, 1)->textColor, 0u);
    EXPECT_EQ(control.selectionChanges, told);

    // Without a selection the change is made and nothing is selected.
    document->setSelectionRange();
    // The two positions are still valid, as they count characters and the earlier cuts left the
    // text alone.
    document->changeItalicStyle(&start, &end, true);
    EXPECT_FALSE(document->isSelected());
}

} // namespace rangeFormatting
