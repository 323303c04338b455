#pragma once

#include "app/controls/BufferedCanvas.h"

#include <QColor>
#include <QImage>
#include <QString>

class clsModeController;
class itrMain;

// The mode indicator: the station's alert state as a coloured button with the mode's name,
// the time left, the mode that follows and the time of the next change, and the silence
// prompt while a mode sound repeats. The monitor container pushes the times left; the
// indicator asks the container for the rest.
//
// Everything shown is kept in properties; a change of any of them composes the whole
// picture again (a text that differs only in letter case is no change). The six buttons
// and the frame of the next change are drawn once and copied into every composition.
class cvsMode : public BufferedCanvas {
    Q_OBJECT
public:
    // Display states.
    enum ActiveMode : qint64 {
        None = 0,
        Alarm = 1,
        AlarmGray = 2,
        Caution = 3,
        CautionGray = 4,
        Failure = 5,
        NoLightning = 6,
        NoLightningGray = 7,
        Warning = 8,
        WarningGray = 9,
    };

    // The time left that stands for an error.
    static constexpr double kErrorTime = -999.0;
    // The mode button, drawn at (kButtonOffset, kButtonOffset); clicks on it silence.
    static constexpr int kButtonWidth = 150;
    static constexpr int kButtonHeight = 66;
    static constexpr int kButtonOffset = 10;
    static constexpr int kFrameWidth = 150;
    static constexpr int kFrameHeight = 44;

    explicit cvsMode(QWidget* parent = nullptr);
    ~cvsMode() override;

    // Seconds left in Caution, Warning and Alarm (-999 is an error) and of the wait for
    // sufficient sensor data. Also hands the time-left text and the time of the next change
    // to the container's e-mail engine, for the notification mails.
    void DisplaySystemMode(double cautionLeft, double warningLeft, double alarmLeft, double sensorLeft);

    itrMain* oMain() const { return moMain; }
    // Always composes the picture again and shows it.
    void setOMain(itrMain* main);

    qint64 iCurrentMode() const { return miCurrentMode; }
    QString sTime() const { return msTime; }
    bool bMinutes() const { return mbMinutes; }
    QString sNextMode() const { return msNextMode; }
    QString sNextModeChangeTime() const { return msNextModeChangeTime; }
    QString sMessage() const { return msMessage; }
    bool bShowSilence() const { return mbShowSilence; }

    void setICurrentMode(qint64 value);
    void setSTime(const QString& value);
    void setBMinutes(bool value);
    void setSNextMode(const QString& value);
    void setSNextModeChangeTime(const QString& value);
    void setSMessage(const QString& value);
    void setBShowSilence(bool value);

    // Only stored: the pictures already drawn keep the colours they were drawn with.
    QColor c_FillColor() const { return mFillColor; }
    void setC_FillColor(const QColor& value) { mFillColor = value; }
    QColor c_BorderColor() const { return mBorderColor; }
    void setC_BorderColor(const QColor& value) { mBorderColor = value; }
    bool b_DrawRectangle() const { return mbDrawRectangle; }
    void setB_DrawRectangle(bool value) { mbDrawRectangle = value; }

    // On the mode button, bounds included.
    bool IsWithinButton(int x, int y) const;

    // The composed picture, the pre-built pictures (at the control's device pixel ratio) and
    // how often the picture was composed.
    const QImage& picImage() const { return mImage; }
    const QImage& picNextModeChange() const { return mPicNextModeChange; }
    // The button picture of a display state; a null picture for state 0 and unknown ones.
    const QImage& ButtonPicture(qint64 state) const;
    int compositionCount() const { return mCompositions; }

    // The caption of a display state and the font size it is drawn at.
    static QString CaptionText(qint64 state);
    qint64 CaptionTextSize() const;

    // The locale's time of day without its zone, as the indicator shows the next change.
    static QString LongTimeText(double totalSeconds);

    // Where the shipped pictures are read from (the program's resources folder unless a
    // test points elsewhere). Changing it forgets the pictures read so far; indicators
    // built afterwards read them again.
    static void setPictureFolder(const QString& folder);

signals:
    // Raised at the start of every mouse press, before the indicator's own handling.
    void MouseDown(int x, int y);

protected:
    // The mode caption and the silence prompt, into the picture being composed.
    virtual void DrawModeButtonText(QPainter& g);

    void Event_Paint(QPainter& g) override;

    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    // Display request steps.
    void SetTimeText(double secondsLeft);
    void SetEndTimeText(const clsModeController* controller);
    void WriteMailTexts();
    bool DataInsufficient() const;
    bool ModeSoundRepeating() const;
    bool RepeatsFor(qint64 activeSetting) const;

    // Display states.
    void SetAlarm();
    void SetAlarmGray();
    void SetCaution();
    void SetCautionGray();
    void SetFailure();
    void SetNoLightning();
    void SetNoLightningGray(double sensorLeft);
    void SetWarning();
    void SetWarningGray();
    // Step 1 of the set operations: `resetOnlyWithData` keeps the time of change while the
    // sensor data are insufficient.
    void EnterState(qint64 state, bool resetOnlyWithData);
    void Reset();

    void SilenceAlarm();

    // Pictures and composition (cvsMode_draw.cpp), drawn at the control's device pixel ratio.
    void MakePictures();
    void MakePicNextMode();
    void MakeColorButtons();
    QImage SetupColorButton(const QColor& body, const QColor& outline, bool showIcon, bool iconLit) const;
    void CreateImage();
    QImage ComposeImage();
    void DrawButton(QPainter& g);
    void DrawNextModeChangeTime(QPainter& g, int offset);
    void DrawMinutesSecondsText(QPainter& g);
    void DrawNextMode(QPainter& g);
    void DrawTime(QPainter& g);
    void DrawMessage(QPainter& g);
    qint64 CalcMaxTextSize(QPainter& g, const QString& text, qint64 startSize) const;

    itrMain* moMain = nullptr;
    qint64 miCurrentMode = None;
    QString msTime;
    bool mbMinutes = false;
    QString msNextMode;
    QString msNextModeChangeTime;
    QString msMessage;
    bool mbShowSilence = false;
    QColor mFillColor{0, 0, 0};
    QColor mBorderColor{0, 0, 0};
    bool mbDrawRectangle = false;

    QImage picRedButton;
    QImage picOrangeButton;
    QImage picYellowButton;
    QImage picGreenButton;
    QImage picGrayButton;
    QImage picGrayCheckBoxButton;
    QImage mPicNextModeChange;
    QImage mImage;
    // The ratio the pre-built pictures were drawn at, and the logical size of mImage.
    qreal mPicturesRatio = 1.0;
    QSize mComposedSize;
    int mCompositions = 0;
    // Set while the pictures are being built: no composition before they exist.
    bool mReady = false;
    // The press went to the button while the prompt showed; only then does a release count.
    bool mPressTaken = false;
};
