#pragma once

#include <QLineEdit>

class CNumbersOnlyValidator;

// A one-line field for digits and, when enabled, one decimal separator. What the user puts in
// is filtered: typed keys, pasted text (by key, by the context menu or by the Edit menu),
// dropped text and input-method text. Text the program puts in is kept as it is, whichever
// way it comes: setText or insert called through this class or through QLineEdit, the "text"
// property, a slot answering the user's edit, undo and redo.
class CNumbersOnly : public QLineEdit {
    Q_OBJECT
public:
    explicit CNumbersOnly(QWidget* parent = nullptr);
    ~CNumbersOnly() override;

    // A comma, or a full stop, may be typed as the decimal separator.
    bool SeparatorIsComma = false;
    bool SeparatorIsDot = false;

    // True when the text already holds a comma or a full stop (either counts, whichever
    // is enabled).
    bool CheckIfTawice() const;

    // Whether a typed key with this text reaches the field.
    bool acceptsKey(const QString& keyText) const;

public slots:
    // Pastes the clipboard's text, filtered. QLineEdit::paste is not virtual: the Edit menu
    // reaches this one by its name, the context menu's Paste item is bound to it.
    void paste();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override; // a middle click pastes the selection
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    friend class CNumbersOnlyValidator;
    class UserInput;
    bool isEnabledSeparator(QChar c) const;

    QString mLastText;                // the text before the change being validated
    int mUserInput = 0;               // > 0 while an edit by the user runs
    bool mAwaitingUserChange = false; // the edit's change has not been filtered yet
};
