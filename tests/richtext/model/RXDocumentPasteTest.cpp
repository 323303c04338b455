#include "ModelFixture.h"
#include "ParagraphNotation.h"

#include "richtext/model/RXCustom.h"
#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/RXStyleRun.h"
#include "richtext/model/RXTab.h"

#include <QStringList>

#include <algorithm>
#include <functional>

// Pasting text with tabs and line ends at the caret. The document puts the pieces of one
// paragraph in together; the reference here puts each piece in on its own, as typing
// them one by one would, and everything a caller can see must come out the same.
class RXDocumentPasteTest : public ModelFixture {
protected:
    struct Start {
        QStringList paragraphs; // in item notation
        qint64 paragraph, offset;
        // A selection to replace, from (paragraph, offset) to (paragraph, offset); none
        // when the end paragraph is -1.
        qint64 fromParagraph = 0, fromOffset = 0, toParagraph = -1, toOffset = 0;
    };

    RXInsertionPoint& caret() { return document->getInsertionPoint(); }

    // The same ids, items, lines and caret for every run of one start.
    void setUp(const Start& start) {
        RXUtilities::setLastID(5000);
        document->clearParagraphs();
        for (qint64 i = 0; i < start.paragraphs.size(); ++i)
            paragraphWith(i, ParagraphNotation::read(control, start.paragraphs[i]));
        document->compose();
        // Unset first: a placement equal to the one before would keep that one's bias.
        caret().reset();
        caret().setInsertionPoint(start.paragraph, start.offset, true, false);
        if (start.toParagraph >= 0)
            document->selectSegment(start.fromParagraph, start.fromOffset, start.toParagraph, start.toOffset);
        control.insertionPointChanges.clear();
        control.selectionChanges = 0;
    }

    // The text's pieces one at a time, each tab through the document's tab insertion and
    // each text through the paragraph's, at a caret offset over freshly numbered items.
    void pastePieceByPiece(const QString& text) {
        const QString prepared = RXUtilities::prepareText(text);
        if (prepared.isEmpty() || !caret().getCurrentParagraph())
            return;
        for (const QString& segment : RXDocument::segmentString(prepared)) {
            if (document->isSelected())
                document->deleteSelected();
            if (segment == QStringLiteral("\r")) {
                if (const auto second = document->insertNewParagraph(caret().getOffset()))
                    second->setPageBreak(false);
            } else if (segment == QStringLiteral("\t")) {
                document->insertTabCharacter(caret().getOffset());
            } else {
                RXParagraph* paragraph = caret().getCurrentParagraph();
                const qint64 offset = std::min(caret().io.offset, paragraph->getLength());
                paragraph->updatePositions(false);
                paragraph->insertString(offset, segment);
                paragraph->setComposeLinesHint(offset);
                caret().setInsertionPoint(paragraph->getAbsoluteIndex(), offset + segment.size(), true,
                                          false);
                paragraph->updatePositions(false);
            }
        }
        document->markDirtyParagraphsForSpellCheck();
    }

    // Everything the paste leaves for others to see, as lines of text; the items' numbers
    // as anyone reading them gets them, after numbering what is due. The caret's moves on
    // the way are not compared: the pieces of one paragraph move it once.
    QStringList state() {
        QStringList out;
        for (qint64 i = 0; i < document->getParagraphCount(); ++i) {
            const auto paragraph = document->getParagraph(i);
            paragraph->updatePositions(false);
            out << QStringLiteral("paragraph %1 index %2 dirty %3 spelling %4 hint %5 break %6 %7")
                       .arg(i)
                       .arg(paragraph->getAbsoluteIndex())
                       .arg(paragraph->isDirty())
                       .arg(paragraph->isSpellingDirty())
                       .arg(paragraph->characterInsertionPoint)
                       .arg(paragraph->getPageBreak())
                       .arg(ParagraphNotation::print(*paragraph));
            for (const auto& item : paragraph->items) {
                QString line = QStringLiteral("  id %1 at %2-%3 in %4")
                                   .arg(item->getId())
                                   .arg(item->getStartPosition())
                                   .arg(item->getEndPosition())
                                   .arg(item->getParagraph() == paragraph.get());
                if (const auto* run = dynamic_cast<const RXStyleRun*>(item.get()))
                    line += QStringLiteral(" font %1 %2 colour %3 misspelled %4 saved %5 link %6")
                                .arg(run->font())
                                .arg(run->fontSize())
                                .arg(run->textColor)
                                .arg(run->misspelled)
                                .arg(run->isSaved())
                                .arg(run->rare().HyperLink);
                out << line;
            }
        }
        QList<qint64> dirty = document->getDirtyIndexes();
        std::sort(dirty.begin(), dirty.end());
        QStringList dirtyText;
        for (qint64 index : dirty)
            dirtyText << QString::number(index);
        out << QStringLiteral("dirty paragraphs %1 selected %2 selection changes %3")
                   .arg(dirtyText.join(QLatin1Char(',')))
                   .arg(document->isSelected())
                   .arg(control.selectionChanges);
        out << QStringLiteral("caret %1 %2 %3 x %4 part %5")
                   .arg(caret().io.paragraph)
                   .arg(caret().io.offset)
                   .arg(caret().io.bias)
                   .arg(caret().caretOffset)
                   .arg(caret().currentProxyParagraph);
        return out;
    }

    // The caret's moves: one for each paragraph the pieces went into, the last to where the
    // caret stands.
    void expectOneMovePerParagraph(const QString& text) {
        const qsizetype paragraphs = RXUtilities::prepareText(text).count(QLatin1Char('\r')) + 1;
        const auto& moves = control.insertionPointChanges;
        EXPECT_LE(qsizetype(moves.size()), 2 * paragraphs + 1);
        if (!moves.empty()) {
            EXPECT_EQ(moves.back().current.paragraph, caret().io.paragraph);
            EXPECT_EQ(moves.back().current.offset, caret().io.offset);
        }
    }
};

TEST_F(RXDocumentPasteTest, PastingAllPiecesAtOnceEndsAsPastingThemOneByOne) {
    const Start starts[] = {
        {{"[storm cell]"}, 0, 0},                                // the start of a run
        {{"[storm cell]"}, 0, 5},                                // the middle of a run
        {{"[storm cell]"}, 0, 10},                               // the end of a run
        {{"[storm cell]"}, 0, 11},                               // just after the end
        {{"[ab|b][cd|i]"}, 0, 2},                                // between two styles
        {{"[ab][PIC][cd]"}, 0, 2},                               // before a picture
        {{"[ab][PIC][cd]"}, 0, 3},                               // after a picture
        {{"[PIC]"}, 0, 1},                                       // after a lone picture
        {{"[ab][MARK][cd]"}, 0, 2},                              // before a marker
        {{"[ab][][cd]"}, 0, 2},                                  // before an empty run
        {{"[ab][TAB][cd]"}, 0, 2},                               // before a tab
        {{"[ab][TAB][cd]"}, 0, 3},                               // after a tab
        {{"[ab][TAB]"}, 0, 3},                                   // after a closing tab
        {{"[go|k][on]"}, 0, 2},                                  // at a link's end
        {{"[go|k]"}, 0, 2},                                      // at a closing link's end
        {{"[go|k][to|k]"}, 0, 2},                                // between two links
        {{"[go|k][MARK][on]"}, 0, 2},                            // a link, then a marker
        {{"[]"}, 0, 0},                                          // an empty paragraph
        {{"[storm cell]", "[near the mill]"}, 1, 4},             // a later paragraph
        {{"[storm cell]"}, 0, 5, 0, 2, 0, 8},                    // a selection replaced
        {{"[storm cell]", "[near the mill]"}, 0, 5, 0, 5, 1, 4}, // a selection over two
    };
    const QString texts[] = {
        QStringLiteral("\t"),
        QStringLiteral("\t\t\t\t\t"),
        QStringLiteral("storm\tcell\t12 km"),
        QStringLiteral("\tlead"),
        QStringLiteral("trail\t"),
        QStringLiteral("\t\tx\t\ty\t\t"),
        QStringLiteral("a\tb\r\n\tc\n\t"),
        QStringLiteral("x\r\t\ty\rz\t"),
        QStringLiteral("\r\t"),
        QStringLiteral("word"),
    };
    for (const bool spellCheck : {false, true}) {
        control.spellCheckWhileTyping = spellCheck;
        for (const Start& start : starts) {
            for (const QString& text : texts) {
                const QString label = QStringLiteral("%1 at %2:%3, paste \"%4\", spell check %5")
                                          .arg(start.paragraphs.join(QStringLiteral(" / ")))
                                          .arg(start.paragraph)
                                          .arg(start.offset)
                                          .arg(QString(text)
                                                   .replace(QLatin1Char('\t'), QStringLiteral("\\t"))
                                                   .replace(QLatin1Char('\r'), QStringLiteral("\\r"))
                                                   .replace(QLatin1Char('\n'), QStringLiteral("\\n")))
                                          .arg(spellCheck);
                setUp(start);
                pastePieceByPiece(text);
                const QStringList expected = state();
                setUp(start);
                document->insertString(text, nullptr);
                EXPECT_EQ(state().join(QLatin1Char('\n')).toStdString(),
                          expected.join(QLatin1Char('\n')).toStdString())
                    << label.toStdString();
                SCOPED_TRACE(label.toStdString());
                expectOneMovePerParagraph(text);
            }
        }
    }
}

TEST_F(RXDocumentPasteTest, TextAfterAPastedTabStaysAtTheCaret) {
    struct Case {
        QString start;
        qint64 offset;
        QString text;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("[storm cell]"), 5, QStringLiteral("\tx"), QStringLiteral("storm\tx cell")},
        {QStringLiteral("[storm cell]"), 0, QStringLiteral("\tx"), QStringLiteral("\txstorm cell")},
        {QStringLiteral("[storm cell]"), 5, QStringLiteral("a\tb\tc"), QStringLiteral("storma\tb\tc cell")},
        {QStringLiteral("[ab][PIC][cd]"), 2, QStringLiteral("x\t\ty"), QStringLiteral("abx\t\ty cd")},
    };
    for (const Case& c : cases) {
        setUp({{c.start}, 0, c.offset});
        document->insertString(c.text, nullptr);
        EXPECT_EQ(document->getParagraph(0)->getText(false), c.expected) << c.text.toStdString();
        EXPECT_EQ(caret().io.offset, c.offset + c.text.size()) << c.text.toStdString();
    }
}

// A paste that lands in front of a tab, picture or object at the start of a paragraph (a
// line end just before such an item leaves it there) goes in front of it, in its own order,
// whether the paragraph was split by the paste itself or by a Return composed before it.
class RXDocumentPasteBeforeLeadingItemTest : public ModelFixture {
protected:
    RXDocumentPasteBeforeLeadingItemTest() { control.allowPictures = true; }

    RXInsertionPoint& caret() { return document->getInsertionPoint(); }

    // "ab", the item, "cd" (bold) in one composed paragraph, the caret after "ab".
    void start(const std::shared_ptr<RXObject>& item) {
        leading = item;
        auto before = std::make_shared<RXStyleRun>(&control, QStringLiteral("ab"), true, -1);
        auto after = std::make_shared<RXStyleRun>(&control, QStringLiteral("cd"), true, -1);
        after->bold = true;
        document->clearParagraphs();
        paragraphWith(0, {before, item, after});
        document->compose();
        caret().reset();
        caret().setInsertionPoint(0, 2, true, false);
    }

    // The paragraph's items in order: a run's text, "#" for the item the paragraph started
    // with, "\t" for any other tab, "P" for any other picture.
    QString shown(RXParagraph& paragraph) const {
        QString out;
        for (qint64 i = 0; i < paragraph.getItemCount(); ++i) {
            const auto item = paragraph.getItem(i);
            if (item == leading)
                out += QLatin1Char('#');
            else if (dynamic_cast<RXTab*>(item.get()))
                out += QLatin1Char('\t');
            else if (dynamic_cast<RXPicture*>(item.get()))
                out += QLatin1Char('P');
            else
                out += item->getText(false);
        }
        return out;
    }

    std::shared_ptr<RXObject> leading;
};

TEST_F(RXDocumentPasteBeforeLeadingItemTest, PastedContentKeepsItsOrderInFrontOfTheItem) {
    using Make = std::function<std::shared_ptr<RXObject>(IRichTextControl*)>;
    const std::pair<const char*, Make> kinds[] = {
        {"tab",
         [](IRichTextControl* c) {
             return std::make_shared<RXTab>(c, true);
         }},
        {"picture",
         [](IRichTextControl* c) {
             return std::make_shared<RXPicture>(c, RXPicture::createNewPicture(4, 4), true, false);
         }},
        {"custom object",
         [](IRichTextControl* c) {
             return std::make_shared<RXCustom>(c, 5, 5, true);
         }},
    };
    using Paste = std::function<void(RXDocument&, const QString&)>;
    const Paste asText = [](RXDocument& d, const QString& text) {
        d.insertString(text, nullptr);
    };
    const Paste asRtf = [](RXDocument& d, const QString& text) {
        d.insertRtfString(text.toUtf8());
    };
    const Paste asXml = [](RXDocument& d, const QString& text) {
        d.insertXml(text, false, false);
    };
    // The control's tab and picture commands put one item in at the caret; a text that
    // begins with a line end types it first.
    const Paste asTabItem = [this](RXDocument& d, const QString& text) {
        if (text.startsWith(QLatin1Char('\r')))
            d.insertString(QStringLiteral("\r"), nullptr);
        d.insertObject(std::make_shared<RXTab>(&control, true));
    };
    const QString xmlTail = QStringLiteral("<RXStyleRun t=\"X\"/></RXParagraph></Paragraphs></x>");
    struct Case {
        const char* name;
        Paste paste;
        // The whole paste, its line end first; and what follows that line end on its own.
        QString splitting, rest;
        QString expected;
    };
    const Case cases[] = {
        {"text", asText, QStringLiteral("\rX"), QStringLiteral("X"), QStringLiteral("X#cd")},
        {"text with a tab", asText, QStringLiteral("\r\tX"), QStringLiteral("\tX"), QStringLiteral("\tX#cd")},
        {"text of tabs", asText, QStringLiteral("\r\t\t"), QStringLiteral("\t\t"), QStringLiteral("\t\t#cd")},
        {"RTF", asRtf, QStringLiteral("{\\rtf1 \\par X}"), QStringLiteral("{\\rtf1 X}"),
         QStringLiteral("X#cd")},
        {"RTF with a tab", asRtf, QStringLiteral("{\\rtf1 \\par\\tab X}"), QStringLiteral("{\\rtf1 \\tab X}"),
         QStringLiteral("\tX#cd")},
        {"XML", asXml, QStringLiteral("<x><Paragraphs><RXParagraph/><RXParagraph>") + xmlTail,
         QStringLiteral("<x><Paragraphs><RXParagraph>") + xmlTail, QStringLiteral("X#cd")},
        {"XML with a tab", asXml,
         QStringLiteral("<x><Paragraphs><RXParagraph/><RXParagraph><RXTab/>") + xmlTail,
         QStringLiteral("<x><Paragraphs><RXParagraph><RXTab/>") + xmlTail, QStringLiteral("\tX#cd")},
        {"a tab item", asTabItem, QStringLiteral("\r"), QString(), QStringLiteral("\t#cd")},
    };
    for (const auto& [kind, make] : kinds) {
        for (const Case& c : cases) {
            for (const bool returnComposedFirst : {false, true}) {
                SCOPED_TRACE(std::string(kind) + ", " + c.name +
                             (returnComposedFirst ? ", after a composed Return" : ", split by the paste"));
                start(make(&control));
                if (returnComposedFirst) {
                    document->insertString(QStringLiteral("\r"), nullptr);
                    document->compose();
                    c.paste(*document, c.rest);
                } else {
                    c.paste(*document, c.splitting);
                }
                ASSERT_EQ(document->getParagraphCount(), 2);
                EXPECT_EQ(shown(*document->getParagraph(0)).toStdString(), "ab");
                auto second = document->getParagraph(1);
                EXPECT_EQ(shown(*second).toStdString(), c.expected.toStdString());
                // The caret stands behind what came in, in front of the item.
                EXPECT_EQ(caret().getCurrentParagraph(), second.get());
                EXPECT_EQ(caret().io.offset, c.expected.indexOf(QLatin1Char('#')));
                document->compose();
                EXPECT_EQ(shown(*second).toStdString(), c.expected.toStdString());
            }
        }
    }
}
