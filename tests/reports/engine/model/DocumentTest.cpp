/*
 * Checks how documents, pages and items are kept and rendered, with a RecordingRenderer that notes
 * each call in order. Rendering runs from the document through its pages to their items, with
 * begin and end calls around each document and page. The tests also cover index limits, refused
 * null arguments and what has been recorded when rendering stops with an exception. The last ones
 * check the arithmetic of View and Rect.
 */
#include "RecordingRenderer.h"

#include "core/RuntimeException.h"
#include "reports/engine/model/Document.h"
#include "reports/engine/model/GroupItem.h"
#include "reports/engine/model/OvalItem.h"
#include "reports/engine/model/PXR_Pagrin.h"
#include "reports/engine/model/Page.h"
#include "reports/engine/model/RectItem.h"
#include "reports/engine/model/TextItem.h"

#include <gtest/gtest.h>

using namespace PXR_Pagrin;
using Call = RecordingRenderer::Call;

namespace {
// The recorded address is that of the IPage part, which can differ from the address of the whole
// Page object. Without this cast, a comparison of untyped pointers could fail for the same page.
const void* pageAddress(const PagePtr& p) {
    return static_cast<const IPage*>(p.get());
}
} // namespace

TEST(Document, NewDocumentRendersOnlyItsBeginAndEnd) {
    Document d;
    View view;
    RecordingRenderer r;
    EXPECT_EQ(d.PageCount(), 0);
    EXPECT_THROW(d.Page(0), OutOfBoundsException);
    EXPECT_TRUE(d.Style()->Keys().isEmpty());
    EXPECT_TRUE(d.Items().empty());
    d.Render(&r, view);
    // The address of view is compared as well, so Render has to pass on the caller's own View and
    // not a copy.
    EXPECT_EQ(r.calls, (std::vector<Call>{{"BeginDocument", &d, &view}, {"EndDocument", &d, &view}}));
}

TEST(Document, PagesAndItemsRenderInListOrder) {
    Document d;
    auto first = std::make_shared<Page>(612, 792);
    auto second = std::make_shared<Page>(792, 612);
    auto rect = std::make_shared<RectItem>(0, 0, 10, 10);
    auto oval = std::make_shared<OvalItem>(0, 0, 10, 10);
    auto text = std::make_shared<TextItem>("x", 0, 0, 10, 10);
    first->Append(rect);
    first->Append(oval);
    first->Append(text);
    d.AppendPage(first);
    // This page has no items, but its begin and end calls are still expected.
    d.AppendPage(second);
    View view;
    view.Scale = 1;
    RecordingRenderer r;
    d.Render(&r, view);
    const std::vector<Call> expected{{"BeginDocument", &d, &view},
                                     {"BeginPage", pageAddress(first), &view},
                                     {"Rect", rect.get(), &view},
                                     {"Oval", oval.get(), &view},
                                     {"Text", text.get(), &view},
                                     {"EndPage", pageAddress(first), &view},
                                     {"BeginPage", pageAddress(second), &view},
                                     {"EndPage", pageAddress(second), &view},
                                     {"EndDocument", &d, &view}};
    EXPECT_EQ(r.calls, expected);
}

// A null page is refused and leaves the count at 0. The same page may be added twice and then
// counts as two. Valid indexes run from 0 to PageCount() - 1.
TEST(Document, AppendPageRefusesNullAndTakesTheSamePageTwice) {
    Document d;
    auto page = std::make_shared<Page>(1, 1);
    EXPECT_THROW(d.AppendPage(nullptr), RuntimeException);
    EXPECT_EQ(d.PageCount(), 0);
    d.AppendPage(page);
    d.AppendPage(page);
    EXPECT_EQ(d.PageCount(), 2);
    EXPECT_EQ(d.Page(1), page);
    EXPECT_THROW(d.Page(2), OutOfBoundsException);
    EXPECT_THROW(d.Page(-1), OutOfBoundsException);
}

TEST(Document, NullStylesAreRefusedWithTheirMessage) {
    try {
        // The braces matter: with round brackets this line would declare a function and construct
        // nothing.
        Document d{StyleSetPtr()};
        FAIL();
    } catch (const RuntimeException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Style cannot be Nil"));
    }
    EXPECT_THROW(Page(1, 1, nullptr), RuntimeException);
    Page page(1, 1);
    const StyleSetPtr before = page.Style();
    EXPECT_THROW(page.Style(nullptr), RuntimeException);
    // A refused style must leave the earlier one in place.
    EXPECT_EQ(page.Style(), before);
    auto shared = std::make_shared<StyleSet>();
    page.Style(shared);
    // The page keeps the given style object itself, so changes to it show on every page that
    // shares it.
    EXPECT_EQ(page.Style(), shared);
}

TEST(Page, ListOperations) {
    Page page(612, 792);
    EXPECT_EQ(page.Width(), 612);
    EXPECT_EQ(page.Height(), 792);
    // Ubound is the last valid index, so an empty page gives -1.
    EXPECT_EQ(page.Ubound(), -1);
    EXPECT_TRUE(page.Items().empty());
    // Each new page gets a style of its own; a shared default would let a change on one page reach
    // the others.
    EXPECT_NE(Page(1, 1).Style(), Page(1, 1).Style());

    auto a = std::make_shared<RectItem>(0, 0, 1, 1);
    auto b = std::make_shared<RectItem>(0, 0, 1, 1);
    auto c = std::make_shared<RectItem>(0, 0, 1, 1);
    page.Append(a);
    page.Insert(0, b);                 // drawn beneath all others
    page.Insert(page.Ubound() + 1, c); // appends
    EXPECT_EQ(page.Items(), (ItemList{b, a, c}));
    // Insert takes 0 to Ubound() + 1. With three items 3 would still append, and 4 is the first
    // index refused.
    EXPECT_THROW(page.Insert(4, a), OutOfBoundsException);
    EXPECT_THROW(page.Insert(-1, a), OutOfBoundsException);
    EXPECT_THROW(page.Remove(page.Ubound() + 1), OutOfBoundsException);
    EXPECT_THROW(page.Item(3), OutOfBoundsException);
    // The refused calls above must not have changed the list.
    EXPECT_EQ(page.Ubound(), 2);
    page.Remove(page.Ubound());
    EXPECT_EQ(page.Items(), (ItemList{b, a}));

    ItemList copy = page.Items();
    copy.clear();
    EXPECT_EQ(page.Ubound(), 1);
}

TEST(Page, InterfaceRenderWalksACopyOfTheItems) {
    auto page = std::make_shared<Page>(100, 100);
    auto a = std::make_shared<RectItem>(0, 0, 1, 1);
    page->Append(a);
    RecordingRenderer r;
    View view;
    PXR_Pagrin::Render(page.get(), &r, view);
    EXPECT_EQ(r.ops(), (std::vector<QString>{"BeginPage", "Rect", "EndPage"}));
    // Either null pointer raises before there is anything to draw.
    EXPECT_THROW(PXR_Pagrin::Render(nullptr, &r, view), NilObjectException);
    EXPECT_THROW(PXR_Pagrin::Render(page.get(), nullptr, view), NilObjectException);
}

// BarePage offers only the IPage members and no items. The missing item list is noticed after
// BeginPage has gone out, so a renderer can see a page begin that never ends.
TEST(Page, InterfaceRenderOfAPageWithoutItemsRaisesAfterBeginPage) {
    class BarePage : public IPage {
    public:
        double Height() const override { return 1; }
        StyleSetPtr Style() const override { return nullptr; }
        double Width() const override { return 1; }
    } bare;
    RecordingRenderer r;
    EXPECT_THROW(PXR_Pagrin::Render(&bare, &r, View()), IllegalCastException);
    EXPECT_EQ(r.ops(), (std::vector<QString>{"BeginPage"}));
}

// Append takes a null item without complaint, unlike AppendPage with a null page. The exception
// comes only when rendering reaches the entry, after both begin calls.
TEST(Document, NullRendererAndNullEntriesRaise) {
    Document d;
    auto page = std::make_shared<Page>(1, 1);
    page->Append(nullptr);
    d.AppendPage(page);
    EXPECT_THROW(d.Render(nullptr, View()), NilObjectException);
    RecordingRenderer r;
    EXPECT_THROW(d.Render(&r, View()), NilObjectException);
    EXPECT_EQ(r.ops(), (std::vector<QString>{"BeginDocument", "BeginPage"}));
}

// An exception from the renderer passes straight through Render. The oval, the second page and the
// end calls are all left out, so a renderer cannot count on EndPage or EndDocument for its
// clean-up.
TEST(Document, AnExceptionEndsTheTraversalWithoutTheEnds) {
    Document d;
    for (int i = 0; i < 2; ++i) {
        auto page = std::make_shared<Page>(1, 1);
        page->Append(std::make_shared<RectItem>(0, 0, 1, 1));
        page->Append(std::make_shared<OvalItem>(0, 0, 1, 1));
        d.AppendPage(page);
    }
    RecordingRenderer r;
    // The recorder notes a call before it runs onCall, which is why "Rect" is still in the list
    // below.
    r.onCall = [](const Call& c) {
        if (c.op == "Rect")
            throw RuntimeException(QStringLiteral("stop"));
    };
    EXPECT_THROW(d.Render(&r, View()), RuntimeException);
    EXPECT_EQ(r.ops(), (std::vector<QString>{"BeginDocument", "BeginPage", "Rect"}));
}

// A class that does not override rendering raises when it is rendered, and the renderer gets no
// call.
TEST(Base, PlainBaseRendersNothingButRaises) {
    class Plain : public Base {};
    Plain p;
    RecordingRenderer r;
    EXPECT_THROW(p.Render(&r, View()), RuntimeException);
    EXPECT_TRUE(r.calls.empty());
}

// Positions are scaled and then shifted: 5 × 2 + 10 = 20 across and 2 × 2 - 4 = 0 down. Widths and
// heights are only scaled. The inverse takes off the shift before it divides.
TEST(View, ConversionsAndTheirInverses) {
    View v;
    v.Scale = 2;
    v.ViewLeft = 10;
    v.ViewTop = -4;
    EXPECT_EQ(v.ViewXFromX(5), 20);
    EXPECT_EQ(v.XFromViewX(20), 5);
    EXPECT_EQ(v.ViewWFromWidth(5), 10);
    EXPECT_EQ(v.ViewHFromHeight(3), 6);
    EXPECT_EQ(v.ViewYFromY(2), 0);
    EXPECT_EQ(v.YFromViewY(0), 2);
}

// Negative sizes are stored as given; the rectangle is not turned round to make them positive.
TEST(Rect, KeepsNegativeSizes) {
    const Rect r(1, 2, -3, -4);
    EXPECT_EQ(r.Left(), 1);
    EXPECT_EQ(r.Top(), 2);
    EXPECT_EQ(r.Width(), -3);
    EXPECT_EQ(r.Height(), -4);
}
