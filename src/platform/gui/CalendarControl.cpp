#include "platform/gui/CalendarControl.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QHeaderView>
#include <QLayout>
#include <QProxyStyle>
#include <QResizeEvent>
#include <QStyleFactory>
#include <QStyleOptionToolButton>
#include <QTableView>
#include <QTextCharFormat>
#include <QToolButton>

namespace {
// The month button without the arrow of its menu, which the style draws over the end of the
// name; the menu still opens on a click.
class MonthButtonStyle final : public QProxyStyle {
public:
    MonthButtonStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_MenuButtonIndicator)
            return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override {
        if (const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(option);
            button && control == CC_ToolButton) {
            QStyleOptionToolButton plain(*button);
            plain.features &= ~QStyleOptionToolButton::HasMenu;
            QProxyStyle::drawComplexControl(control, &plain, painter, widget);
            return;
        }
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }
};
} // namespace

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

    FitNavigationBar();

    connect(mCalendar, &QCalendarWidget::selectionChanged, this, [this] { emit SelectedChanged(this); });
}

CalendarControl::~CalendarControl() = default;

void CalendarControl::FitNavigationBar() {
    // Qt's navigation bar is made for a calendar twice this width: its margins and its large
    // arrows left the month name some 48 pixels, and "September" lost its first and last
    // letters. Small arrows and no margins give the longest name the width it asks for.
    if (auto* bar = mCalendar->findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"))) {
        if (QLayout* row = bar->layout()) {
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(0);
        }
    }
    for (const char* name : {"qt_calendar_prevmonth", "qt_calendar_nextmonth"}) {
        if (auto* arrow = mCalendar->findChild<QToolButton*>(QLatin1String(name))) {
            arrow->setIconSize(QSize(kArrowSize, kArrowSize));
            arrow->setFixedWidth(kArrowSize + kArrowPadding);
        }
    }
    if (auto* month = mCalendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"))) {
        auto* style = new MonthButtonStyle;
        style->setParent(this);
        month->setStyle(style);
    }
}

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
