#pragma once

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

class FlowLabel;
class PopupMenuPXR;
class QTimer;
class SimpleButton;
class ccBlinkerText;
class clsModeController;
class itrMain;

// The statistics panel: per distance range the flashes within a chosen period, the age of the
// last flash, the time in mode today and the time left on the mode-change timer, with the
// start of the station's history and a button that resets it.
//
// The panel owns no data: the counts come from the message log, the rest from the mode
// controllers that its host hands out. The host sets oMain when the panel raises Open;
// before that every refresh leaves the cells as they are.
class ccReport : public QWidget {
    Q_OBJECT
public:
    explicit ccReport(QWidget* parent = nullptr);
    ~ccReport() override;

    itrMain* oMain() const { return moMain; }
    // Also hands the host to the three range labels.
    void setOMain(itrMain* main);

    // True when the last SetTimers was given a running mode.
    bool bInAlarm = false;

    // Asks for confirmation, then deletes the simulator's history and restarts the host in
    // place. A failed step is reported to the user and the error log; the program goes on.
    void HandleReset();
    // Re-lays out the labels; the panel itself stays transparent whatever the colour.
    void SetBackgroundColor(const QColor& colour);
    void SetDistanceLabels();
    // The ages of the last flashes, measured from the clock; the argument is not read.
    void SetHistorical(const QDateTime& unused = {});
    // Seconds left in Caution, Warning and Alarm: above 0 running, -999 an error.
    void SetTimers(double caution, double warning, double alarm);
    // The time in each mode today as the last SetTimers read it: whole seconds, plain digits.
    void GetTimeInModeToday(QString& caution, QString& warning, QString& alarm) const;
    void UpdateCounts();

    // Event entry points: nothing they meet crosses the event loop. Public so that tests
    // drive them without waiting or clicking.
    void tmr_Action();
    void pmRange_Change();
    void cSimpleButton1_Action();

    // The recount timer; the host stops it when it closes.
    QTimer* tmr = nullptr;
    PopupMenuPXR* pmRange = nullptr;
    SimpleButton* cSimpleButton1 = nullptr;
    ccBlinkerText* ccCautionBlinker = nullptr;
    ccBlinkerText* ccWarningBlinker = nullptr;
    ccBlinkerText* ccAlarmBlinker = nullptr;

    FlowLabel* stHistoricalSince = nullptr;
    FlowLabel* stXMinFlashCaution = nullptr;
    FlowLabel* stXMinFlashWarning = nullptr;
    FlowLabel* stXMinFlashAlarm = nullptr;
    FlowLabel* stXMinFlashAll = nullptr;
    FlowLabel* stLastCautionFlash = nullptr;
    FlowLabel* stLastWarningFlash = nullptr;
    FlowLabel* stLastAlarmFlash = nullptr;
    FlowLabel* stLastAlarmAll = nullptr;
    FlowLabel* stTimeInCaution = nullptr;
    FlowLabel* stTimeInWarning = nullptr;
    FlowLabel* stTimeInAlarm = nullptr;
    FlowLabel* stTotalTimeInMode = nullptr;
    FlowLabel* stModeChangeTmrCaution = nullptr;
    FlowLabel* stModeChangeTmrWarning = nullptr;
    FlowLabel* stModeChangeTmrAlarm = nullptr;
    FlowLabel* stModeChangeTmrAll = nullptr;

    // Every FlowLabel of the panel, in creation order.
    const QList<FlowLabel*>& Labels() const { return mLabels; }
    // Where the control table puts each label, in the same order.
    const QList<QRect>& LabelPlaces() const { return mLabelPlaces; }

    // The text shown for a cell without a value: the em dash alone.
    static QString NoValue();
    // The reset's failure message.
    static QString Reset_Failed();

    // The pictures of the reset button, loaded once from the program's resources.
    static const QImage& resetHistoricalOn();
    static const QImage& resetHistoricalOff();

signals:
    // Raised first thing when the panel opens (when it is first shown, before it is painted),
    // for the host to set oMain.
    void Open();
    // After each recount that reached the data file.
    void CountsUpdated();

protected:
    virtual void Event_Open();
    bool event(QEvent* e) override;

private:
    void CreateControls();
    FlowLabel* AddLabel(const QString& text, const QRect& place, int pixelSize, bool bold, bool centred,
                        bool multiLine, const QColor& colour = Qt::black);
    void pmRange_Open();
    // The flow layouts: each label with its width choice kept where the table puts it.
    void ApplyLayouts();

    // One step of the reset each; see HandleReset.
    void ResetWork();
    static void ReportResetFailure(const QString& description);

    // Writes the text unless the cell already shows it, letter case not counting.
    static void SetCellText(FlowLabel* cell, const QString& text);
    static QString AgeText(double flash, double now);

    itrMain* moMain = nullptr;
    bool mOpened = false;
    bool mResetRunning = false;
    double dValueCaution = 0;
    double dValueWarning = 0;
    double dValueAlarm = 0;
    QList<FlowLabel*> mLabels;
    QList<QRect> mLabelPlaces;
};
