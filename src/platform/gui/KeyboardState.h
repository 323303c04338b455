#pragma once

#include <QObject>
#include <QSet>
#include <QString>

#include <array>

class QInputEvent;
class QKeyEvent;

// The keyboard as the rich-text control's key handlers read it. They test keys by the
// virtual key codes of their origin (123 is the left arrow) and expect the one-character key
// strings of a framework that delivers keys as text. Neither X11 nor Wayland answers "is this
// key down now?", so the keys held down are kept from the presses and releases the
// application sees, from the moment the object is made; when the application loses the
// keyboard they are all taken as released.
//
// Shift and Control are those of the key or mouse event being forwarded: a host opens a
// Forwarding scope around its call into the handlers. Outside one, the application's
// current modifiers count.
class KeyboardState final : public QObject {
    Q_OBJECT
public:
    // The virtual key codes the key handlers test.
    enum Code : int {
        kHome = 115,
        kPageUp = 116,
        kEnd = 119,
        kPageDown = 121,
        kLeftArrow = 123,
        kRightArrow = 124,
        kDownArrow = 125,
        kUpArrow = 126,
        kF1 = 0x7A,
        kF2 = 0x78,
        kF3 = 0x63,
        kF4 = 0x76,
        kF5 = 0x60,
        kF6 = 0x61,
        kF7 = 0x62,
        kF8 = 0x64,
        kF9 = 0x65,
        kF10 = 0x6D,
        kF11 = 0x67,
        kF12 = 0x6F,
        kF13 = 0x69,
        kF14 = 0x6B,
        kF15 = 0x71,
        kF16 = 0x6A,
        kKeypadClear = 0x47,
        kHelp = 0x72,
    };
    struct KeyCode {
        Code code;
        int qtKey; // a Qt::Key
    };
    // Every code the handlers test and the Qt key it stands for: the one place they meet.
    static const std::array<KeyCode, 26> kKeyCodes;

    // The Qt key a code stands for; 0 for a code outside the table.
    static int qtKeyOf(int code);

    // The key string the handlers take for a key event: its text, except that keys without
    // text (or whose text depends on the platform) get fixed control characters: Backspace 8,
    // Tab 9, Return and Enter 13, Escape 27, Delete 127, arrows 28 to 31, Home 1, End 4,
    // Page Up 11, Page Down 12. F1 to F16, Clear and Help give characters above 127 that are
    // never text, so that a key filter tells them from typing only by the keys held down.
    // Empty for any other key without text (a modifier alone, F17).
    static QString keyString(const QKeyEvent& event);

    // The characters of those key strings.
    static constexpr char16_t kHomeChar = 1;
    static constexpr char16_t kEndChar = 4;
    static constexpr char16_t kBackspaceChar = 8;
    static constexpr char16_t kTabChar = 9;
    static constexpr char16_t kPageUpChar = 11;
    static constexpr char16_t kPageDownChar = 12;
    static constexpr char16_t kReturnChar = 13;
    static constexpr char16_t kEscapeChar = 27;
    static constexpr char16_t kLeftArrowChar = 28;
    static constexpr char16_t kRightArrowChar = 29;
    static constexpr char16_t kUpArrowChar = 30;
    static constexpr char16_t kDownArrowChar = 31;
    static constexpr char16_t kDeleteChar = 127;
    // F1 is this, F16 this + 15.
    static constexpr char16_t kF1Char = 0xF704;
    static constexpr char16_t kClearChar = 0xF739;
    static constexpr char16_t kHelpChar = 0xF746;

    // Names the event whose modifiers Shift and Control answer while the scope lives. Scopes
    // nest; the innermost counts.
    class Forwarding {
    public:
        explicit Forwarding(const QInputEvent& event);
        ~Forwarding();
        Forwarding(const Forwarding&) = delete;
        Forwarding& operator=(const Forwarding&) = delete;

    private:
        const Forwarding* mOuter;
        Qt::KeyboardModifiers mModifiers;
        friend class KeyboardState;
    };

    // Watches the application's key events from now on; stops when destroyed.
    explicit KeyboardState(QObject* parent = nullptr);
    ~KeyboardState() override;

    // The program's one watcher, made (and owned by the application) at the first call.
    static KeyboardState& instance();

    // Whether the key of that code is held down; false for a code outside the table.
    bool asyncKeyDown(int code) const;
    bool shiftKey() const;
    bool controlKey() const;
    // The modifier by which caret keys, deletions and clicks work by words: Control.
    bool wordModifier() const { return controlKey(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static Qt::KeyboardModifiers currentModifiers();

    QSet<int> mHeld;
};
