/*
 * Checks the base object's ties to its control and document and the way its tag travels. The
 * control supplies the document when an object is made or given a new parent, and the host's
 * handlers on the control turn the tag into text and back. The object depends on its control for
 * both, so the tests also cover a missing control, a missing handler and a handler that throws.
 */
#include "richtext/model/RXBase.h"

#include "core/RuntimeException.h"
#include "richtext/model/XmlElement.h"
#include "richtext/model/XmlElementTree.h"
#include "support/FakeRichTextControl.h"

#include <gtest/gtest.h>

namespace {

// Gives a different address for each number, 1 being 0x1000 and 2 being 0x2000, so that a
// comparison tells which document was bound.
RXDocument* fakeDocument(int n) {
    // Back references are only compared, never followed, in these tests.
    return reinterpret_cast<RXDocument*>(quintptr(0x1000 * n));
}

TEST(RXBase, constructionBindsTheControlAndAsksItForItsDocument) {
    FakeRichTextControl control;
    control.doc = fakeDocument(1);
    RXBase object(&control);
    EXPECT_EQ(object.parentControl, &control);
    EXPECT_EQ(object.doc, fakeDocument(1));

    RXBase explicitDocument(&control, fakeDocument(2));
    // The document passed in wins over the control's own, which is still number 1.
    EXPECT_EQ(explicitDocument.doc, fakeDocument(2));
    EXPECT_THROW(RXBase(nullptr), NilObjectException);
}

TEST(RXBase, setParentRebindsAndAMissingControlKeepsTheDocument) {
    FakeRichTextControl first;
    first.doc = fakeDocument(1);
    FakeRichTextControl second;
    second.doc = fakeDocument(2);
    RXBase object(&first);
    object.setParent(&second);
    EXPECT_EQ(object.parentControl, &second);
    EXPECT_EQ(object.doc, fakeDocument(2));
    // The parent is cleared before the exception is thrown, while the document stays as the second
    // control gave it.
    EXPECT_THROW(object.setParent(nullptr), NilObjectException);
    EXPECT_EQ(object.parentControl, nullptr);
    EXPECT_EQ(object.doc, fakeDocument(2));
}

TEST(RXBase, copyGivesTheTagOnlyAndOverwritesIt) {
    FakeRichTextControl control;
    FakeRichTextControl other;
    other.doc = fakeDocument(3);
    RXBase source(&control);
    RXBase target(&other);
    // A value set beforehand shows that copying an empty tag clears the target's.
    target.tag = 42;
    source.copy(&target);
    EXPECT_FALSE(target.tag.isValid()) << "an empty tag overwrites too";
    source.tag = QStringLiteral("note");
    source.copy(&target);
    EXPECT_EQ(target.tag.toString(), QStringLiteral("note"));
    // The target stays with its own control and document; only the tag crosses over.
    EXPECT_EQ(target.parentControl, &other);
    EXPECT_EQ(target.doc, fakeDocument(3));
    EXPECT_THROW(source.copy(nullptr), NilObjectException);
}

TEST(RXBase, tagDataIsWrittenOnlyWhenTheHostGivesText) {
    FakeRichTextControl control;
    RXBase object(&control);
    XmlElement element(QStringLiteral("RXStyleRun"));
    object.getXMLTagData(element);
    EXPECT_FALSE(element.hasAttribute(u"tg")) << "no handler";

    control.onXmlEncodeTag = [](RXBase&) {
        return QString();
    };
    object.getXMLTagData(element);
    EXPECT_FALSE(element.hasAttribute(u"tg")) << "empty text";

    // The text is 80 + 2 + 1 = 83 bytes in UTF-8 and so 112 characters in Base64. That is past 76,
    // where MIME encoders break lines, and a break would show below.
    const QString longText = QString(80, QLatin1Char('x')) + QString::fromUtf8("é\n");
    control.onXmlEncodeTag = [&](RXBase& asked) {
        EXPECT_EQ(&asked, &object);
        return longText;
    };
    object.getXMLTagData(element);
    const QString value = element.attribute(u"tg");
    EXPECT_GT(value.size(), 76);
    EXPECT_FALSE(value.contains(QLatin1Char('\n')));
    // The attribute holds the Base64 form of the text's UTF-8 bytes, which keeps the accent and
    // the line break intact within an XML attribute.
    EXPECT_EQ(QString::fromUtf8(QByteArray::fromBase64(value.toLatin1())), longText);

    // Read back through XML text, the host receives the same tag.
    const XmlElement reread = XmlElementTree::read(XmlElementTree::write(element));
    QString decoded;
    control.onXmlDecodeTag = [&](const QString& text, RXBase&) {
        decoded = text;
    };
    // The control undoes the Base64 before it calls the handler, so the host sees its own text
    // again.
    control.callXmlDecodeTag(reread.attribute(u"tg"), object);
    EXPECT_EQ(decoded, longText);

    object.parentControl = nullptr;
    XmlElement untouched(QStringLiteral("RXTab"));
    // Without a control the call throws before it has written any attribute.
    EXPECT_THROW(object.getXMLTagData(untouched), NilObjectException);
    EXPECT_TRUE(untouched.attributes().isEmpty());
}

// An exception from the host's handler passes through getXMLTagData with its type unchanged.
TEST(RXBase, hostExceptionsReachTheCaller) {
    FakeRichTextControl control;
    RXBase object(&control);
    control.onXmlEncodeTag = [](RXBase&) -> QString {
        throw RuntimeException(QStringLiteral("host"));
    };
    XmlElement element(QStringLiteral("RXTab"));
    EXPECT_THROW(object.getXMLTagData(element), RuntimeException);
}

} // namespace
