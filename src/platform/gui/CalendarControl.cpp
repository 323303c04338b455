#include "platform/gui/CalendarControl.h"

#include <QCalendarWidget>
#include <QTextCharFormat>
#include <QVBoxLayout>

CalendarControl::CalendarControl(QWidget* parent) : QWidget(parent), mCalendar(new QCalendarWidget(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mCalendar);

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

QDate CalendarControl::SelectedDate() const {
    return mCalendar->selectedDate();
}

void CalendarControl::setSelectedDate(const QDate& date) {
    mCalendar->setSelectedDate(date);
}
