/*
 * Turns plain arguments into a DialogService::Message and hands it to the shared service. Both
 * asking routines go through ask, while the self-closing window has its own call and yields no
 * result.
 */
#include "core/modGlobals_dialogs.h"

#include "platform/DialogService.h"

void modGlobals::MessageBox(const QString& message, const QString& explanation, QObject*) {
    DialogService::Message m;
    m.icon = DialogService::Icon::Note;
    m.message = message;
    m.explanation = explanation;
    m.actionCaption = QStringLiteral("OK");
    // The result is dropped: with a single button there is no choice to report.
    DialogService::instance().ask(m);
}

int modGlobals::Alert(int type, const QString& message, const QString& explanation,
                      const QString& actionCaption, const QString& cancelCaption,
                      const QString& alternateCaption, QObject* parent) {
    DialogService::Message m;
    // These numbers mirror AlertTypes, whose overload casts to int: Caution arrives as 2. A new
    // enum value needs its own case here, or it shows the default icon.
    switch (type) {
    case 0:
        m.icon = DialogService::Icon::Stop;
        break;
    case 1:
        m.icon = DialogService::Icon::Note;
        break;
    case 2:
        m.icon = DialogService::Icon::Caution;
        break;
    case 3:
        m.icon = DialogService::Icon::None;
        break;
    case 4:
        m.icon = DialogService::Icon::Question;
        break;
    default:
        m.icon = DialogService::Icon::Default;
        break;
    }
    m.message = message;
    m.explanation = explanation;
    m.actionCaption = actionCaption;
    m.cancelCaption = cancelCaption;
    m.alternateCaption = alternateCaption;
    m.parent = parent;
    const int result = DialogService::instance().ask(m);
    // Only the three button codes pass through; any other value from ask becomes kNoButton, so
    // callers never meet an unlisted result.
    switch (result) {
    case DialogService::kAction:
    case DialogService::kCancel:
    case DialogService::kAlternate:
        return result;
    default:
        return DialogService::kNoButton;
    }
}

void modGlobals::MsgBoxWithTimout(const QString& header, const QString& message, int seconds) {
    DialogService::instance().showSelfClosing(header, message, seconds);
}
