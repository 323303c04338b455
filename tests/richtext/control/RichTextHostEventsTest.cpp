#include "ControlFixture.h"

#include "richtext/model/RXInsertionOffset.h"
#include "richtext/model/RXObject.h"
#include "richtext/model/RXParagraphStyle.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/RXSpellCheckWord.h"
#include "richtext/model/RXStyleRun.h"
#include "richtext/model/XmlElement.h"

#include <QImage>

namespace {

class RichTextHostEvents : public ControlFixture {
protected:
    void openWithText(const QString& text) {
        open();
        doc().setText(text);
    }
};

TEST_F(RichTextHostEvents, WithoutHandlersEveryRaiseIsSilentAndAnswersEmpty) {
    openWithText(QStringLiteral("ab"));
    RXParagraph& paragraph = *doc().getParagraph(0);
    EXPECT_EQ(control->callXmlEncodeTag(paragraph), QString());
    EXPECT_EQ(control->callXmlObjectCreate(XmlElement(QStringLiteral("Unknown"))), nullptr);
    EXPECT_EQ(control->callDefaultParagraphStyle(), nullptr);
    EXPECT_TRUE(control->callSpellCheckParagraphEvent(QStringLiteral("teh")).empty());
    QImage image(10, 10, QImage::Format_ARGB32);
    image.fill(Qt::red);
    RXPicture picture(control, image, false, false);
    EXPECT_FALSE(control->checkPicture(picture));
    control->callXmlDecodeTag(QStringLiteral("aG9zdA=="), paragraph);
    control->callUnrecognizedXmlObject(XmlElement(QStringLiteral("Unknown")));
    control->callSelectionChangedEvent();
    control->callTextChanged();
    control->CallObjectDoubleClick(*paragraph.getItem(0));
    // No handler, no "tg": the host's data is written only when there is some.
    EXPECT_FALSE(doc().getXML().contains(QStringLiteral(" tg=")));
}

// The host stores its own text with each object and gets the same text back on reading;
// an object it gives no text carries none, and reading it raises nothing.
TEST_F(RichTextHostEvents, HostTextStoredInTheXmlReadsBackAsTheSameText) {
    openWithText(QStringLiteral("first\rsecond"));
    const QString hostText = QStringLiteral("alarm 7 – zone \"north\"");
    RXParagraph* tagged = doc().getParagraph(0).get();
    control->events.XmlEncodeTag = [&](RXBase& object) {
        return &object == tagged ? hostText : QString();
    };
    const QString xml = doc().getXML();
    EXPECT_EQ(xml.count(QStringLiteral(" tg=")), 1);

    QStringList decoded;
    control->events.XmlDecodeTag = [&](const QString& text, RXBase& object) {
        decoded << text;
        EXPECT_NE(dynamic_cast<RXParagraph*>(&object), nullptr);
    };
    doc().setXML(xml);
    EXPECT_EQ(decoded, QStringList{hostText});
    EXPECT_EQ(doc().getText(), QStringLiteral("first\rsecond"));
}

// A paragraph element the model does not know goes to the host; what the host makes takes
// its place, and what it refuses is reported and skipped.
TEST_F(RichTextHostEvents, UnknownXmlElementsAreOfferedToTheHostThenReported) {
    openWithText(QStringLiteral("ab"));
    QString xml = doc().getXML();
    const int paragraphEnd = xml.indexOf(QStringLiteral("</RXParagraph>"));
    ASSERT_GT(paragraphEnd, 0);
    xml.insert(paragraphEnd, QStringLiteral("<Made/><Unknown/>"));

    QStringList offered;
    QStringList unrecognized;
    control->events.XmlObjectCreate = [&](const XmlElement& element) -> std::shared_ptr<RXObject> {
        offered << element.name();
        if (element.name() == QStringLiteral("Made"))
            return std::make_shared<RXStyleRun>(control, QStringLiteral("host"), true, -1);
        return nullptr;
    };
    control->events.UnrecognizedXmlObject = [&](const XmlElement& element) { unrecognized << element.name(); };
    doc().setXML(xml);
    EXPECT_EQ(offered, (QStringList{"Made", "Unknown"}));
    EXPECT_EQ(unrecognized, QStringList{"Unknown"});
    EXPECT_EQ(doc().getText(), QStringLiteral("abhost"));
}

TEST_F(RichTextHostEvents, HostsDefaultParagraphStyleBecomesTheNewDocumentsDefault) {
    std::shared_ptr<RXParagraphStyle> given;
    int asked = 0;
    control->events.DefaultParagraphStyle = [&] {
        ++asked;
        given = std::make_shared<RXParagraphStyle>(control, QStringLiteral("Host"));
        return given;
    };
    open();
    EXPECT_GE(asked, 1);
    EXPECT_EQ(doc().getDefaultParagraphStyle(), given);
}

// The document places its caret while the control opens: the host hears only of the
// moves after it has the opened control, each with the previous and the new position.
TEST_F(RichTextHostEvents, CaretMovesReachTheHostOnlyOnceTheControlHasOpened) {
    QList<QPair<qint64, qint64>> moves;
    control->events.InsertionPointChanged = [&](const RXInsertionOffset& previous, RXInsertionOffset& current) {
        moves.append({previous.offset, current.offset});
    };
    RXInsertionOffset before(nullptr, 0, 0, true);
    RXInsertionOffset after(nullptr, 0, 1, true);
    control->callInsertionPointChangedEvent(before, after);
    EXPECT_TRUE(moves.isEmpty());

    openWithText(QStringLiteral("abc"));
    moves.clear();
    doc().setInsertionPoint(0, 2, false);
    doc().setInsertionPoint(0, 1, false);
    EXPECT_EQ(moves, (QList<QPair<qint64, qint64>>{{0, 2}, {2, 1}}));
}

TEST_F(RichTextHostEvents, SelectionChangesAndTextChangesAreRaised) {
    openWithText(QStringLiteral("abc"));
    int selectionChanges = 0;
    int textChanges = 0;
    control->events.SelectionChanged = [&] { ++selectionChanges; };
    control->events.TextChanged = [&] { ++textChanges; };
    doc().setSelectionRange(0, 0, 0, 2);
    doc().setSelectionRange();
    EXPECT_EQ(selectionChanges, 2);
    control->callTextChanged();
    EXPECT_EQ(textChanges, 1);
}

TEST_F(RichTextHostEvents, ObjectDoubleClickAndSpellCheckParagraphReachTheHost) {
    openWithText(QStringLiteral("teh cat"));
    RXObject* clicked = nullptr;
    control->events.ObjectDoubleClick = [&](RXObject& object) { clicked = &object; };
    RXObject& item = *doc().getParagraph(0)->getItem(0);
    control->CallObjectDoubleClick(item);
    EXPECT_EQ(clicked, &item);

    control->events.SpellCheckParagraph = [](const QString& text) {
        std::vector<std::shared_ptr<RXSpellCheckWord>> words;
        if (text.startsWith(QStringLiteral("teh")))
            words.push_back(std::make_shared<RXSpellCheckWord>(1, 3));
        return words;
    };
    const auto words = control->callSpellCheckParagraphEvent(QStringLiteral("teh cat"));
    ASSERT_EQ(words.size(), 1u);
    EXPECT_EQ(words[0]->wordStart, 1);
    EXPECT_EQ(words[0]->wordEnd, 3);
}

// A picture wider than the text area (a Letter page less two 1-inch margins, 468 points) is
// fitted to it unless the host says it took care of it.
TEST_F(RichTextHostEvents, InsertImageAnswerDecidesWhetherTheDocumentFitsThePicture) {
    control->setAllowPictures(true);
    for (const bool hostHandles : {false, true}) {
        SCOPED_TRACE(hostHandles);
        openWithText(QStringLiteral("ab"));
        control->setMargins(1.0, 1.0, 1.0, 1.0);
        int asked = 0;
        control->events.InsertImage = [&](RXPicture&) {
            ++asked;
            return hostHandles;
        };
        QImage image(600, 100, QImage::Format_ARGB32);
        image.fill(Qt::red);
        // A picture takes no more than its page at its making: it is made for a larger one.
        control->setPageSize(40.0, 40.0);
        auto picture = std::make_shared<RXPicture>(control, image, true, false);
        control->setPageSize(8.5, 11.0);
        doc().insertPicture(picture);
        EXPECT_EQ(asked, 1);
        std::shared_ptr<RXPicture> inserted;
        const auto paragraph = doc().getParagraph(0);
        for (qint64 i = 0; i < paragraph->getItemCount(); ++i)
            if (auto found = std::dynamic_pointer_cast<RXPicture>(paragraph->getItem(i)))
                inserted = found;
        ASSERT_TRUE(inserted);
        EXPECT_EQ(qint64(inserted->getWidth(1.0, 0)), hostHandles ? 600 : 468);
    }
}

} // namespace
