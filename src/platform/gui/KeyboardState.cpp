#include "platform/gui/KeyboardState.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>

#include <utility>

namespace {
// Main thread only, as every key and mouse event is.
const KeyboardState::Forwarding* gInnermostForwarding = nullptr;

QPointer<KeyboardState> gKeyboardState;

QString oneCharacter(char16_t c) {
    return QString(QChar(c));
}
} // namespace

const std::array<KeyboardState::KeyCode, 26> KeyboardState::kKeyCodes{{
    {kLeftArrow, Qt::Key_Left},
    {kRightArrow, Qt::Key_Right},
    {kDownArrow, Qt::Key_Down},
    {kUpArrow, Qt::Key_Up},
    {kHome, Qt::Key_Home},
    {kEnd, Qt::Key_End},
    {kPageUp, Qt::Key_PageUp},
    {kPageDown, Qt::Key_PageDown},
    {kF1, Qt::Key_F1},
    {kF2, Qt::Key_F2},
    {kF3, Qt::Key_F3},
    {kF4, Qt::Key_F4},
    {kF5, Qt::Key_F5},
    {kF6, Qt::Key_F6},
    {kF7, Qt::Key_F7},
    {kF8, Qt::Key_F8},
    {kF9, Qt::Key_F9},
    {kF10, Qt::Key_F10},
    {kF11, Qt::Key_F11},
    {kF12, Qt::Key_F12},
    {kF13, Qt::Key_F13},
    {kF14, Qt::Key_F14},
    {kF15, Qt::Key_F15},
    {kF16, Qt::Key_F16},
    {kKeypadClear, Qt::Key_Clear},
    {kHelp, Qt::Key_Help},
}};

int KeyboardState::qtKeyOf(int code) {
    for (const KeyCode& entry : kKeyCodes) {
        if (entry.code == code)
            return entry.qtKey;
    }
    return 0;
}

QString KeyboardState::keyString(const QKeyEvent& event) {
    // By key first: the text of these keys differs between platforms and with Control held.
    static const std::array<std::pair<int, char16_t>, 17> kFixed{{{Qt::Key_Backspace, kBackspaceChar},
                                                                  {Qt::Key_Tab, kTabChar},
                                                                  {Qt::Key_Backtab, kTabChar},
                                                                  {Qt::Key_Return, kReturnChar},
                                                                  {Qt::Key_Enter, kReturnChar},
                                                                  {Qt::Key_Escape, kEscapeChar},
                                                                  {Qt::Key_Delete, kDeleteChar},
                                                                  {Qt::Key_Left, kLeftArrowChar},
                                                                  {Qt::Key_Right, kRightArrowChar},
                                                                  {Qt::Key_Up, kUpArrowChar},
                                                                  {Qt::Key_Down, kDownArrowChar},
                                                                  {Qt::Key_Home, kHomeChar},
                                                                  {Qt::Key_End, kEndChar},
                                                                  {Qt::Key_PageUp, kPageUpChar},
                                                                  {Qt::Key_PageDown, kPageDownChar},
                                                                  {Qt::Key_Clear, kClearChar},
                                                                  {Qt::Key_Help, kHelpChar}}};
    for (const auto& [key, c] : kFixed) {
        if (event.key() == key)
            return oneCharacter(c);
    }
    if (event.key() >= Qt::Key_F1 && event.key() <= Qt::Key_F16)
        return oneCharacter(char16_t(kF1Char + (event.key() - Qt::Key_F1)));
    // Some platforms give function keys a text of their own; no other key without a code
    // of its own may reach the handlers as typing.
    if (event.key() >= Qt::Key_F17 && event.key() <= Qt::Key_F35)
        return QString();
    return event.text();
}

KeyboardState::Forwarding::Forwarding(const QInputEvent& event)
    : mOuter(gInnermostForwarding), mModifiers(event.modifiers()) {
    gInnermostForwarding = this;
}

KeyboardState::Forwarding::~Forwarding() {
    gInnermostForwarding = mOuter;
}

KeyboardState::KeyboardState(QObject* parent) : QObject(parent) {
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

KeyboardState::~KeyboardState() = default;

KeyboardState& KeyboardState::instance() {
    if (!gKeyboardState)
        gKeyboardState = new KeyboardState(QCoreApplication::instance());
    return *gKeyboardState;
}

bool KeyboardState::asyncKeyDown(int code) const {
    const int key = qtKeyOf(code);
    return key != 0 && mHeld.contains(key);
}

bool KeyboardState::shiftKey() const {
    return currentModifiers().testFlag(Qt::ShiftModifier);
}

bool KeyboardState::controlKey() const {
    return currentModifiers().testFlag(Qt::ControlModifier);
}

Qt::KeyboardModifiers KeyboardState::currentModifiers() {
    if (gInnermostForwarding)
        return gInnermostForwarding->mModifiers;
    return QGuiApplication::queryKeyboardModifiers();
}

bool KeyboardState::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        // A key press reaches the window, then the focus widget and maybe its parents: the
        // filter sees it more than once, which a set takes in its stride.
        mHeld.insert(static_cast<QKeyEvent*>(event)->key());
        break;
    case QEvent::KeyRelease: {
        // Auto-repeat sends a release before each repeated press while the key stays down.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!key->isAutoRepeat())
            mHeld.remove(key->key());
        break;
    }
    case QEvent::ApplicationStateChange:
        // Keys released while another program has the keyboard send no release here; kept,
        // they would count as held for ever.
        if (static_cast<QApplicationStateChangeEvent*>(event)->applicationState() != Qt::ApplicationActive)
            mHeld.clear();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
