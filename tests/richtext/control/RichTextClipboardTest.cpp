#include "EditingFixture.h"

#include "support/richtext/RecordingEditMenu.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

class RichTextClipboard : public EditingFixture {
protected:
    static const QMimeData& clipboardData() { return *QGuiApplication::clipboard()->mimeData(); }

    // A second control of the same window, to read what the first one copied.
    RichText& reader() {
        auto* second = new RichText(window.get());
        second->setGeometry(20, 220, 300, 200);
        second->setDefaultFont(QStringLiteral("Arial"));
        second->setDefaultFontSize(10);
        second->ensurePolished();
        return *second;
    }

    static QStringList textsOf(RichText& other) {
        QStringList result;
        for (qint64 i = 0; i < other.getDoc()->getParagraphCount(); ++i)
            result << other.getDoc()->getParagraph(i)->getText(false);
        return result;
    }
};

TEST_F(RichTextClipboard, TwoParagraphsGoAsLinuxTextRtfAndXml) {
    openWith({QStringLiteral("a"), QStringLiteral("b")});
    control->selectAll();
    control->copySelected();
    const QMimeData& data = clipboardData();
    EXPECT_EQ(data.text(), QStringLiteral("a\nb"));
    ASSERT_TRUE(data.hasFormat(QStringLiteral("text/rtf")));
    EXPECT_EQ(data.data(QStringLiteral("application/rtf")), data.data(QStringLiteral("text/rtf")));
    ASSERT_TRUE(data.hasFormat(QStringLiteral("application/x-rxcx")));
    EXPECT_TRUE(log.isEmpty());

    const QByteArray rtf = data.data(QStringLiteral("text/rtf"));
    const QString xml = QString::fromUtf8(data.data(QStringLiteral("application/x-rxcx")));
    RichText& second = reader();
    second.setRTF(rtf);
    EXPECT_EQ(textsOf(second), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    second.setXML(xml);
    EXPECT_EQ(textsOf(second), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

TEST_F(RichTextClipboard, WithoutASelectionTheClipboardStaysAsItWas) {
    openWith({QStringLiteral("abc")});
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    control->copySelected();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_FALSE(clipboardData().hasFormat(QStringLiteral("application/x-rxcx")));
}

TEST_F(RichTextClipboard, ReadOnlyControlCopiesToo) {
    openWith({QStringLiteral("abcdef")});
    control->setReadOnly(true);
    control->selectSegment(0, 1, 0, 4);
    control->copySelected();
    EXPECT_EQ(clipboardData().text(), QStringLiteral("bcd"));
}

TEST_F(RichTextClipboard, PictureInResizeModeGoesAsAnImageWithItsXml) {
    control->setAllowPictures(true);
    openWith({QStringLiteral("ab")});
    control->setInsertionPoint(qint64(0), qint64(1), false);
    control->insertPicture(filledPicture(12, 7, qRgb(0, 0, 255)));
    doc().setResizePicture(picturesOf(0).at(0), doc().getParagraph(0));
    control->copySelected();
    const QMimeData& data = clipboardData();
    ASSERT_TRUE(data.hasImage());
    const QImage image = qvariant_cast<QImage>(data.imageData());
    EXPECT_EQ(image.size(), QSize(12, 7));
    EXPECT_EQ(image.pixel(3, 3), qRgb(0, 0, 255));
    EXPECT_TRUE(data.hasFormat(QStringLiteral("application/x-rxcx")));
    EXPECT_FALSE(data.hasText());
    EXPECT_FALSE(data.hasFormat(QStringLiteral("text/rtf")));
}

TEST_F(RichTextClipboard, ClearDeletesTheSelectionWithOneRedraw) {
    openWith({QStringLiteral("abcdef")});
    control->selectSegment(0, 1, 0, 3);
    displayDraws = 0;
    control->editClearAction();
    EXPECT_EQ(texts(), QStringList{QStringLiteral("adef")});
    EXPECT_EQ(log, QStringList{QStringLiteral("TextChanged")});
    EXPECT_EQ(displayDraws, 1);
    EXPECT_FALSE(control->getInhibitUpdates());
}

TEST_F(RichTextClipboard, ClearDoesNothingReadOnlyOrWithoutASelection) {
    openWith({QStringLiteral("abcdef")});
    control->editClearAction();
    control->selectSegment(0, 1, 0, 3);
    control->setReadOnly(true);
    displayDraws = 0;
    EXPECT_TRUE(control->_EditClear_Action());
    EXPECT_EQ(texts(), QStringList{QStringLiteral("abcdef")});
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(displayDraws, 0);
}

struct AvailabilityCase {
    const char* name;
    bool readOnly;
    bool selected;
    bool copy;
    bool clear;
};

class EditAvailability : public RichTextClipboard, public ::testing::WithParamInterface<AvailabilityCase> {};

TEST_P(EditAvailability, FollowsTheSelectionAndClearAlsoReadOnly) {
    openWith({QStringLiteral("abcdef")});
    if (GetParam().selected)
        control->selectSegment(0, 1, 0, 3);
    control->setReadOnly(GetParam().readOnly);
    EXPECT_EQ(control->isCopyActionAvailable(), GetParam().copy);
    EXPECT_EQ(control->isClearActionAvailable(), GetParam().clear);
    EXPECT_EQ(control->isCutActionAvailable(), GetParam().clear);
}

const AvailabilityCase kAvailabilityCases[] = {
    {"EditableSelected", false, true, true, true},
    {"EditableNothingSelected", false, false, false, false},
    {"ReadOnlySelected", true, true, true, false},
    {"ReadOnlyNothingSelected", true, false, false, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, EditAvailability, ::testing::ValuesIn(kAvailabilityCases),
                         [](const ::testing::TestParamInfo<AvailabilityCase>& param) { return param.param.name; });

TEST_F(RichTextClipboard, EditMenusClearRunsTheControlsClearWhileItHasTheFocus) {
    RecordingEditMenu menu;
    openWith({QStringLiteral("abcdef")});
    ASSERT_TRUE(menu.handlers.contains(QStringLiteral("EditClear")));
    const auto& [focus, handler] = menu.handlers[QStringLiteral("EditClear")];
    EXPECT_EQ(focus.data(), static_cast<QObject*>(control));
    control->selectSegment(0, 0, 0, 2);
    handler();
    EXPECT_EQ(texts(), QStringList{QStringLiteral("cdef")});
}

} // namespace
