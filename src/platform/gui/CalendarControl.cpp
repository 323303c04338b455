#include "platform/gui/CalendarControl.h"

#include <QCalendarWidget>
#include <QHeaderView>
#include <QResizeEvent>
#include <QTableView>
#include <QTextCharFormat>

CalendarControl::CalendarControl(QWidget* parent) : QWidget(parent), mCalendar(new QCalendarWidget(this)) {
    // Sized by hand rather than by a layout: a layout would hold the calendar at Qt's own
    // minimum, wider than the small place a host may give it.
    mCalendar->setMinimumSize(0, 0);
    // The day grid would keep its columns at the header's default minimum and cut off
    // Saturday; it may share out whatever width there is.
    if (auto* days = mCalendar->findChild<QTableView*>()) {
        days->horizontalHeader()->setMinimumSectionSize(1);
        days->verticalHeader()->setMinimumSectionSize(1);
    }

    mCalendar->setFirstDayOfWeek(Qt::Sunday);
    mCalendar->setGridVisible(false);
    mCalendar->setNavigationBarVisible(true);
    mCalendar->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    // Week numbers take a column the narrow calendar cannot spare.
    mCalendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // No day is set apart: weekends look like the other days.
    QTextCharFormat plain;
    mCalendar->setWeekdayTextFormat(Qt::Saturday, plain);
    mCalendar->setWeekdayTextFormat(Qt::Sunday, plain);

    connect(mCalendar, &QCalendarWidget::selectionChanged, this, [this] { emit SelectedChanged(this); });
}

CalendarControl::~CalendarControl() = default;

void CalendarControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    mCalendar->setGeometry(rect());
}

QDate CalendarControl::SelectedDate() const {
    return mCalendar->selectedDate();
}

void CalendarControl::setSelectedDate(const QDate& date) {
    mCalendar->setSelectedDate(date);
}
