#pragma once

#include "platform/gui/MaskedPicture.h"
#include "ui/tabstrip/LittleMiscButton.h"

#include <QString>
#include <QVariant>

#include <memory>

class QPainter;

// One tab of the drawn tab strip. It keeps ready-made pictures of itself, rebuilt only when
// its length, caption, icon or close box changes, and composes them on every paint. The
// strip is its only caller; a tab knows nothing of its strip.
class CustomTab {
public:
    // A facing outside 0 to 3 is kept, but such a tab has no pictures: it is 0 x 0, never
    // hit and never drawn. The pictures are made at `pixelRatio` device pixels to a logical
    // one, the ratio of the device the tab is painted on.
    CustomTab(const QString& caption, const MaskedPicture& icon, bool closeBox, const QVariant& tag,
              qint64 facing, qreal pixelRatio = 1.0);
    virtual ~CustomTab() = default;
    CustomTab(const CustomTab&) = delete;
    CustomTab& operator=(const CustomTab&) = delete;

    virtual bool isClosing() const { return closing; }
    virtual bool mouseDown(qint64 px, qint64 py);
    virtual bool mouseDrag(qint64 px, qint64 py);
    virtual bool mouseMove(qint64 px, qint64 py);
    virtual bool mouseUp(qint64 px, qint64 py);
    virtual void paint(QPainter& g, bool front);

    QString caption() const { return captionStr; }
    // A text that differs only in letter case leaves the old caption in place.
    void setCaption(const QString& text);
    bool closeBox() const { return closeBoxButton != nullptr; }
    void setCloseBox(bool on);
    const MaskedPicture& icon() const { return iconPic; }
    void setIcon(const MaskedPicture& picture);
    qint64 width() const { return tabPicture.width(); }
    void setWidth(qint64 value);
    qint64 height() const { return tabPicture.height(); }
    void setHeight(qint64 value);
    qint64 x() const { return locX; }
    void setX(qint64 value) { locX = value; }
    qint64 y() const { return locY; }
    void setY(qint64 value) { locY = value; }
    qint64 index() const { return tabIndex; }
    void setIndex(qint64 value) { tabIndex = value; }
    qint64 facing() const { return tabFacing; }
    qreal pixelRatio() const { return tabRatio; }
    // Builds the pictures again, at the same length, when the ratio differs.
    void setPixelRatio(qreal ratio);

    // The tab's natural length along the strip.
    qint64 optimumSize();

    // The pictures as the last build left them, for tests and benchmarks.
    const MaskedPicture& picture() const { return tabPicture; }
    const MaskedPicture& data() const { return tabData; }
    const LittleMiscButton* closeBoxControl() const { return closeBoxButton.get(); }
    bool isMouseHit() const { return mouseHit; }
    // How often the pictures were built anew.
    int buildCount() const { return builds; }

    bool enabled = true;
    bool visible = true;
    QVariant tag;

    // Room kept between the caption and the rest of the tab.
    static constexpr int kCaptionPadding = 7;
    static constexpr int kIconSize = 16;
    static constexpr int kCaptionSize = 11;
    static constexpr QRgb kBehindTint = 0x888888;
    static constexpr QRgb kPressedTint = 0x000000;
    static constexpr QRgb kDisabledWash = 0xFFFFFF;

private:
    void buildTab() { buildTab(0, false); }
    void buildTab(bool force) { buildTab(0, force); }
    void buildTab(qint64 length) { buildTab(length, false); }
    void buildTab(qint64 length, bool force);
    void buildTabHorizontal(qint64 length, bool force);
    void buildTabVertical(qint64 length, bool force);
    void drawTabHorizontal(qint64 length);
    void drawTabVertical(qint64 length);
    qint64 chosenLength(qint64 requested);
    // Background, end pieces, icon and caption of a horizontal tab of `length`.
    MaskedPicture content(qint64 length, int thickness);
    TabStripPictures::Picture backPattern() const;
    bool hit(qint64 px, qint64 py) const;
    void fillOverlay(QRgb colour);
    void paintSeparatorPiece(QPainter& g);

    QString captionStr;
    std::unique_ptr<LittleMiscButton> closeBoxButton;
    bool closing = false;
    qint64 tabFacing = 0;
    qreal tabRatio = 1.0;
    MaskedPicture hitOverlay;
    QRgb overlayColour = kPressedTint;
    MaskedPicture iconPic;
    qint64 locX = 0;
    qint64 locY = 0;
    bool mouseHit = false;
    MaskedPicture tabData;
    qint64 tabIndex = 0;
    MaskedPicture tabPicture;
    int builds = 0;
};
