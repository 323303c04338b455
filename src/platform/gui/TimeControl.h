#pragma once

#include <QTimeEdit>

// A time of day the user types or steps, to the minute: the system's short time form
// without seconds. The seconds set at creation are kept but never shown.
class TimeControl : public QTimeEdit {
    Q_OBJECT
public:
    explicit TimeControl(QWidget* parent = nullptr);
    TimeControl(int hours, int minutes, int seconds, QWidget* parent = nullptr);
    ~TimeControl() override;

    int Hours() const;
    int Minutes() const;

    // The locale's short time form with every seconds field taken out.
    static QString formatWithoutSeconds(const QString& shortFormat);
};
