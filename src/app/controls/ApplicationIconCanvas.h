#pragma once

#include <QImage>
#include <QWidget>

class QPainter;

// Shows the application icon; a host may draw over it in Paint.
class ApplicationIconCanvas : public QWidget {
    Q_OBJECT
public:
    explicit ApplicationIconCanvas(QWidget* parent = nullptr);
    ~ApplicationIconCanvas() override;

    QSize sizeHint() const override;

    // "AppIcon64.png" of the program's resources, loaded on first use; a null image
    // when the file is missing.
    static const QImage& AppIcon64();

signals:
    void Paint(QPainter& g);

protected:
    virtual void Event_Paint(QPainter& g);
    void paintEvent(QPaintEvent* e) override;
};
