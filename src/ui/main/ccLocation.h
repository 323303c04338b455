#pragma once

#include <QColor>
#include <QDateTime>
#include <QWidget>

class BufferedCanvas;
class FlowLabel;
class QLabel;
class QPainter;

// The dashboard panel with the station's location name in a grey box and the system date
// and time beside it. The monitor container pushes both; the panel keeps the shown name,
// which the container reads back.
class ccLocation : public QWidget {
    Q_OBJECT
public:
    explicit ccLocation(QWidget* parent = nullptr);
    ~ccLocation() override;

    void SetBackgroundColor(const QColor& colour);
    void SetDateTime(const QDateTime& date);
    void SetLocation(const QString& name);

    static QString Location();
    static QString System_Date();
    static QString System_Time();

    QString msLocation() const { return mLocation; }
    QColor mcBackColor() const { return mBackColor; }

    QLabel* dateLabel() const { return stSystemDate; }
    QLabel* timeLabel() const { return stSystemTime; }
    QList<FlowLabel*> captions() const { return {StaticText1, StaticText3, StaticText4}; }
    BufferedCanvas* locationBox() const { return cvsLocation; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void cvsLocation_Paint(QPainter& g);
    // Captions keep their right edge and widen to the left when their text needs it.
    void applyCaptionLayout();
    // Places the date and time so that their texts fit; returns how far they moved left of
    // their design place.
    int placeValues(int grow);

    QString mLocation;
    QColor mBackColor{204, 204, 204};
    FlowLabel* StaticText1 = nullptr;
    FlowLabel* StaticText3 = nullptr;
    FlowLabel* StaticText4 = nullptr;
    QLabel* stSystemDate = nullptr;
    QLabel* stSystemTime = nullptr;
    BufferedCanvas* cvsLocation = nullptr;
    QLabel* lblFollowing = nullptr;
    // Design rectangles, before the panel's width and the captions' texts move them.
    QList<QRect> mCaptionPlaces;
};
