#pragma once

#include <QTimeEdit>

// A time of day the user types or steps, to the minute: the system's short time form
// without seconds. The seconds set at creation are kept but never shown.
//
// Typing into a field of several parts goes into one part at a time. Each time the user
// starts typing (after coming into the field, clicking into it, selecting all of it or
// moving with the keys) the part under the cursor is selected first, or the first part when
// the whole text is selected, so that "17:30" typed anywhere gives 17:30 rather than digits
// wedged among the ones shown.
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

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SelectPartToTypeInto();

    bool mTypingStarts = true;
};
