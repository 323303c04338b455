#include "platform/gui/TimeControl.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>

namespace {
// A key that puts a character into the text, as opposed to a command or a move.
bool isTyping(const QKeyEvent& key) {
    constexpr Qt::KeyboardModifiers commands = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    const QString text = key.text();
    return !(key.modifiers() & commands) && !text.isEmpty() && text.at(0).isPrint();
}

// Keys after which the next typed character begins a new part rather than going on with one.
bool movesBetweenParts(const QKeyEvent& key) {
    switch (key.key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    default:
        return key.matches(QKeySequence::SelectAll);
    }
}
} // namespace

TimeControl::TimeControl(QWidget* parent) : TimeControl(0, 0, 0, parent) {
}

TimeControl::TimeControl(int hours, int minutes, int seconds, QWidget* parent) : QTimeEdit(parent) {
    setDisplayFormat(formatWithoutSeconds(QLocale().timeFormat(QLocale::ShortFormat)));
    setTime(QTime(hours, minutes, seconds));
    // Clicks go to the text field inside, not to the control.
    lineEdit()->installEventFilter(this);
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

void TimeControl::focusInEvent(QFocusEvent* event) {
    QTimeEdit::focusInEvent(event);
    mTypingStarts = true;
    mTypingStartsAtFirstPart = true;
}

bool TimeControl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        // Where a click lands in a text this short is chance, not a choice of the part: a
        // click right of the hours followed by "17:30" gave 0:17, and "8:00" typed after a
        // click on "23:59" gave 23:08.
        mTypingStarts = true;
        mTypingStartsAtFirstPart = true;
    }
    return QTimeEdit::eventFilter(watched, event);
}

void TimeControl::keyPressEvent(QKeyEvent* event) {
    const bool typing = isTyping(*event);
    if (typing && mTypingStarts)
        SelectPartToTypeInto();
    QTimeEdit::keyPressEvent(event);
    if (typing) {
        mTypingStarts = false;
    } else if (movesBetweenParts(*event)) {
        // Moving with the keys is a choice of the part: typing goes into the one reached.
        mTypingStarts = true;
        mTypingStartsAtFirstPart = false;
    }
}

void TimeControl::SelectPartToTypeInto() {
    // Left alone, the stock control types into the selection or beside the cursor as into
    // plain text: over a whole selection "17:30" becomes 0:30, at the start of "0:00" 10:30.
    const QLineEdit* edit = lineEdit();
    const bool wholeText = edit->hasSelectedText() && edit->selectedText() == edit->text();
    const Section part = wholeText || mTypingStartsAtFirstPart ? sectionAt(0) : currentSection();
    if (part != NoSection)
        setSelectedSection(part);
    else if (sectionCount() > 0)
        setSelectedSection(sectionAt(0));
}
