#include "platform/gui/TimeControl.h"

#include <QLocale>
#include <QRegularExpression>

TimeControl::TimeControl(QWidget* parent) : TimeControl(0, 0, 0, parent) {
}

TimeControl::TimeControl(int hours, int minutes, int seconds, QWidget* parent) : QTimeEdit(parent) {
    setDisplayFormat(formatWithoutSeconds(QLocale().timeFormat(QLocale::ShortFormat)));
    setTime(QTime(hours, minutes, seconds));
}

TimeControl::~TimeControl() = default;

int TimeControl::Hours() const {
    return time().hour();
}

int TimeControl::Minutes() const {
    return time().minute();
}

QString TimeControl::formatWithoutSeconds(const QString& shortFormat) {
    // A seconds field goes with the separator before it ("h:mm:ss AP" -> "h:mm AP").
    static const QRegularExpression seconds(QStringLiteral("[^hHmsaApPt\\s]?s{1,2}"));
    QString format = shortFormat;
    format.remove(seconds);
    format = format.simplified();
    return format.isEmpty() ? QStringLiteral("HH:mm") : format;
}
