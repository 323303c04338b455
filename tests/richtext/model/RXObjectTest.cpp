/*
 * Checks the base item that runs, tabs and markers build on: its defaults, links, colours,
 * copying, measuring and the values it gives when it has no text. Seldom used attributes lie in a
 * block reached through rare() and rareForWrite(); items without such attributes share one block
 * of defaults, and several tests compare addresses with an untouched item to see whether a block
 * was made or let go. MeasuredItem stands in for derived items, answering set sizes, counting
 * resets and raising on request. Other tests cut the item's control or pass null to see what
 * raises and what was already changed by then.
 */
#include "ModelFixture.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXCharacterStyle.h"
#include "richtext/model/RXMarker.h"
#include "richtext/model/RXObject.h"
#include "richtext/rtf/RTFStyleAttributes.h"

#include <QPainter>

#include <functional>
#include <stdexcept>
#include <vector>

namespace {

// An item whose measuring events answer set values, or throw.
class MeasuredItem : public RXObject {
public:
    using RXObject::RXObject;
    double ascent = 0;
    double height = 0;
    double width = 0;
    // Makes Ascent raise an exception that is not one of the library's own, to see whether it
    // reaches the caller unchanged.
    bool fail = false;
    // Counts the calls of reset(), which copyStyleData makes after changing the item.
    int resets = 0;
    void reset() override { ++resets; }

protected:
    double Ascent(double scale) override {
        if (fail)
            throw std::runtime_error("host failure");
        return ascent * scale;
    }
    double Height(double scale) override { return height * scale; }
    double Width(double scale, double) override { return width * scale; }
    // Counts positions instead of using the set width, so the two getWidth forms can be told apart
    // in a result.
    double PartialWidth(qint64 first, qint64 last, double scale, double) override {
        return double(last - first + 1) * scale;
    }
};

class RXObjectTest : public ModelFixture {};

// The second argument decides whether an id is drawn: with false it stays 0. The background is
// white but not in use, and a last drawn x of -11 stands for an item not drawn yet.
TEST_F(RXObjectTest, aNewItemHasItsDefaults) {
    RXObject item(&control, true);
    EXPECT_NE(item.getId(), 0);
    EXPECT_EQ(item.backgroundColor, 0xFFFFFFu);
    EXPECT_FALSE(item.useBackgroundColor());
    EXPECT_EQ(item.hyperLinkColor, 0x0000FFu);
    EXPECT_EQ(item.hyperLinkColorRollover, 0xFF0000u);
    EXPECT_EQ(item.hyperLinkColorVisited, 0x800080u);
    EXPECT_EQ(item.hyperLinkColorDisabled, 0xC0C0C0u);
    EXPECT_EQ(item.lastDrawnX, -11);
    EXPECT_EQ(item.doc, document.get());
    EXPECT_EQ(item.parentControl, &control);
    EXPECT_EQ(RXObject(&control, false).getId(), 0);
}

// Every style run and every line's copy of one is an item: the attributes few items use
// must not be paid for by the others.
TEST_F(RXObjectTest, anItemStaysSmall) {
    // A new field in RXObject can break this limit; an attribute that few items use belongs in the
    // block behind rare().
    EXPECT_LE(sizeof(RXObject), 128u);
}

// An item without a link, shadow, opacity or saved selection answers the one shared block of
// defaults, however often it is read or set back to them.
TEST_F(RXObjectTest, readingAndDefaultValuesLeaveTheItemWithoutItsOwnBlock) {
    // Has no attributes of its own, so the address of its block is that of the shared defaults.
    const RXObject untouched(&control, true);
    RXObject item(&control, true);
    QImage picture(10, 10, QImage::Format_RGB32);
    QPainter g(&picture);
    item.drawForeground(&g, 0, 1, 2, 0, 100, 0, 0, false, 1.0);
    item.drawHyperLink(&g, 5, 0, 5, false, 1.0);
    quint32 colors[4];
    bool underlines[4];
    item.getHyperLinkColorAndUnderline(colors[0], colors[1], colors[2], colors[3], underlines[0],
                                       underlines[1], underlines[2], underlines[3]);
    qint64 x, y, w, h;
    item.getSelectionDimensions(x, y, w, h);
    // From here on the setters are called with the values the item already has, which must not
    // leave it with a block either.
    item.ChangeHyperLink(QString(), false);
    item.ChangeOpacity(0);
    item.ChangeShadow(false, 0, 0, 0, 0, 0);
    // These are the colours a new item holds. The four true values ask for underlines, which is
    // the default as well.
    item.ChangeHyperLinkColor(0x0000FF, 0xFF0000, 0x800080, 0xC0C0C0, true, true, true, true);
    EXPECT_EQ(&item.rare(), &untouched.rare());
}

// A new item is used for each change, so that one setter cannot pass on the block made by another.
// The address shows that the item got a block, the comparison by value that the change is really
// in it. A new window without a link and a shadow with all numbers at zero are enough.
TEST_F(RXObjectTest, theFirstChangeGivesTheItemItsOwnBlock) {
    const RXObject untouched(&control, true);
    struct Change {
        const char* name;
        std::function<void(RXObject&)> apply;
    };
    const std::vector<Change> changes = {
        {"link", [](RXObject& o) { o.ChangeHyperLink(QStringLiteral("http://x/"), false); }},
        {"new window", [](RXObject& o) { o.ChangeHyperLink(QString(), true); }},
        {"link colours", [](RXObject& o) { o.ChangeHyperLinkColor(1, 2, 3, 4, true, true, true, true); }},
        {"opacity", [](RXObject& o) { o.ChangeOpacity(30); }},
        {"shadow", [](RXObject& o) { o.ChangeShadow(true, 0, 0, 0, 0, 0); }},
        {"selection", [](RXObject& o) { o.saveSelectDimensions(1, 2, 3, 4); }}};
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        RXObject item(&control, true);
        change.apply(item);
        EXPECT_NE(&item.rare(), &untouched.rare());
        EXPECT_FALSE(item.rare() == untouched.rare());
    }
}

TEST_F(RXObjectTest, removingALinkWithTheItemsOwnDefaultsLetsTheBlockGo) {
    // The fixture's control has CCCCCC for disabled links and a new item C0C0C0. Removing a link
    // takes over the control's colours, so they have to agree here for the item to end up with its
    // own defaults.
    control.hyperLinkColorDisabled = 0xC0C0C0;
    const RXObject untouched(&control, true);
    RXObject item(&control, true);
    // The window flag is false on purpose: removing a link keeps it, and a kept true would differ
    // from the defaults and hold the block.
    item.ChangeHyperLink(QStringLiteral("http://x/"), false);
    item.ChangeHyperLinkColor(1, 2, 3, 4, false, false, false, false);
    item.removeHyperlinks();
    EXPECT_EQ(&item.rare(), &untouched.rare());
}

TEST_F(RXObjectTest, aCopyHasABlockOfItsOwnOrNone) {
    const RXObject untouched(&control, true);
    RXObject source(&control, true);
    source.ChangeHyperLink(QStringLiteral("http://x/"), true);
    source.ChangeShadow(true, 0x010203, 1, 2, 3, 4);
    RXObject target(&control, true);
    source.copy(&target);
    // Changing the source after the copy shows that the two do not share a block: the target keeps
    // the first link, the window flag and the shadow.
    source.ChangeHyperLink(QStringLiteral("http://y/"), false);
    source.ChangeShadow(false, 0, 0, 0, 0, 0);
    EXPECT_EQ(target.rare().HyperLink, QStringLiteral("http://x/"));
    EXPECT_TRUE(target.rare().inNewWindow);
    EXPECT_TRUE(target.rare().hasShadow);
    EXPECT_EQ(target.rare().shadowColor, 0x010203u);

    RXObject plain(&control, true);
    // Copying from an item without a block also takes the target's block away instead of leaving
    // old values in it.
    plain.copy(&target);
    EXPECT_EQ(&target.rare(), &untouched.rare());
}

// The failed constructor has already used 101 when it raises, so the next id is 102.
TEST_F(RXObjectTest, aMissingControlRaisesAfterTheIdWasDrawn) {
    RXUtilities::setLastID(100);
    EXPECT_THROW(RXObject(nullptr, true), NilObjectException);
    EXPECT_EQ(RXUtilities::getNewID(), 102);
}

// The base item has a length of 1 and ends where it starts. A marker has none, so its end lies one
// before its start.
TEST_F(RXObjectTest, positionsFollowTheItemsLength) {
    RXObject item(&control, true);
    item.setPosition(5);
    EXPECT_EQ(item.getStartPosition(), 5);
    EXPECT_EQ(item.getEndPosition(), 5);
    RXMarker marker(&control, 1);
    marker.setPosition(5);
    EXPECT_EQ(marker.getStartPosition(), 5);
    EXPECT_EQ(marker.getEndPosition(), 4);
}

TEST_F(RXObjectTest, hyperlinkColoursComeFromTheControlUntilTheItemHasItsOwn) {
    RXObject item(&control, true);
    // The number picks the state: 0 is the normal colour and 1 the rollover. Numbers outside the
    // known states answer 0 instead of raising.
    EXPECT_EQ(item.getHyperLinkColor(1), 0xFF0000u);
    control.hyperLinkColorRollover = 0x00FF00;
    // The item does not keep a copy of the control's colour, so a later change of the control is
    // seen at once.
    EXPECT_EQ(item.getHyperLinkColor(1), 0x00FF00u);
    EXPECT_EQ(item.getHyperLinkColor(4), 0x000000u);
    EXPECT_EQ(item.getHyperLinkColor(-1), 0x000000u);

    // Just the normal colour differs from what the item holds, and that makes all four its own:
    // rollover now answers the item's FF0000 and no longer the control's 00FF00.
    item.ChangeHyperLinkColor(0x112233, 0xFF0000, 0x800080, 0xC0C0C0, true, false, true, true);
    EXPECT_TRUE(item.rare().useCustomHyperLinkColor);
    EXPECT_EQ(item.getHyperLinkColor(0), 0x112233u);
    EXPECT_EQ(item.getHyperLinkColor(1), 0xFF0000u);
    EXPECT_EQ(item.getHyperLinkColor(4), 0x000000u);
    // The setter takes whether to underline, while the block stores whether not to, so each value
    // is turned round.
    EXPECT_FALSE(item.rare().noHyperlinkUlNormal);
    EXPECT_TRUE(item.rare().noHyperlinkUlRollover);

    // The four colours it already holds: no longer custom, nothing changed but the flags.
    item.ChangeHyperLinkColor(0x112233, 0xFF0000, 0x800080, 0xC0C0C0, false, true, true, true);
    EXPECT_FALSE(item.rare().useCustomHyperLinkColor);
    EXPECT_EQ(item.hyperLinkColor, 0x112233u);
    EXPECT_TRUE(item.rare().noHyperlinkUlNormal);
    EXPECT_FALSE(item.rare().noHyperlinkUlRollover);

    quint32 n, r, v, d;
    bool un, ur, uv, ud;
    // Reports the item's stored colours, even though they no longer count as custom, and turns the
    // flags back to whether to underline.
    item.getHyperLinkColorAndUnderline(n, r, v, d, un, ur, uv, ud);
    EXPECT_EQ(n, 0x112233u);
    EXPECT_EQ(d, 0xC0C0C0u);
    EXPECT_FALSE(un);
    EXPECT_TRUE(ur);
}

TEST_F(RXObjectTest, removeHyperlinksTakesTheControlsColoursAndKeepsTheWindowFlag) {
    RXObject item(&control, true);
    item.ChangeHyperLink(QStringLiteral("http://x/"), true);
    item.ChangeHyperLinkColor(1, 2, 3, 4, false, false, false, false);
    item.removeHyperlinks();
    EXPECT_TRUE(item.rare().HyperLink.isEmpty());
    // The control's CCCCCC, not the C0C0C0 a new item starts with.
    EXPECT_EQ(item.hyperLinkColorDisabled, 0xCCCCCCu);
    EXPECT_EQ(item.hyperLinkColor, 0x0000FFu);
    EXPECT_FALSE(item.rare().useCustomHyperLinkColor);
    EXPECT_FALSE(item.rare().noHyperlinkUlNormal || item.rare().noHyperlinkUlRollover ||
                 item.rare().noHyperlinkUlVisited || item.rare().noHyperlinkUlDisabled);
    EXPECT_TRUE(item.rare().inNewWindow);

    item.ChangeHyperLink(QStringLiteral("http://y/"), false);
    item.parentControl = nullptr;
    EXPECT_THROW(item.removeHyperlinks(), NilObjectException);
    // The link is emptied before the control is asked for its colours, so it is gone even though
    // the call raised.
    EXPECT_TRUE(item.rare().HyperLink.isEmpty());
    EXPECT_THROW(item.getHyperLinkColor(0), NilObjectException);
}

// Codes 3 and 4 switch on underline and strike-through. Codes 1 and 7 change nothing in the base.
// Code 0 takes both lines off and sets the text colour to 0, although it is passed true.
TEST_F(RXObjectTest, styleCodesOfTheBase) {
    RXObject item(&control, true);
    item.changeColor(0x123456);
    item.changeStyle(3, true);
    item.changeStyle(4, true);
    EXPECT_TRUE(item.underline && item.strikeThrough);
    item.changeStyle(1, true);
    item.changeStyle(7, true);
    EXPECT_TRUE(item.underline && item.strikeThrough);
    EXPECT_EQ(item.textColor, 0x123456u);
    item.changeStyle(0, true);
    EXPECT_FALSE(item.underline || item.strikeThrough);
    EXPECT_EQ(item.textColor, 0u);
}

// Called without a colour, the setters switch the background or mark off but leave the stored
// value, so the getter still answers 445566 while the item does not use it.
TEST_F(RXObjectTest, switchingOffKeepsTheStoredColours) {
    RXObject item(&control, true);
    item.changeBackgroundColor(0x445566);
    item.changeMark(0x778899);
    EXPECT_TRUE(item.useBackgroundColor() && item.marked && item.hasLines());
    item.changeBackgroundColor();
    item.changeMark();
    EXPECT_FALSE(item.useBackgroundColor());
    EXPECT_FALSE(item.marked);
    EXPECT_EQ(item.getBackgroundColor(), 0x445566u);
    EXPECT_EQ(item.markColor, 0x778899u);
    // Switches a line on again, so that clearLines has something to remove.
    item.changeStyle(3, true);
    item.clearLines();
    EXPECT_FALSE(item.hasLines());
}

// The place left out is where the item was last drawn. The text position is copied, and the target
// gives up its own id for the source's.
TEST_F(RXObjectTest, copyCarriesAttributesIdAndSelectionButNotPlaceOrParagraph) {
    RXObject source(&control, true);
    RXParagraph owner(&control, 0);
    source.setParagraph(&owner);
    source.tag = QStringLiteral("host");
    source.setPosition(7);
    source.ChangeHyperLink(QStringLiteral("http://x/"), true);
    source.ChangeHyperLinkColor(1, 2, 3, 4, false, true, true, true);
    source.ChangeShadow(true, 0x010203, 2.5, 1.5, 40, 90);
    source.ChangeOpacity(30);
    source.changeBackgroundColor(0x0A0B0C);
    source.setTrimSide(2);
    source.saveSelectDimensions(1, 2, 3, 4);
    QImage picture(10, 10, QImage::Format_RGB32);
    QPainter g(&picture);
    // Gives the source a page and coordinates of its own, which the target must not show
    // afterwards.
    source.drawForeground(&g, 3, 40, 50, 0, 100, 0, 0, false, 1.0);
    // Set directly, as the one value in the block that the copy is expected to leave out.
    source.rareForWrite().emptySelect = true;

    RXObject target(&control, true);
    source.copy(&target);
    EXPECT_EQ(target.getId(), source.getId());
    EXPECT_EQ(target.tag, QVariant(QStringLiteral("host")));
    EXPECT_EQ(target.getStartPosition(), 7);
    EXPECT_EQ(target.getEndPosition(), 7);
    EXPECT_EQ(target.rare().HyperLink, QStringLiteral("http://x/"));
    EXPECT_TRUE(target.rare().inNewWindow && target.rare().useCustomHyperLinkColor &&
                target.rare().noHyperlinkUlNormal);
    EXPECT_EQ(target.hyperLinkColorDisabled, 4u);
    EXPECT_TRUE(target.rare().hasShadow);
    EXPECT_EQ(target.rare().shadowColor, 0x010203u);
    EXPECT_EQ(target.rare().shadowAngle, 90);
    EXPECT_EQ(target.rare().colorOpacity, 30);
    EXPECT_TRUE(target.useBackgroundColor());
    EXPECT_EQ(target.getTrimSide(), 2);
    qint64 x, y, w, h;
    target.getSelectionDimensions(x, y, w, h);
    EXPECT_EQ(QList<qint64>({x, y, w, h}), QList<qint64>({1, 2, 3, 4}));
    qint64 page, lx, ly;
    target.getLastDrawnCoordinates(page, lx, ly);
    // The values of an item not drawn yet, not the 3, 40 and 50 of the source.
    EXPECT_EQ(QList<qint64>({page, lx, ly}), QList<qint64>({0, -11, 0}));
    EXPECT_EQ(target.getParagraph(), nullptr);
    EXPECT_FALSE(target.rare().emptySelect);

    EXPECT_THROW(source.copy(static_cast<RXObject*>(nullptr)), NilObjectException);
}

TEST_F(RXObjectTest, drawingRecordsWhereAndAMissingGraphicsRaises) {
    RXObject item(&control, true);
    EXPECT_THROW(item.drawForeground(nullptr, 1, 2, 3, 0, 10, 0, 0, false, 1.0), NilObjectException);
    // The check for the graphics comes before the recording, so the failed call leaves no trace in
    // the item.
    EXPECT_EQ(item.lastDrawnX, -11);
    QImage picture(10, 10, QImage::Format_RGB32);
    QPainter g(&picture);
    item.drawForeground(&g, 2, 30, 40, 0, 100, 0, 0, false, 1.0);
    qint64 page, x, y;
    item.getLastDrawnCoordinates(page, x, y);
    EXPECT_EQ(QList<qint64>({page, x, y}), QList<qint64>({2, 30, 40}));
}

// The descent is worked out, not asked for: at scale two the height of 22 less the ascent of 16
// gives 6. The positions 2 to 4 are three, times two gives 6 as well, and that comes from
// PartialWidth and not from the set width.
TEST_F(RXObjectTest, measuringGoesThroughTheHandlersAndTheirErrorsPassThrough) {
    MeasuredItem item(&control, true);
    item.ascent = 8;
    item.height = 11;
    item.width = 20;
    EXPECT_EQ(item.getAscent(2.0), 16);
    EXPECT_EQ(item.getDescent(2.0), 6);
    EXPECT_EQ(item.getWidth(1.5, 99), 30);
    EXPECT_EQ(item.getWidth(2, 4, 2.0, 0), 6);
    item.fail = true;
    EXPECT_THROW(item.getAscent(1.0), std::runtime_error);

    // A marker takes no room at any of these calls, and both of its menu calls answer false.
    RXMarker marker(&control, 2);
    EXPECT_EQ(marker.getAscent(1.0), 0);
    EXPECT_EQ(marker.getHeight(1.0), 0);
    EXPECT_EQ(marker.getDescent(1.0), 0);
    EXPECT_EQ(marker.getWidth(1.0, 0), 0);
    EXPECT_EQ(marker.getWidth(1, 1, 1.0, 0), 0);
    EXPECT_FALSE(marker.callConstructContextualMenu(nullptr, 0, 0));
    EXPECT_FALSE(marker.callContextualMenuAction(nullptr));
}

TEST_F(RXObjectTest, textOfAnItemWithoutCharacters) {
    // Held by a shared pointer rather than on the stack, because clone() hands back a pointer to
    // the item itself.
    auto shared = std::make_shared<RXObject>(&control, true);
    RXObject& item = *shared;
    // The item counts as one character without a text: the flag chooses whether that is a null
    // character or a blank.
    EXPECT_EQ(item.getText(true), QString(QChar(0)));
    EXPECT_EQ(item.getText(false), QStringLiteral(" "));
    EXPECT_EQ(item.getText(1, 1), QStringLiteral(" "));
    EXPECT_EQ(item.getCharacter(-3), QStringLiteral("@"));
    EXPECT_EQ(item.getLength(), 1);
    EXPECT_TRUE(item.isMonolithic());
    // Unlike a run with no text, the base item counts as content.
    EXPECT_FALSE(item.isEmpty(true));
    EXPECT_EQ(item.seekEndPosition(1, 100), 0);
    EXPECT_EQ(item.clone().get(), &item) << "the base's clone is the item itself";
}

TEST_F(RXObjectTest, styleDataFromRtfAttributes) {
    MeasuredItem item(&control, true);
    item.changeColor(0x111111);
    RTFStyleAttributes attributes;
    attributes.underline = true;
    attributes.strikeThrough = true;
    attributes.textColor = 0x00FF00;
    attributes.backgroundColor = 0x0000FF;
    item.copyStyleData(&attributes);
    EXPECT_TRUE(item.underline && item.strikeThrough);
    // The lines are taken over as they come, but a colour counts only when its use flag is set, so
    // the item keeps 111111 and has no background.
    EXPECT_EQ(item.textColor, 0x111111u);
    EXPECT_FALSE(item.useBackgroundColor());
    // Copying style data resets the item, so that sizes measured under the old style can be
    // dropped.
    EXPECT_EQ(item.resets, 1);
    attributes.useForegroundColor = true;
    attributes.useBackgroundColor = true;
    item.copyStyleData(&attributes);
    EXPECT_EQ(item.textColor, 0x00FF00u);
    EXPECT_TRUE(item.useBackgroundColor());
    EXPECT_EQ(item.getBackgroundColor(), 0x0000FFu);
    EXPECT_THROW(item.copyStyleData(nullptr), NilObjectException);
}

// A style without a background leaves the item's switched off. Once the style has one, a second
// update takes over the colour and switches it on.
TEST_F(RXObjectTest, aCharacterStyleGivesTheBaseOnlyItsBackground) {
    RXObject item(&control, true);
    RXCharacterStyle style(&control, QStringLiteral("Quote"));
    item.updateWithStyle(&style);
    EXPECT_FALSE(item.useBackgroundColor());
    style.setBackgroundColor(0x0F0F0F);
    item.updateWithStyle(&style);
    EXPECT_TRUE(item.useBackgroundColor());
    EXPECT_EQ(item.getBackgroundColor(), 0x0F0F0Fu);
    EXPECT_THROW(item.updateWithStyle(nullptr), NilObjectException);
}

} // namespace
