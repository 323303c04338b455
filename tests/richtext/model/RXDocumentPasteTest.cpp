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
#include <stdexcept>
#include <vector>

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

// XML and RTF of several paragraphs pasted in front of paragraphs: those follow the pasted
// ones whole, in their order, as the same paragraphs, and every paragraph is numbered by
// its place and composed after.
class RXDocumentPasteInFrontTest : public RXDocumentPasteTest {
protected:
    using Paste = std::function<void(RXDocument&)>;

    static Paste xml(const QStringList& paragraphs) {
        QString text = QStringLiteral("<x><Paragraphs>");
        for (const QString& paragraph : paragraphs) {
            text += paragraph.isEmpty()
                        ? QStringLiteral("<RXParagraph/>")
                        : QStringLiteral("<RXParagraph><RXStyleRun t=\"%1\"/></RXParagraph>").arg(paragraph);
        }
        text += QStringLiteral("</Paragraphs></x>");
        return [text](RXDocument& d) { d.insertXml(text, false, false); };
    }

    static Paste rtf(const char* text) {
        const QByteArray bytes(text);
        return [bytes](RXDocument& d) { d.insertRtfString(bytes); };
    }

    QStringList texts() const {
        QStringList out;
        for (qint64 i = 0; i < document->getParagraphCount(); ++i)
            out << document->getParagraph(i)->getText(false);
        return out;
    }

    std::vector<std::shared_ptr<RXParagraph>> paragraphsFrom(qint64 first) const {
        std::vector<std::shared_ptr<RXParagraph>> out;
        for (qint64 i = first; i < document->getParagraphCount(); ++i)
            out.push_back(document->getParagraph(i));
        return out;
    }

    // Numbered by place, and clean after a composition.
    void expectNumberedAndComposed() {
        for (qint64 i = 0; i < document->getParagraphCount(); ++i)
            EXPECT_EQ(document->getParagraph(i)->getAbsoluteIndex(), i);
        document->compose();
        for (qint64 i = 0; i < document->getParagraphCount(); ++i)
            EXPECT_FALSE(document->getParagraph(i)->isDirty()) << "paragraph " << i;
        EXPECT_FALSE(document->hasDirtyParagraphs());
    }
};

TEST_F(RXDocumentPasteInFrontTest, FollowingParagraphsStayBehindThePastedOnesInOrder) {
    struct Case {
        const char* name;
        Start start;
        Paste paste;
        QStringList expected;
        // The caret's paragraph and offset after.
        qint64 paragraph, offset;
    };
    const QStringList abcdef{QStringLiteral("[ab]"), QStringLiteral("[cd]"), QStringLiteral("[ef]")};
    const Case cases[] = {
        {"XML within the first", {abcdef, 0, 1}, xml({"X", "Y", "Z"}), {"aX", "Y", "Zb", "cd", "ef"}, 2, 1},
        {"XML at a paragraph's start", {abcdef, 1, 0}, xml({"X", "Y", "Z"}), {"ab", "X", "Y", "Zcd", "ef"}, 3, 1},
        {"XML ending in an empty paragraph", {abcdef, 0, 2}, xml({"X", "Y", ""}), {"abX", "Y", "", "cd", "ef"}, 2, 0},
        {"XML in the last paragraph", {abcdef, 2, 1}, xml({"X", "Y"}), {"ab", "cd", "eX", "Yf"}, 3, 1},
        {"XML over a selection across paragraphs",
         {{"[ab]", "[cd]", "[ef]", "[gh]"}, 0, 1, 0, 1, 1, 1},
         xml({"X", "Y", "Z"}),
         {"aX", "Y", "Zd", "ef", "gh"},
         2,
         1},
        {"RTF within the first", {abcdef, 0, 1}, rtf("{\\rtf1 X\\par Y\\par Z}"), {"aX", "Y", "Zb", "cd", "ef"}, 2, 1},
        {"RTF at a paragraph's start", {abcdef, 1, 0}, rtf("{\\rtf1 X\\par Y\\par Z}"), {"ab", "X", "Y", "Zcd", "ef"},
         3, 1},
        {"RTF ending in a paragraph mark", {abcdef, 0, 2}, rtf("{\\rtf1 X\\par Y\\par}"),
         {"abX", "Y", "", "cd", "ef"}, 2, 0},
        {"RTF line ends", {abcdef, 0, 1}, rtf("{\\rtf1 X\\line Y\\par Z}"), {"aX", "Y", "Zb", "cd", "ef"}, 2, 1},
        {"RTF in the last paragraph", {abcdef, 2, 1}, rtf("{\\rtf1 X\\par Y}"), {"ab", "cd", "eX", "Yf"}, 3, 1},
        {"RTF over a selection across paragraphs",
         {{"[ab]", "[cd]", "[ef]", "[gh]"}, 0, 1, 0, 1, 1, 1},
         rtf("{\\rtf1 X\\par Y\\par Z}"),
         {"aX", "Y", "Zd", "ef", "gh"},
         2,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setUp(c.start);
        const qint64 followingCount = c.start.toParagraph >= 0 ? c.start.paragraphs.size() - 1 - c.start.toParagraph
                                                                : c.start.paragraphs.size() - 1 - c.start.paragraph;
        const auto following = paragraphsFrom(c.start.toParagraph >= 0 ? c.start.toParagraph + 1
                                                                        : c.start.paragraph + 1);
        ASSERT_EQ(qint64(following.size()), followingCount);
        // The control is asked to compose and draw the whole document.
        QList<qint64> countsAtUpdates;
        control.onUpdate = [&](bool, bool) { countsAtUpdates << document->getParagraphCount(); };
        c.paste(*document);
        control.onUpdate = nullptr;
        for (const qint64 count : countsAtUpdates)
            EXPECT_EQ(count, c.expected.size());
        EXPECT_EQ(texts(), c.expected);
        EXPECT_EQ(caret().io.paragraph, c.paragraph);
        EXPECT_EQ(caret().io.offset, c.offset);
        EXPECT_EQ(caret().getCurrentParagraph(), document->getParagraph(c.paragraph).get());
        // The same paragraphs, not copies of them.
        const auto after = paragraphsFrom(c.expected.size() - followingCount);
        EXPECT_EQ(after, following);
        expectNumberedAndComposed();
    }
}

// A paste that fails midway leaves the document whole: what went in so far, then every
// paragraph that was behind the caret, in order, as a document that composes.
TEST_F(RXDocumentPasteInFrontTest, APasteFailingMidwayLeavesTheFollowingParagraphs) {
    const struct {
        const char* name;
        Paste paste;
    } pastes[] = {
        {"XML", xml({"P", "Q", "R", "S", "T"})},
        {"RTF", rtf("{\\rtf1 P\\par Q\\par R\\par S\\par T}")},
        {"text", [](RXDocument& d) { d.insertString(QStringLiteral("P\rQ\rR\rS\rT"), nullptr); }},
    };
    for (const auto& paste : pastes) {
        SCOPED_TRACE(paste.name);
        setUp({{"[ab]", "[cd]", "[ef]"}, 0, 1});
        const auto following = paragraphsFrom(1);
        int moves = 0;
        control.onInsertionPointChanged = [&moves](const RXInsertionOffset&, RXInsertionOffset&) {
            if (++moves == 3)
                throw std::runtime_error("the host failed");
        };
        EXPECT_THROW(paste.paste(*document), std::runtime_error);
        control.onInsertionPointChanged = nullptr;
        const QStringList all = texts();
        ASSERT_GE(all.size(), 4);
        EXPECT_TRUE(all.front().startsWith(QLatin1Char('a'))) << all.join(u'|').toStdString();
        EXPECT_EQ(paragraphsFrom(all.size() - 2), following) << all.join(u'|').toStdString();
        EXPECT_EQ(all.mid(all.size() - 2), (QStringList{"cd", "ef"}));
        expectNumberedAndComposed();
    }
}
