#pragma once

#include <QLineEdit>

class CNumbersOnlyValidator;

// A one-line field for digits and, when enabled, one decimal separator. Typed keys and
// pasted or dropped text are filtered; text the program assigns through
// CNumbersOnly::setText is kept as it is (through QLineEdit::setText it is filtered).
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

    // Assigned text is not filtered.
    void setText(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    friend class CNumbersOnlyValidator;
    bool isEnabledSeparator(QChar c) const;

    QString mLastText; // the text before the change being validated
    bool mAssigning = false;
};
