#pragma once

#include <QImage>
#include <QWidget>

class QPainter;

// A canvas that renders its content once into an off-screen picture and repaints from the
// picture: the content is rendered again (Paint raised) only when the size changes or
// Refresh/RefreshRect asks for it.
//
// Content is drawn by a subclass (override Event_Paint) or by a host connected to Paint.
// Until the control opens (its first polish, before it is first shown) it is unbuffered
// and every paint pass raises Paint. When no picture can be made it stays unbuffered.
class BufferedCanvas : public QWidget {
    Q_OBJECT
public:
    explicit BufferedCanvas(QWidget* parent = nullptr);
    ~BufferedCanvas() override;

    // Renders the content again and shows it: with eraseBackground at the next paint pass,
    // without it at once.
    void Refresh(bool eraseBackground = true);
    // As Refresh (the whole content is rendered), but only the rectangle is shown again.
    void RefreshRect(int x, int y, int width, int height, bool eraseBackground = true);
    // Where a host draws: the off-screen picture when buffered (made when missing),
    // else the control itself, which can only be painted during its paint pass.
    QPaintDevice* Buffer();
    // The picture's mask (black opaque, white transparent), made when missing; nullptr
    // when unbuffered or before a picture exists.
    QImage* Mask();
    bool RequiresBuffering() const { return isBuffered; }
    // Shows the picture as it is (renders nothing); without a picture, Refresh(true).
    void Update();
    void UpdateRect(int x, int y, int width, int height);

signals:
    void Open();
    void Paint(QPainter& g);

protected:
    virtual void Event_Open();
    virtual void Event_Paint(QPainter& g);
    // Makes an off-screen picture of the given depth (32 or 16 bits per pixel); a null
    // image when it cannot be made.
    virtual QImage createPicture(const QSize& size, int depth) const;

    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    bool NewBuffer();
    void renderIntoBuffer();
    QImage shownPicture() const;

    bool isBuffered = false;
    bool mOpened = false;
    QImage mBuffer;
    QSize mBufferSize; // in the control's own pixels
    QImage mMask;
};
