/*
 * Draws the indicator in two stages. The coloured buttons and the frame of the next change are
 * built once for the screen's pixel ratio; ComposeImage then copies them into a full picture and
 * adds the texts from the properties. Property changes arrive through CreateImage, which stores
 * the new picture and asks for a repaint, while Event_Paint normally just copies the stored
 * picture to the screen. All positions are in logical pixels, and the pieces must exist at the
 * current ratio before anything is composed.
 */
#include "ui/main/cvsMode.h"

#include "monitor/itrMain.h"
#include "platform/DataPaths.h"
#include "platform/gui/TextMeasurer.h"
#include "strings/mStrings.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
const QColor kWhite(255, 255, 255);
const QColor kDarkText(51, 51, 51);
const QColor kFailureCaption(204, 0, 0);
const QColor kFrameBody(102, 102, 102);
const QColor kFrameOutline(153, 153, 153);

struct ButtonLook {
    QColor body;
    QColor outline;
};
const ButtonLook kRed{{204, 0, 0}, {255, 51, 51}};
const ButtonLook kOrange{{255, 102, 0}, {255, 187, 85}};
const ButtonLook kYellow{{238, 187, 0}, {255, 255, 51}};
const ButtonLook kGreen{{51, 136, 0}, {102, 187, 0}};
const ButtonLook kGray{{176, 176, 176}, {238, 238, 238}};

// The caption is tried from 32 pixels downwards and never drawn smaller than 8.
constexpr qint64 kCaptionStartSize = 32;
constexpr qint64 kSmallestCaptionSize = 8;
// The caption must leave this much of the width free.
constexpr int kCaptionMargin = 40;
constexpr int kSmallTextSize = 11;
constexpr int kTimeTextSize = 27;
constexpr int kMessageTextSize = 15;
// The fixed rows below the button, which ends at 76: time left, unit, next mode, then the frame
// from 152 to 196. Text values are baselines, not top edges.
constexpr int kTimeBaseline = 105;
constexpr int kUnitBaseline = 125;
constexpr int kNextModeBaseline = 140;
// Message words stand on 100, 116, 132 and 148, so four of them fit above the frame at 152.
constexpr int kMessageBaseline = 100;
constexpr int kMessageLineStep = 16;
constexpr int kFrameTop = 152;
// Added to the line drop of the change time; it lies 10 pixels below the frame's top, which leaves
// room for the title inside the frame.
constexpr int kFrameTextOffset = 162;

// A static inside a function is built at the first call, so its use does not depend on the order
// in which globals are initialised. An empty folder selects the program's resources folder.
QString& pictureFolder() {
    static QString folder;
    return folder;
}

// Shared by all indicators. The key is the file name without its folder, so the cache must be
// emptied whenever the folder changes.
QHash<QString, QImage>& pictureCache() {
    static QHash<QString, QImage> cache;
    return cache;
}

// A shipped picture, read once; a null picture when the file is missing or unreadable, so
// that whatever would draw it draws nothing.
const QImage& shippedPicture(const QString& name) {
    // The reference leads into the cache, and adding another picture or clearing the cache can
    // invalidate it: use it before the next lookup.
    QHash<QString, QImage>& cache = pictureCache();
    auto found = cache.constFind(name);
    if (found == cache.constEnd()) {
        const QString folder = pictureFolder().isEmpty() ? DataPaths::resourcesFolder() : pictureFolder();
        // A failed read is stored too, as a null picture, so the file is not tried again until
        // setPictureFolder clears the cache.
        found = cache.insert(name, QImage(QDir(folder).filePath(name)));
    }
    return *found;
}

// Sizes in the design are pixel sizes: the layout's baselines and line steps (message words
// 16 pixels apart at size 15) only hold when a size is a height in pixels.
QFont systemFont(qint64 size) {
    QFont font = QApplication::font();
    font.setPixelSize(static_cast<int>(size));
    font.setBold(true);
    return font;
}

int wholeWidth(const QFont& font, const QString& text) {
    return static_cast<int>(TextMeasurer::instance().width(font, text));
}

// The fraction is cut off: a text 75 wide in 170 starts at 47, not 47.5. A text wider than the
// picture gets a negative start and overhangs on both sides.
int centredX(int pictureWidth, double textWidth) {
    return static_cast<int>((pictureWidth - textWidth) / 2.0);
}

// The whole part of 3/5 of the text height plus the ascent: where the design puts the
// baseline of a line below a top edge.
int lineDrop(const QFont& font, const QPaintDevice* device, double extra = 0.0) {
    // The extra is added before the fraction is cut off. With a height of 14 and an ascent of 11
    // the drop is 8.4 + 11 = 19.4, so 19; with an extra of 4 it is 23.
    const QFontMetricsF metrics(font, device);
    return static_cast<int>(3.0 * metrics.height() / 5.0 + metrics.ascent() + extra);
}

// The pictures hold ratio device pixels to a logical one; the layout measures logical ones.
QSize logicalSize(const QPaintDevice* device) {
    // An image reports its width in device pixels. Rounding undoes the rounding of newPicture: 150
    // at ratio 1.25 is stored as 188 pixels, and 188 / 1.25 = 150.4 gives 150 again.
    const qreal ratio = device->devicePixelRatio();
    return QSize(qRound(device->width() / ratio), qRound(device->height() / ratio));
}

// Measures with the painter's current font, so the font has to be set before the call. y is the
// baseline.
void drawCentred(QPainter& g, const QString& text, int y) {
    g.drawText(centredX(logicalSize(g.device()).width(), TextMeasurer::instance().width(g.font(), text)), y,
               text);
}

// Leaves 5 pixels free on every side: a button of 150 by 66 gets a body of 140 by 56.
QRectF insetRect(const QSize& size) {
    return QRectF(5, 5, size.width() - 10, size.height() - 10);
}

// Corner arcs 10 by 10.
void fillInset(QPainter& g, const QSize& size, const QColor& colour) {
    g.setPen(Qt::NoPen);
    g.setBrush(colour);
    g.drawRoundedRect(insetRect(size), 5, 5);
}

void outlineInset(QPainter& g, const QSize& size, const QColor& colour) {
    g.setBrush(Qt::NoBrush);
    g.setPen(QPen(colour, 1.0));
    // A pen one pixel wide is centred on its path. Moving the path half a pixel inwards puts the
    // stroke on whole pixels and keeps it inside the filled body.
    g.drawRoundedRect(insetRect(size).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
}

// A picture of `size` logical pixels drawn at `ratio`, so that text and edges stay sharp
// on a screen of high density.
QImage newPicture(const QSize& size, qreal ratio) {
    QImage picture((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    // A new QImage holds undefined pixels, so it has to be cleared; whatever is not painted later
    // stays transparent.
    picture.fill(Qt::transparent);
    return picture;
}
} // namespace

void cvsMode::setPictureFolder(const QString& folder) {
    // Both steps belong together, because cached pictures do not record their folder. An existing
    // indicator keeps its finished pieces until a change of pixel ratio makes it build them again.
    pictureFolder() = folder;
    pictureCache().clear();
}

// ---- pictures built once ----

void cvsMode::MakePicNextMode() {
    const QSize size(kFrameWidth, kFrameHeight);
    QImage content = newPicture(size, mPicturesRatio);
    {
        // The inner block ends this painter before the finished content is copied into the final
        // picture.
        QPainter g(&content);
        g.setRenderHint(QPainter::Antialiasing);
        g.fillRect(QRect(QPoint(), size), mFillColor);
        fillInset(g, size, kFrameBody);
        outlineInset(g, size, kFrameOutline);
        g.drawImage(insetRect(size), shippedPicture(QStringLiteral("glowSmall.png")));
        g.setFont(systemFont(kSmallTextSize));
        g.setPen(kWhite);
        // Only the title belongs to the pre-built frame; the time itself changes and is drawn over
        // it in each composition.
        drawCentred(g, mStrings::Next_Mode_Change(), lineDrop(g.font(), &content));
    }
    // Only the rounded body is opaque: the indicator's own body shows around it.
    mPicNextModeChange = newPicture(size, mPicturesRatio);
    QPainter g(&mPicNextModeChange);
    g.setRenderHint(QPainter::Antialiasing);
    QPainterPath body;
    body.addRoundedRect(insetRect(size), 5, 5);
    g.setClipPath(body);
    g.drawImage(0, 0, content);
}

// Paints from back to front: fill colour, body, outline, glow and, where asked for, the icon.
// Unlike the frame, the result is not clipped, so the 5 pixels around the body stay opaque in the
// fill colour. iconLit has no effect without showIcon.
QImage cvsMode::SetupColorButton(const QColor& body, const QColor& outline, bool showIcon,
                                 bool iconLit) const {
    const QSize size(kButtonWidth, kButtonHeight);
    QImage picture = newPicture(size, mPicturesRatio);
    QPainter g(&picture);
    g.setRenderHint(QPainter::Antialiasing);
    g.fillRect(QRect(QPoint(), size), mFillColor);
    fillInset(g, size, body);
    outlineInset(g, size, outline);
    g.drawImage(insetRect(size), shippedPicture(QStringLiteral("glowLarge.png")));
    if (showIcon) {
        const QImage& icon = shippedPicture(iconLit ? QStringLiteral("noLightningDetected.png")
                                                    : QStringLiteral("noLightningDetectedGray.png"));
        if (!icon.isNull()) {
            // The icon keeps its own size and is centred: one of 40 by 30 lands at 55, 18.
            const int x = static_cast<int>((size.width() - icon.width()) / 2.0);
            const int y = static_cast<int>(std::abs(size.height() - icon.height()) / 2.0);
            g.drawImage(x, y, icon);
        }
    }
    return picture;
}

void cvsMode::MakePictures() {
    // Set first, because every piece below is created at this ratio. No composition may be started
    // from here, since ComposeImage itself calls this function.
    mPicturesRatio = devicePixelRatioF();
    MakePicNextMode();
    MakeColorButtons();
}

void cvsMode::MakeColorButtons() {
    picGrayButton = SetupColorButton(kGray.body, kGray.outline, false, false);
    picGreenButton = SetupColorButton(kGreen.body, kGreen.outline, true, true);
    picGrayCheckBoxButton = SetupColorButton(kGray.body, kGray.outline, true, false);
    picYellowButton = SetupColorButton(kYellow.body, kYellow.outline, false, false);
    picOrangeButton = SetupColorButton(kOrange.body, kOrange.outline, false, false);
    picRedButton = SetupColorButton(kRed.body, kRed.outline, false, false);
}

// The references lead to members, so they last as long as the indicator, but their content changes
// when the pictures are rebuilt. A state without a button shares one static null picture.
const QImage& cvsMode::ButtonPicture(qint64 state) const {
    static const QImage none;
    switch (state) {
    case Alarm:
        return picRedButton;
    case Warning:
        return picOrangeButton;
    case Caution:
        return picYellowButton;
    case NoLightning:
        return picGreenButton;
    case NoLightningGray:
        return picGrayCheckBoxButton;
    case AlarmGray:
    case CautionGray:
    case Failure:
    case WarningGray:
        return picGrayButton;
    default:
        return none;
    }
}

// ---- composition ----

void cvsMode::CreateImage() {
    // While the constructor is still building the pieces a composition would have nothing to copy,
    // so the request is dropped.
    if (!mReady)
        return;
    mImage = ComposeImage();
    Refresh(false);
}

QImage cvsMode::ComposeImage() {
    // Paints from back to front, so the texts must come after the button and the frame they stand
    // on. A non-empty message replaces the time, unit and next mode, but the button, its caption
    // and the frame of the next change are drawn either way.
    ++mCompositions;
    // The screen's ratio may have changed since the pieces were drawn.
    if (devicePixelRatioF() != mPicturesRatio)
        MakePictures();
    // At least one pixel each way, because an image without area is null and cannot be painted on.
    mComposedSize = size().expandedTo(QSize(1, 1));
    QImage picture = newPicture(mComposedSize, mPicturesRatio);
    QPainter g(&picture);
    g.setRenderHint(QPainter::Antialiasing);
    g.setRenderHint(QPainter::TextAntialiasing);
    if (moMain != nullptr)
        g.fillRect(QRect(QPoint(), mComposedSize), kWhite);
    fillInset(g, mComposedSize, mFillColor);
    outlineInset(g, mComposedSize, mBorderColor);
    DrawButton(g);
    DrawModeButtonText(g);
    g.drawImage(kButtonOffset, kFrameTop, mPicNextModeChange);
    DrawNextModeChangeTime(g, kFrameTextOffset);
    if (msMessage.isEmpty()) {
        DrawMinutesSecondsText(g);
        DrawNextMode(g);
        DrawTime(g);
    } else {
        DrawMessage(g);
    }
    return picture;
}

void cvsMode::DrawButton(QPainter& g) {
    const QImage& button = ButtonPicture(miCurrentMode);
    // State None has no button, so the plain body shows there.
    if (!button.isNull())
        g.drawImage(kButtonOffset, kButtonOffset, button);
}

QString cvsMode::CaptionText(qint64 state) {
    switch (state) {
    case Alarm:
    case AlarmGray:
        return mStrings::Alarm();
    case Caution:
    case CautionGray:
        return mStrings::Caution();
    case Failure:
        return mStrings::Failure();
    case Warning:
    case WarningGray:
        return mStrings::Warning();
    default:
        return {};
    }
}

// Finds the caption's size first, as its baseline and that of the prompt depend on it.
// Overridable, so a derived indicator can replace both texts.
void cvsMode::DrawModeButtonText(QPainter& g) {
    const QString caption = CaptionText(miCurrentMode);
    const QColor captionColour = miCurrentMode == Alarm     ? kWhite
                                 : miCurrentMode == Failure ? kFailureCaption
                                                            : kDarkText;
    g.setFont(systemFont(CalcMaxTextSize(g, caption, kCaptionStartSize)));
    const int h = lineDrop(g.font(), g.device());
    const QSize size = logicalSize(g.device());
    const int fullHeight = size.height();
    // A line drop of 50 or more places the caption from the top: 54 gives 44, or 34 when the
    // prompt needs room below. A smaller one is placed from the middle of the control: with a
    // height of 200 and a drop of 40, the baseline is 100 - 40 - 10 = 50, or 45 with the prompt.
    int y = 0;
    if (mbShowSilence)
        y = h >= 50 ? h - 20 : static_cast<int>(fullHeight / 2.0 - h - 5) - 10;
    else
        y = h >= 50 ? h - 10 : static_cast<int>(fullHeight / 2.0 - h) - 10;

    const int width = size.width();
    const QFontMetricsF metrics(g.font(), g.device());
    // Shortening matters mainly in a narrow control, where the caption can be too wide even at the
    // smallest size.
    const QString shown = metrics.elidedText(caption, Qt::ElideRight, width);
    g.setPen(captionColour);
    g.drawText(centredX(width, wholeWidth(g.font(), shown)), y, shown);

    // Sets the prompt's colour, which differs from the caption's: dark in failure, white in every
    // other state.
    g.setPen(miCurrentMode == Failure ? kDarkText : kWhite);
    if (mbShowSilence) {
        g.setFont(systemFont(kSmallTextSize));
        // One line height plus 5 pixels below the caption: a baseline of 34 and a height of 14
        // give 53.
        const int promptY = y + static_cast<int>(QFontMetricsF(g.font(), g.device()).height()) + 5;
        drawCentred(g, mStrings::CLICK_TO_SILENCE(), promptY);
    }
}

// Goes down one pixel size at a time and returns the first that fits. In a picture 170 wide the
// limit is 130, and a caption must stay below it: 129 fits, 130 does not. When nothing fits, the
// smallest size is returned all the same. The painter only supplies the picture's width.
qint64 cvsMode::CalcMaxTextSize(QPainter& g, const QString& text, qint64 startSize) const {
    if (text.isEmpty())
        return startSize;
    const int limit = logicalSize(g.device()).width() - kCaptionMargin;
    for (qint64 size = startSize; size >= kSmallestCaptionSize; --size) {
        if (wholeWidth(systemFont(size), text) < limit)
            return size;
    }
    return kSmallestCaptionSize;
}

qint64 cvsMode::CaptionTextSize() const {
    // An empty picture of the control's size gives the search the same width limit as a real
    // composition, without composing anything.
    QImage probe = newPicture(size().expandedTo(QSize(1, 1)), devicePixelRatioF());
    QPainter g(&probe);
    return CalcMaxTextSize(g, CaptionText(miCurrentMode), kCaptionStartSize);
}

void cvsMode::DrawNextModeChangeTime(QPainter& g, int offset) {
    g.setFont(systemFont(kSmallTextSize));
    g.setPen(kWhite);
    // With a height of 14 and an ascent of 11 the baseline is 162 + 23 = 185, which is 14 below
    // the frame's title at 152 + 19 = 171.
    drawCentred(g, msNextModeChangeTime, offset + lineDrop(g.font(), g.device(), 4.0));
}

void cvsMode::DrawMinutesSecondsText(QPainter& g) {
    g.setFont(systemFont(kSmallTextSize));
    g.setPen(kWhite);
    drawCentred(g, mbMinutes ? mStrings::Minutes_to() : mStrings::Seconds_to(), kUnitBaseline);
}

void cvsMode::DrawNextMode(QPainter& g) {
    g.setFont(systemFont(kSmallTextSize));
    g.setPen(kWhite);
    drawCentred(g, msNextMode, kNextModeBaseline);
}

void cvsMode::DrawTime(QPainter& g) {
    g.setFont(systemFont(kTimeTextSize));
    g.setPen(kWhite);
    drawCentred(g, msTime, kTimeBaseline);
}

// Puts each word on a line of its own, whatever room is left beside it. A word wider than the
// picture is shortened with an ellipsis and starts at the left edge; the others are centred.
void cvsMode::DrawMessage(QPainter& g) {
    g.setFont(systemFont(kMessageTextSize));
    g.setPen(kWhite);
    const int width = logicalSize(g.device()).width();
    const QFontMetricsF metrics(g.font(), g.device());
    // Split at every single blank: two blanks in a row leave an empty line between words.
    const QStringList words = msMessage.split(QLatin1Char(' '));
    for (int i = 0; i < words.size(); ++i) {
        const QString word = words[i].trimmed();
        const int y = kMessageBaseline + kMessageLineStep * i;
        const int wordWidth = wholeWidth(g.font(), word);
        if (wordWidth > width)
            g.drawText(0, y, metrics.elidedText(word, Qt::ElideRight, width));
        else
            g.drawText(centredX(width, wordWidth), y, word);
    }
}

// ---- painting ----

void cvsMode::Event_Paint(QPainter& g) {
    BufferedCanvas::Event_Paint(g);
    if (moMain == nullptr || !moMain->IsVisible())
        return;
    // The container lays the indicator out after building it, and a window can move to a
    // screen of another density: a picture composed at another size or ratio is composed
    // again.
    if (mImage.isNull() || mComposedSize != size() || mImage.devicePixelRatio() != devicePixelRatioF())
        mImage = ComposeImage();
    g.drawImage(0, 0, mImage);
}
