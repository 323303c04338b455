#pragma once

#include <QString>

class QObject;

namespace modGlobals {
enum class AlertTypes : int { Stop = 0, Note = 1, Caution = 2, Plain = 3, Question = 4 };

// A modal note with one "OK" button; always application-modal, `parent` is not used.
void MessageBox(const QString& message, const QString& explanation, QObject* parent = nullptr);

// A modal dialog with up to three buttons. Result: 1 action, 2 cancel, 3 alternate,
// 0 when the dialog ended without one of them (Escape, closed) - never the cancel
// button's result, since some callers' cancel button is the destructive one.
// `type` outside 0..4 leaves the dialog's own default icon.
int Alert(int type, const QString& message, const QString& explanation, const QString& actionCaption,
          const QString& cancelCaption, const QString& alternateCaption, QObject* parent = nullptr);
inline int Alert(AlertTypes type, const QString& message, const QString& explanation,
                 const QString& actionCaption, const QString& cancelCaption, const QString& alternateCaption,
                 QObject* parent = nullptr) {
    return Alert(static_cast<int>(type), message, explanation, actionCaption, cancelCaption, alternateCaption,
                 parent);
}

// Opens a message window that closes itself after `seconds`; returns at once.
void MsgBoxWithTimout(const QString& header, const QString& message, int seconds);
} // namespace modGlobals
