#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

class QPaintEvent;
class QTimer;
class itrMain;

// The range label of the statistics panel: the range's name on the left in its colour and its
// outer distance on the right, or both in black on red while it blinks. The two looks are
// rendered once into pictures of the control's size; painting only copies one of them, so the
// once-a-second refresh and the blink ticks never measure or draw text.
class ccBlinkerText : public QWidget {
    Q_OBJECT
public:
    explicit ccBlinkerText(QWidget* parent = nullptr);
    ~ccBlinkerText() override;

    // 1 Caution, 2 Warning, 3 Alarm; 0 unset. Writing discards the pictures without a repaint,
    // so the old look stays until the next paint.
    qint64 iType() const { return miType; }
    void setIType(qint64 type);

    // Not owned; the host outlives its labels.
    itrMain* oMain() const { return moMain; }
    void setOMain(itrMain* main) { moMain = main; }

    void CreateBlinkText();
    void CreatePictures();
    void CreateRegularText();
    void SetBlinkStatus(bool blink);
    void SetDistanceLabels();

    // The blink timer's tick; public so that the panel's tests drive the cycle without waiting.
    void tmrBlink_Action();

    // The distance text; empty until SetDistanceLabels first sets it.
    QString sDistanceLabel;

    bool bIsBlinking() const { return mIsBlinking; }
    bool bBlinkBit() const { return mBlinkBit; }
    const QImage& mPicRegular() const { return mRegular; }
    const QImage& mPicBlink() const { return mBlink; }
    // The picture a paint shows now.
    const QImage& ShownPicture() const;
    QTimer* tmrBlink() const { return mTimer; }

    // Localized names and distances of the ranges.
    static QString Caution();
    static QString Warning();
    static QString Alarm();
    static QString ThirtyTwoKM();
    static QString SixteenKM();
    static QString EightKM();
    static QString Twenty_Mile();
    static QString Ten_Mile();
    static QString Five_Mile();

    static const QColor& RangeColour(qint64 type);
    // The font both looks use: the user-interface font, 13 pixels, bold.
    QFont PictureFont() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Look {
        QColor background;
        QColor name;
        QColor distance;
        bool nameInRangeColour;
    };
    QImage MakePicture(const Look& look) const;
    bool HasSettings() const;

    qint64 miType = 0;
    bool mKilometers = false;
    bool mIsBlinking = false;
    bool mBlinkBit = false;
    QImage mRegular;
    QImage mBlink;
    itrMain* moMain = nullptr;
    QTimer* mTimer = nullptr;
};
