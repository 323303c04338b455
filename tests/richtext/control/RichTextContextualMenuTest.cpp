/*
 * Follows a contextual menu from the request to the choice. When a menu is asked for, the control
 * notes the caret and the picture under the pointer, offers the building to that picture first and
 * then to the host. When an item is chosen, the picture is asked first again; if it declines, the
 * caret goes back to where it was at the menu's opening and the host acts. Most tests call these
 * two steps directly and in that order, two send Qt's own event to run them together, and the last
 * passes a choice through the proxy binding.
 */
#include "ControlFixture.h"

#include "richtext/control/RXCProxy.h"
#include "richtext/control/RichTextProxy.h"
#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXInsertionOffset.h"
#include "richtext/model/RXPicture.h"
#include "support/TimeRoom.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

#include <utility>

namespace {

// A picture with a say of its own in the menu: it builds it and takes the choice only
// when told to, and counts what it was offered.
class MenuPicture : public RXPicture {
public:
    MenuPicture(IRichTextControl* control, const QImage& image) : RXPicture(control, image, true, false) {}

    bool ConstructContextualMenu(QMenu*, qint64 x, qint64 y) override {
        offeredMenuAt = {x, y};
        ++menusOffered;
        // The answer decides who goes on: true keeps the host from being asked, false hands the
        // building to it.
        return buildsMenu;
    }
    bool ContextualMenuAction(QAction*) override {
        ++choicesOffered;
        return handlesChoice;
    }

    // Both answers are false unless a test sets them, so the picture is then asked but leaves
    // everything to the host.
    bool buildsMenu = false;
    bool handlesChoice = false;
    int menusOffered = 0;
    int choicesOffered = 0;
    std::pair<qint64, qint64> offeredMenuAt;
};

class RichTextContextualMenu : public ControlFixture {
protected:
    // "abcdefghij" with no margins in the normal view, the caret after "ab".
    void openWithText() {
        control->setMode(RichText::NormalView);
        control->setAllowPictures(true);
        open();
        control->setMargins(0, 0, 0, 0);
        doc().insertString(QStringLiteral("abcdefghij"), nullptr);
        control->update(true, true);
        // Set last, so that the caret is at 2 whatever the insertion and the update did with it.
        // The tests rely on that number.
        doc().setInsertionPoint(0, 2, false);
    }

    // A 40 × 30 picture after "ab", the caret at the paragraph's end; the display point
    // over its middle.
    std::shared_ptr<MenuPicture> openWithPicture(QPoint& overPicture) {
        control->setMode(RichText::NormalView);
        control->setAllowPictures(true);
        open();
        control->setMargins(0, 0, 0, 0);
        doc().insertString(QStringLiteral("ab"), nullptr);
        QImage image(40, 30, QImage::Format_ARGB32);
        image.fill(Qt::red);
        auto picture = std::make_shared<MenuPicture>(control, image);
        doc().insertPicture(picture);
        doc().insertString(QStringLiteral("cd"), nullptr);
        control->update(true, true);
        // Two letters, the picture as one position and two more letters put the paragraph's end at
        // 5.
        doc().setInsertionPoint(0, 5, false);
        // With no margins the picture begins where "ab" ends and is 40 wide, so x 40 lies in it as
        // long as "ab" is narrower than that; y 15 is half its height.
        overPicture = displayPointOfPage(40, 15);
        return picture;
    }

    // The display point that shows the first page's point, found through the control's
    // own conversion so that the tests follow its view margins.
    QPoint displayPointOfPage(int pageX, int pageY) const {
        // Tries the control's points row by row and gives the first that converts to the wanted
        // page point. Slow but simple, and it needs no formula of its own for margins or scale.
        for (int y = 0; y < control->height(); ++y)
            for (int x = 0; x < control->width(); ++x) {
                // Reset for every point: a conversion that left it untouched must not pass for
                // page 0.
                int page = -1;
                int px = 0;
                int py = 0;
                control->convertDisplayToPageCoordinates(x, y, page, px, py);
                if (page == 0 && px == pageX && py == pageY)
                    return {x, y};
            }
        // Only marks the test as failed; it goes on with the point (0, 0).
        ADD_FAILURE() << "no display point shows the page point";
        return {};
    }

    std::pair<qint64, qint64> caret() const {
        const RXInsertionOffset at = control->getDoc()->getInsertionOffset();
        return {at.paragraph, at.offset};
    }
};

TEST_F(RichTextContextualMenu, MenuOverTextLeavesTheCaretAndTheHostBuildsIt) {
    openWithText();
    // Impossible coordinates, so that a handler which was not called cannot pass the check below.
    std::pair<qint64, qint64> hostPoint{-1, -1};
    QMenu* hostMenu = nullptr;
    control->events.ConstructContextualMenu = [&](QMenu* base, qint64 x, qint64 y) {
        hostMenu = base;
        hostPoint = {x, y};
        return true;
    };
    QMenu menu;
    // The host's true is passed on as the result.
    EXPECT_TRUE(control->callConstructContexualMenu(&menu, 75, 5));
    EXPECT_EQ(hostMenu, &menu);
    EXPECT_EQ(hostPoint, std::make_pair(qint64(75), qint64(5)));
    EXPECT_EQ(caret(), std::make_pair(qint64(0), qint64(2)));
    EXPECT_EQ(control->getTargetContextualMenuPicture(), nullptr);
}

TEST_F(RichTextContextualMenu, ChoiceGoesToTheHostWithTheCaretWhereTheMenuOpened) {
    openWithText();
    QMenu menu;
    control->callConstructContexualMenu(&menu, 75, 5);
    // Whatever moved the caret while the menu was up, the host acts at the menu's place.
    doc().setInsertionPoint(0, 7, false);
    QAction action(QStringLiteral("Copy"));
    // No host handler is set yet, so the choice is not handled, but the caret moves from 7 back to
    // 2 all the same.
    EXPECT_FALSE(control->callContextualMenuAction(&action));
    EXPECT_EQ(caret(), std::make_pair(qint64(0), qint64(2)));

    QAction* chosen = nullptr;
    std::pair<qint64, qint64> caretSeen;
    control->events.ContextualMenuAction = [&](QAction* item) {
        chosen = item;
        // Read inside the handler, because the caret must be back before the host acts, not merely
        // by the time the call returns.
        caretSeen = caret();
        return true;
    };
    // Notes the caret afresh, at the 2 just restored; the move to 9 that follows must be undone in
    // turn.
    control->callConstructContexualMenu(&menu, 75, 5);
    doc().setInsertionPoint(0, 9, false);
    EXPECT_TRUE(control->callContextualMenuAction(&action));
    EXPECT_EQ(chosen, &action);
    EXPECT_EQ(caretSeen, std::make_pair(qint64(0), qint64(2)));
}

TEST_F(RichTextContextualMenu, WithoutHostHandlerNoMenuIsBuilt) {
    openWithText();
    QMenu menu;
    EXPECT_FALSE(control->callConstructContexualMenu(&menu, 75, 5));
    EXPECT_EQ(caret(), std::make_pair(qint64(0), qint64(2)));
}

// Who builds the menu over a picture and who takes the choice.
struct PictureMenuCase {
    bool pictureBuilds;
    bool pictureHandlesChoice;
    // Also expected as the exact number of calls, 1 or 0, so a host asked twice fails too.
    bool hostAskedToBuild;
    bool hostAskedToAct;
    // The picture stays the target only when it took the choice itself; once the host has been
    // asked it is dropped.
    bool targetKeptAfterChoice;
};

class RichTextPictureMenu : public RichTextContextualMenu,
                            public ::testing::WithParamInterface<PictureMenuCase> {};

TEST_P(RichTextPictureMenu, PictureUnderThePointerHasTheFirstSay) {
    const PictureMenuCase c = GetParam();
    QPoint point;
    const auto picture = openWithPicture(point);
    picture->buildsMenu = c.pictureBuilds;
    picture->handlesChoice = c.pictureHandlesChoice;
    int hostBuilds = 0;
    int hostActs = 0;
    // Answers true in every row, so the result of the call is true whoever built the menu; only
    // the counters tell the two apart.
    control->events.ConstructContextualMenu = [&](QMenu*, qint64, qint64) {
        ++hostBuilds;
        return true;
    };
    control->events.ContextualMenuAction = [&](QAction*) {
        ++hostActs;
        return true;
    };

    QMenu menu;
    EXPECT_TRUE(control->callConstructContexualMenu(&menu, point.x(), point.y()));
    EXPECT_EQ(picture->menusOffered, 1);
    // The picture gets the display point as it came in, not one converted to the page.
    EXPECT_EQ(picture->offeredMenuAt, std::make_pair(qint64(point.x()), qint64(point.y())));
    EXPECT_EQ(hostBuilds, c.hostAskedToBuild ? 1 : 0);
    // Holds even when the picture declined to build the menu, and that is how it still gets to see
    // the choice.
    EXPECT_EQ(control->getTargetContextualMenuPicture(), picture.get());
    EXPECT_EQ(caret(), std::make_pair(qint64(0), qint64(5)));

    // Differs from the 5 at the menu's opening, so the final caret tells who acted: 1 if the
    // picture took the choice, 5 if the host did.
    doc().setInsertionPoint(0, 1, false);
    QAction action(QStringLiteral("Scale"));
    EXPECT_TRUE(control->callContextualMenuAction(&action));
    // Asked once in every row, also when the host built the menu.
    EXPECT_EQ(picture->choicesOffered, 1);
    EXPECT_EQ(hostActs, c.hostAskedToAct ? 1 : 0);
    EXPECT_EQ(control->getTargetContextualMenuPicture(), c.targetKeptAfterChoice ? picture.get() : nullptr);
    // A choice the picture took leaves the caret alone; the host acts at the menu's place.
    EXPECT_EQ(caret(), std::make_pair(qint64(0), c.pictureHandlesChoice ? qint64(1) : qint64(5)));
}

// In order: the host builds and acts, the picture does both, and the picture builds but declines
// the choice. In the last the host acts without having been asked to build, and the target is
// cleared.
INSTANTIATE_TEST_SUITE_P(Choices, RichTextPictureMenu,
                         ::testing::Values(PictureMenuCase{false, false, true, true, false},
                                           PictureMenuCase{true, true, false, false, true},
                                           PictureMenuCase{true, false, false, true, false}));

TEST_F(RichTextContextualMenu, NextMenuOverTextForgetsThePicture) {
    QPoint point;
    const auto picture = openWithPicture(point);
    QMenu menu;
    control->callConstructContexualMenu(&menu, point.x(), point.y());
    ASSERT_EQ(control->getTargetContextualMenuPicture(), picture.get());
    // Near the page's corner, over the text in front of the picture.
    const QPoint overText = displayPointOfPage(5, 5);
    control->callConstructContexualMenu(&menu, overText.x(), overText.y());
    EXPECT_EQ(control->getTargetContextualMenuPicture(), nullptr);
    // Still the one offer from the first menu: a picture no longer under the pointer is not asked
    // again.
    EXPECT_EQ(picture->menusOffered, 1);
}

TEST_F(RichTextContextualMenu, ChoiceWithTheCaretsParagraphGoneIsNotHandled) {
    openWithText();
    int hostActs = 0;
    control->events.ContextualMenuAction = [&](QAction*) {
        ++hostActs;
        return true;
    };
    QMenu menu;
    control->callConstructContexualMenu(&menu, 75, 5);
    // The caret's own record, past the last paragraph: no clamping form would leave it so.
    doc().getInsertionPoint().io.paragraph = 5;
    QAction action(QStringLiteral("Copy"));
    // The handler would have answered true, so false can only mean that it was passed over.
    EXPECT_FALSE(control->callContextualMenuAction(&action));
    EXPECT_EQ(hostActs, 0);
}

TEST_F(RichTextContextualMenu, QtContextMenuShowsTheHostsMenuAndReturnsItsChoice) {
    openWithText();
    // Lives in the test's body because the timer reads it by reference after the building handler
    // has returned, while the event is still being sent.
    QAction* offered = nullptr;
    control->events.ConstructContextualMenu = [&](QMenu* base, qint64, qint64) {
        offered = base->addAction(QStringLiteral("Copy"));
        // Chooses the item as soon as the menu runs; closes it should it not.
        QTimer::singleShot(0, base, [base, &offered] {
            // Return triggers the menu's active item, so the item has to be made active first.
            base->setActiveAction(offered);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(base, &press);
        });
        // Keeps the test from waiting forever in the menu's own loop. With the menu as context, Qt
        // drops the timer if the menu is gone before it fires.
        QTimer::singleShot(TimeRoom::ms(10000), base, [base] { base->close(); });
        return true;
    };
    QString chosen;
    std::pair<qint64, qint64> caretSeen;
    control->events.ContextualMenuAction = [&](QAction* item) {
        // Copies the text rather than the pointer: the item belongs to the menu, which may not
        // outlive the event.
        chosen = item->text();
        caretSeen = caret();
        return true;
    };
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(75, 5), control->mapToGlobal(QPoint(75, 5)));
    // Returns only when the menu has closed and the choice has been passed on, so the results can
    // be checked right away.
    QCoreApplication::sendEvent(control, &event);
    EXPECT_EQ(chosen, QStringLiteral("Copy"));
    EXPECT_EQ(caretSeen, std::make_pair(qint64(0), qint64(2)));
}

TEST_F(RichTextContextualMenu, QtContextMenuWithNothingBuiltShowsNothing) {
    openWithText();
    std::pair<qint64, qint64> hostPoint{-1, -1};
    int acts = 0;
    control->events.ConstructContextualMenu = [&](QMenu*, qint64 x, qint64 y) {
        hostPoint = {x, y};
        // Claims to have built the menu but adds no item to it. No timer closes a menu here, so
        // one that did open would hold the test up.
        return true;
    };
    control->events.ContextualMenuAction = [&](QAction*) {
        ++acts;
        return true;
    };
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(60, 7), control->mapToGlobal(QPoint(60, 7)));
    QCoreApplication::sendEvent(control, &event);
    EXPECT_EQ(hostPoint, std::make_pair(qint64(60), qint64(7)));
    EXPECT_EQ(acts, 0);
}

TEST_F(RichTextContextualMenu, ProxyBindingPassesTheChoiceToTheControl) {
    auto* proxy = new RichTextProxy(window.get());
    proxy->setDefaultFont(QStringLiteral("Arial"));
    proxy->setDefaultFontSize(10);
    proxy->ensurePolished();
    QAction* chosen = nullptr;
    proxy->events.ContextualMenuAction = [&](QAction* item) {
        chosen = item;
        return true;
    };
    RXCProxy binding(nullptr, proxy);
    QAction action(QStringLiteral("Copy"));
    // No menu was opened on the proxy first; the choice must reach its host handler even so, and
    // as the same action object.
    EXPECT_TRUE(binding.callContextualMenuAction(&action));
    EXPECT_EQ(chosen, &action);
}

} // namespace
