#include "platform/gui/TimeControl.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

struct FormatCase {
    const char* shortFormat;
    const char* shown;
};

class TimeControlFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(TimeControlFormat, SecondsAreTakenOutWithTheirSeparator) {
    EXPECT_EQ(TimeControl::formatWithoutSeconds(QString::fromLatin1(GetParam().shortFormat)),
              QString::fromLatin1(GetParam().shown));
}

INSTANTIATE_TEST_SUITE_P(Locales, TimeControlFormat,
                         testing::Values(FormatCase{"HH:mm", "HH:mm"}, FormatCase{"h:mm AP", "h:mm AP"},
                                         FormatCase{"HH:mm:ss", "HH:mm"}, FormatCase{"h:mm:ss AP", "h:mm AP"},
                                         FormatCase{"HH.mm.ss", "HH.mm"}, FormatCase{"ss", "HH:mm"}));

TEST(TimeControl, KeepsTheTimeItWasGivenAndShowsNoSeconds) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const TimeControl end(23, 59, 59);
    EXPECT_EQ(end.Hours(), 23);
    EXPECT_EQ(end.Minutes(), 59);
    EXPECT_EQ(end.time(), QTime(23, 59, 59));
    EXPECT_FALSE(end.displayFormat().contains(QLatin1Char('s')));
    EXPECT_EQ(end.text(), QStringLiteral("11:59 PM"));
    QLocale::setDefault(QLocale::c());
}

} // namespace
