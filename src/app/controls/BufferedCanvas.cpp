/*
 * Renders content into an off-screen picture and answers later paint passes from it. Refresh and
 * RefreshRect run NewBuffer, then renderIntoBuffer, then show the result; paintEvent does the same
 * when the picture is missing or the control's size has changed. NewBuffer also drops the mask, so
 * a mask has to be drawn again after each render. If no picture can be made, isBuffered goes false
 * and painting goes straight to the control.
 */
#include "app/controls/BufferedCanvas.h"

#include "app/controls/EventGuard.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace {
// A new picture is blank: nothing of an earlier render may show through.
void blank(QImage& picture) {
    picture.fill(picture.hasAlphaChannel() ? Qt::transparent : Qt::white);
}
} // namespace

BufferedCanvas::BufferedCanvas(QWidget* parent) : QWidget(parent) {
}

BufferedCanvas::~BufferedCanvas() = default;

void BufferedCanvas::Event_Open() {
    emit Open();
}

void BufferedCanvas::Event_Paint(QPainter& g) {
    emit Paint(g);
}

QImage BufferedCanvas::createPicture(const QSize& size, int depth) const {
    return QImage(size, depth == 32 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB16);
}

bool BufferedCanvas::event(QEvent* e) {
    if (e->type() == QEvent::Polish && !mOpened) {
        mOpened = true;
        // Set before Open is raised, so a host can already use Buffer or Refresh in its handler.
        isBuffered = true;
        EventGuard::run([this] { Event_Open(); });
    }
    return QWidget::event(e);
}

bool BufferedCanvas::NewBuffer() {
    // Layouts give a control no size for a moment; that must not end buffering for good.
    const QSize size = this->size().expandedTo(QSize(1, 1));
    const qreal ratio = devicePixelRatioF();
    // Sized in device pixels: at a ratio of 1.5, a control of 101 by 50 gets a picture of 152 by
    // 75.
    const QSize pixels = (QSizeF(size) * ratio).toSize();
    // Hosts refresh every second: a picture of the same size is blanked and used again
    // instead of allocating a full-size one each time.
    if (!mBuffer.isNull() && mBuffer.size() == pixels && mBuffer.devicePixelRatio() == ratio) {
        blank(mBuffer);
        mBufferSize = this->size();
        mMask = QImage();
        return true;
    }
    mBuffer = QImage(); // the old picture goes first, so two never need memory at once
    mMask = QImage();
    QImage picture;
    try {
        picture = createPicture(pixels, 32);
        if (picture.isNull())
            picture = createPicture(pixels, 16);
    } catch (const std::exception&) {
        picture = QImage();
    }
    if (picture.isNull()) {
        // Out of memory for the picture: draw straight onto the control from now on.
        isBuffered = false;
        mBufferSize = QSize();
        update();
        return false;
    }
    // With the ratio set, content is drawn in the control's own coordinates.
    picture.setDevicePixelRatio(ratio);
    blank(picture);
    mBuffer = std::move(picture);
    // Keeps the real size, not the expanded one. For a control of 0 by 50 the picture is 1 wide,
    // and storing 1 by 50 would make paintEvent render again on every pass.
    mBufferSize = this->size();
    return true;
}

void BufferedCanvas::renderIntoBuffer() {
    QPainter g(&mBuffer);
    EventGuard::run([this, &g] { Event_Paint(g); });
}

QImage BufferedCanvas::shownPicture() const {
    if (mMask.isNull())
        return mBuffer;
    QImage shown = mBuffer.convertToFormat(QImage::Format_ARGB32);
    QImage alpha = mMask;
    // The mask is the reverse of alpha: black 0 becomes 255, opaque, and white 255 becomes 0,
    // transparent. Working on copies leaves mBuffer and mMask unchanged.
    alpha.invertPixels();
    shown.setAlphaChannel(alpha);
    return shown;
}

void BufferedCanvas::paintEvent(QPaintEvent*) {
    QPainter g(this);
    if (!isBuffered) {
        EventGuard::run([this, &g] { Event_Paint(g); });
        return;
    }
    if (mBuffer.isNull() || mBufferSize != size()) {
        if (!NewBuffer()) {
            // NewBuffer has just turned buffering off, so this pass must draw the content itself.
            EventGuard::run([this, &g] { Event_Paint(g); });
            return;
        }
        renderIntoBuffer();
    }
    g.drawImage(0, 0, shownPicture());
}

void BufferedCanvas::Refresh(bool eraseBackground) {
    if (!isBuffered) {
        update();
        return;
    }
    if (!NewBuffer())
        return;
    renderIntoBuffer();
    if (eraseBackground)
        update();
    else
        Update();
}

void BufferedCanvas::RefreshRect(int x, int y, int width, int height, bool eraseBackground) {
    if (!isBuffered) {
        update(x, y, width, height);
        return;
    }
    if (!NewBuffer())
        return;
    renderIntoBuffer();
    if (eraseBackground)
        update(x, y, width, height);
    else
        UpdateRect(x, y, width, height);
}

QPaintDevice* BufferedCanvas::Buffer() {
    // A picture made here is blank and Paint is not raised for it; the caller supplies the
    // content. NewBuffer may also turn buffering off, hence the second test.
    if (isBuffered && mBuffer.isNull())
        NewBuffer();
    if (isBuffered)
        return &mBuffer;
    return this;
}

QImage* BufferedCanvas::Mask() {
    if (!isBuffered || mBuffer.isNull())
        return nullptr;
    if (mMask.isNull()) {
        mMask = QImage(mBuffer.size(), QImage::Format_Grayscale8);
        // Starts fully opaque, so the picture looks the same until the host paints white into the
        // mask.
        mMask.fill(Qt::black);
    }
    return &mMask;
}

void BufferedCanvas::Update() {
    if (mBuffer.isNull()) {
        // Passing true makes Refresh schedule a paint instead of calling back into Update.
        Refresh(true);
        return;
    }
    repaint();
}

void BufferedCanvas::UpdateRect(int x, int y, int width, int height) {
    if (mBuffer.isNull()) {
        RefreshRect(x, y, width, height, true);
        return;
    }
    repaint(x, y, width, height);
}
