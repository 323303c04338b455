// Pictures in a paragraph: placing them at the caret, finding them, their resize mode and
// fitting them to the page.
#include "richtext/model/RXParagraph.h"

#include "core/RuntimeException.h"
#include "richtext/model/IRichTextControl.h"
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/RXStyleRun.h"
#include "richtext/model/RXTab.h"
#include "richtext/model/RXUtilities.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPointsPerInch = 72.0;
} // namespace

// The offset counts the characters in front of the caret: 0 or less puts the picture at the front,
// and an offset beyond the length works from the last item. A control that disallows pictures
// leaves the paragraph as it was, and the caller gets no sign of it.
void RXParagraph::insertPicture(qint64 offset, const std::shared_ptr<RXPicture>& picture) {
    const InsertionScope inserting(*this);
    checked(picture.get(), "picture");
    if (!control().AllowPictures())
        return;
    length = -1;
    qint64 i = 0;
    std::shared_ptr<RXObject> target;
    if (!items.empty()) {
        if (offset <= 0) {
            target = items.front();
        } else if (offset > getLength()) {
            target = items.back();
            i = getItemCount();
        } else {
            i = findItem(offset, false);
            if (i > getItemCount() - 1) {
                target = items.back();
            } else {
                // An offset that lands on a picture or other indivisible item means the caret
                // stands behind it, so the new picture goes after that item and the next one
                // becomes the target.
                if (items[size_t(i)]->isMonolithic())
                    ++i;
                if (i > getItemCount() - 1) {
                    target = items.back();
                    i = getItemCount();
                } else {
                    target = items[size_t(i)];
                }
            }
        }
    }

    if (dynamic_cast<RXPicture*>(target.get())) {
        // The run keeps the new picture apart from the one after it, and gives the caret
        // a place between them.
        placeItem(i, newParagraphStyleRun(control().getDoc()));
    } else if (dynamic_cast<RXStyleRun*>(target.get())) {
        // A caret at the front leaves the run empty before the picture and its text behind.
        splitItem(i, std::max<qint64>(offset, 0) - target->getStartPosition() + 2);
        // Splitting counts from 1 within the run. With a run starting at 1 and offset 3, the split
        // is at 4: three characters stay in front, and the picture takes the index just after
        // them.
        ++i;
    }
    // If a run was just placed at i, the picture pushes it one place back and so lands before it.
    // In an empty paragraph the picture goes in alone; guardEnds adds the runs around it at the
    // next composition.
    placeItem(i, picture);
    updatePositions(false);
    makeDirty();
}

// The overload called here opens a second InsertionScope inside this one, so scopes must be able
// to nest.
void RXParagraph::insertPicture(qint64 offset, const QImage& picture) {
    const InsertionScope inserting(*this);
    insertPicture(offset, std::make_shared<RXPicture>(parentControl, picture, true, false));
}

// Compares ids, whereas findOffsetOfPicture compares addresses: another object with the same id is
// found here but gives -1 there.
bool RXParagraph::containsPicture(const RXPicture* picture) const {
    checked(picture, "picture");
    return std::any_of(items.begin(), items.end(),
                       [id = picture->getId()](const auto& item) { return item->getId() == id; });
}

// The result is only as current as the last updatePositions.
qint64 RXParagraph::findOffsetOfPicture(const RXPicture* picture) const {
    for (const auto& item : items) {
        if (item.get() == picture)
            return item->getStartPosition();
    }
    return -1;
}

// Gives the first item of any kind that ends at or after the position. With items ending at 4, 5
// and 9, position 5 gives 1 and position 10 gives 3, the item count.
qint64 RXParagraph::findPictureItem(qint64 position) const {
    for (qint64 i = 0; i < getItemCount(); ++i) {
        if (items[size_t(i)]->getEndPosition() >= position)
            return i;
    }
    return getItemCount();
}

// Tests against where each picture was last drawn, so the answer follows the latest painting.
// Outside page view the scroll position is taken off first, to compare like with like.
std::shared_ptr<RXPicture> RXParagraph::findPictureItem(qint64 x, qint64 y) const {
    const IRichTextControl& c = control();
    for (const auto& item : items) {
        auto picture = std::dynamic_pointer_cast<RXPicture>(item);
        if (!picture)
            continue;
        qint64 page = 0;
        qint64 px = 0;
        qint64 py = 0;
        picture->getLastDrawnCoordinates(page, px, py);
        if (!c.isPageViewMode()) {
            px -= c.getXDisplayPosition();
            py -= c.getYDisplayPosition();
        }
        // The picture was drawn with its bottom at py.
        const double h = picture->getHeight(c.getDisplayScale());
        // With the bottom at 200, a height of 50 and y at 160, the point lies 10 below the
        // picture's top.
        const auto down = qint64(std::trunc(double(y) - (double(py) - h)));
        if (picture->isPointWithin(x - px, down))
            return picture;
    }
    return nullptr;
}

std::shared_ptr<RXPicture> RXParagraph::hasResizeModePicture() const {
    for (const auto& item : items) {
        auto picture = std::dynamic_pointer_cast<RXPicture>(item);
        if (picture && picture->isResizeMode())
            return picture;
    }
    return nullptr;
}

void RXParagraph::deselectResizePictures() {
    for (const auto& item : items) {
        auto* picture = dynamic_cast<RXPicture*>(item.get());
        if (picture && picture->isResizeMode())
            picture->setResizeMode(false);
    }
}

// Limits are whole points, rounded down: a 6.51 inch text width allows 468. A picture exactly at a
// limit keeps its size.
void RXParagraph::checkPictureSizes() {
    const RXDocument& d = document();
    const auto maxWidth =
        qint64(std::trunc(RXUtilities::getScaledLength(d.getMarginWidth(), 1.0, kPointsPerInch)));
    const auto maxHeight =
        qint64(std::trunc(RXUtilities::getScaledLength(d.getMarginHeight(), 1.0, kPointsPerInch)));
    for (qint64 i = 0; i < getItemCount(); ++i) {
        auto* picture = dynamic_cast<RXPicture*>(items[size_t(i)].get());
        if (!picture)
            continue;
        qint64 width = 0;
        qint64 height = 0;
        picture->getCurrentSize(width, height);
        if (width > maxWidth || height > maxHeight) {
            picture->checkDimensions(width, height, maxWidth, maxHeight, true);
            picture->setPictureSize(width, height);
        }
    }
}

bool RXParagraph::isOffsetPicture(qint64 offset) const {
    const qint64 i = findItem(offset, false);
    return i >= 0 && i < getItemCount() && dynamic_cast<RXPicture*>(items[size_t(i)].get()) != nullptr;
}

// Returns the tab's width at display scale, not an index. The walk left passes over empty runs and
// pictures, and stops with 0 at the first run holding text.
qint64 RXParagraph::isPreviousItemTab(qint64 index) const {
    if (index <= 0)
        return 0;
    for (qint64 k = std::min(index, getItemCount()) - 1; k >= 0; --k) {
        RXObject* item = items[size_t(k)].get();
        if (auto* run = dynamic_cast<RXStyleRun*>(item)) {
            if (run->getLength() > 0)
                return 0;
        } else if (dynamic_cast<RXTab*>(item)) {
            return qint64(std::trunc(item->getWidth(control().getDisplayScale(), 0.0)));
        }
    }
    return 0;
}

// Looks at the first character only, so " abc" counts as space, as does empty text. Control
// characters count too, but a no-break space (160) does not.
bool RXParagraph::isSpace(const QString& text) {
    return text.isEmpty() || text.at(0).unicode() <= 32;
}

qint64 RXParagraph::getPicturePixels() const {
    qint64 pixels = 0;
    for (const auto& item : items)
        if (const auto* picture = dynamic_cast<const RXPicture*>(item.get()))
            pixels += picture->getHeldPixels();
    return pixels;
}
