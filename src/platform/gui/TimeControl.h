#pragma once

#include <QTimeEdit>

// A time of day the user types or steps, to the minute: the system's short time form
// without seconds. The seconds set at creation are kept but never shown.
//
// Typing into a field of several parts goes into one part at a time. Each time the user
// starts typing, a part is selected first: the first part after coming into the field,
// clicking anywhere in it or selecting all of it, so that a whole time typed replaces the
// time shown ("17:30" gives 17:30 rather than digits wedged among the ones shown); the part
// under the cursor after moving with the keys, so that one part can still be typed over.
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
    bool mTypingStartsAtFirstPart = true;
};
