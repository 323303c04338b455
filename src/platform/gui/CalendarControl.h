#pragma once

#include <QDate>
#include <QWidget>

class QCalendarWidget;

// A month calendar from which the user picks one day. Weeks start on Sunday, the year arrows
// show, and days of the neighbouring months stay clickable.
//
// SelectedChanged is raised for every new day, also one set by code, so a host that sets the
// day itself tells its own changes apart by turning the control off first: a disabled
// calendar still raises the notification, and the host ignores it while it is off.
class CalendarControl : public QWidget {
    Q_OBJECT
public:
    explicit CalendarControl(QWidget* parent = nullptr);
    ~CalendarControl() override;

    QDate SelectedDate() const;
    // A day equal to the one shown changes nothing and raises nothing.
    void setSelectedDate(const QDate& date);

    // The Qt widget inside, for tests that click its days.
    QCalendarWidget* calendar() const { return mCalendar; }

signals:
    void SelectedChanged(CalendarControl* calendar);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The month arrows' picture and the button around it, in pixels.
    static constexpr int kArrowSize = 8;
    static constexpr int kArrowPadding = 4;

    void FitNavigationBar();

    QCalendarWidget* mCalendar;
};
