#pragma once

#include <QColor>
#include <QWidget>

class QPainter;

// A container that paints a filled, rounded, bordered rectangle behind its children.
// When it opens (its first polish) the properties are reset to their defaults and Open
// is raised: a subclass or host sets its own values there (in Event_Open or a slot on
// Open), not in its constructor. Setting a property does not repaint.
class ccBackdrop : public QWidget {
    Q_OBJECT
public:
    static constexpr QRgb kDefaultFillColor = 0xFFFFFF;
    static constexpr QRgb kDefaultBorderColor = 0xCCCCCC;

    explicit ccBackdrop(QWidget* parent = nullptr);
    ~ccBackdrop() override;

    bool b_DrawRectangle() const { return mb_DrawRectangle; }
    void set_b_DrawRectangle(bool value) { mb_DrawRectangle = value; }
    QColor c_FillColor() const { return mc_FillColor; }
    void set_c_FillColor(const QColor& value) { mc_FillColor = value; }
    QColor c_BorderColor() const { return mc_BorderColor; }
    void set_c_BorderColor(const QColor& value) { mc_BorderColor = value; }

signals:
    void Open();
    void Paint(QPainter& g);

protected:
    virtual void Event_Open();
    // Raised before the rectangle is drawn: the fill covers what is drawn inside it.
    virtual void Event_Paint(QPainter& g);

    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void setDefaults();

    bool mOpened = false;
    bool mb_DrawRectangle = true;
    QColor mc_FillColor;
    QColor mc_BorderColor;
};
