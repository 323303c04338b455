/*
 * Checks the pictures that TabStripPictures hands out by name: listed ones load and are shared
 * between calls, related pieces agree in size, and a missing file is looked for again. The name
 * table feeds the loading test, while the size test goes through sizeOf. The picture folder is
 * static state that outlasts a single test, so a test that changes it has to set it back.
 */
#include "ui/tabstrip/TabStripPictures.h"

#include "TabStripFixture.h"

#include <QTemporaryDir>

namespace {
const char* const kNames[] = {
    "closeBoxData",         "closeBoxMask",         "closeBoxMaskOver",    "closeBoxMaskClicked",
    "moreTabsData",         "moreTabsMask",         "moreTabsMaskOver",    "moreTabsMaskClicked",
    "tabBackground",        "tabBackgroundS",       "tabSeparator",        "tabSeparatorS",
    "tabSeparatorE",        "tabSeparatorW",        "tabTopMostSeparator", "tabTopMostSeparatorS",
    "tabTopMostSeparatorE", "tabTopMostSeparatorW", "leftTabMask",         "leftTabMaskS",
    "leftTabMaskE",         "leftTabMaskW",         "rightTabMask",        "rightTabMaskS",
    "rightTabMaskE",        "rightTabMaskW",        "leftTabOutline",      "leftTabOutlineS",
    "leftTabOutlineMask",   "leftTabOutlineMaskS",  "rightTabOutline",     "rightTabOutlineS",
    "rightTabOutlineMask",  "rightTabOutlineMaskS"};

QSize sizeOf(const char* name) {
    // The result is dereferenced unchecked, which relies on a missing picture being an empty
    // object and not a null pointer.
    const auto pic = TabStripPictures::picture(QLatin1String(name));
    return QSize(pic->width(), pic->height());
}
} // namespace

TEST(TabStripPicturesTest, EveryNamedPictureLoadsOnceAndIsShared) {
    ASSERT_EQ(std::size(kNames), 34u);
    for (const char* name : kNames) {
        const auto first = TabStripPictures::picture(QLatin1String(name));
        EXPECT_FALSE(first->isNull()) << name;
        // This compares pointers, so an equal copy would fail; both calls must return the same
        // object.
        EXPECT_EQ(first, TabStripPictures::picture(QLatin1String(name))) << name;
    }
}

TEST(TabStripPicturesTest, PieceSizesAgreeWithEachOther) {
    const int thickness = sizeOf("tabBackground").height();
    const int band = sizeOf("tabSeparator").height();
    EXPECT_EQ(sizeOf("tabSeparatorS").height(), band);
    // The E and W separators are turned a quarter, so their band is measured across the width.
    EXPECT_EQ(sizeOf("tabSeparatorE").width(), band);
    EXPECT_EQ(sizeOf("tabSeparatorW").width(), band);
    EXPECT_EQ(sizeOf("tabBackgroundS").height(), thickness);
    for (const char* horizontal :
         {"leftTabMask", "rightTabMask", "leftTabMaskS", "rightTabMaskS", "leftTabOutline",
          "rightTabOutlineS", "leftTabOutlineMask", "rightTabOutlineMaskS"})
        EXPECT_EQ(sizeOf(horizontal).height(), thickness) << horizontal;
    for (const char* vertical : {"leftTabMaskE", "rightTabMaskE", "leftTabMaskW", "rightTabMaskW"})
        EXPECT_EQ(sizeOf(vertical).width(), thickness) << vertical;
    EXPECT_EQ(sizeOf("closeBoxMask"), sizeOf("closeBoxData"));
    EXPECT_EQ(sizeOf("moreTabsMaskClicked"), sizeOf("moreTabsData"));
}

TEST(TabStripPicturesTest, MissingFileGivesAnEmptyPictureAndIsTriedAgain) {
    QTemporaryDir folder;
    TabStripPictures::setFolder(folder.path());
    // Asking before the file exists matters: if this empty result were cached, the later request
    // would not see the saved image.
    EXPECT_TRUE(TabStripPictures::picture(QStringLiteral("tabBackground"))->isNull());
    QImage image(3, 5, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(folder.filePath(QStringLiteral("tabBackground.png"))));
    const auto loaded = TabStripPictures::picture(QStringLiteral("tabBackground"));
    EXPECT_EQ(loaded->height(), 5);
    // The temporary folder is deleted when this test ends, so it must not stay set for later
    // tests.
    TabStripPictures::setFolder(QString());
}
