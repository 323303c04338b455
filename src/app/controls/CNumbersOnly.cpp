#include "app/controls/CNumbersOnly.h"

#include <QKeyEvent>
#include <QValidator>

#include <algorithm>

namespace {
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}
bool isSeparator(QChar c) {
    return c == u',' || c == u'.';
}
} // namespace

// Filters what other ways than typing put into the field (paste, drop, input methods,
// an Edit menu acting on the field): only the inserted part is filtered, so text the
// program assigned earlier stays as it was.
class CNumbersOnlyValidator final : public QValidator {
public:
    explicit CNumbersOnlyValidator(CNumbersOnly* field) : QValidator(field), mField(field) {}

    State validate(QString& input, int& pos) const override {
        if (mField->mAssigning)
            return Acceptable;
        const QString& before = mField->mLastText;
        qsizetype prefix = 0;
        const qsizetype shortest = std::min(before.size(), input.size());
        while (prefix < shortest && before.at(prefix) == input.at(prefix))
            ++prefix;
        qsizetype suffix = 0;
        while (suffix < shortest - prefix &&
               before.at(before.size() - 1 - suffix) == input.at(input.size() - 1 - suffix))
            ++suffix;

        const QString kept = input.left(prefix) + input.right(suffix);
        bool haveSeparator = kept.contains(u',') || kept.contains(u'.');
        QString inserted;
        const qsizetype insertedEnd = input.size() - suffix;
        int removedBeforeCursor = 0;
        for (qsizetype i = prefix; i < insertedEnd; ++i) {
            const QChar c = input.at(i);
            bool keep = isDigit(c);
            if (!keep && mField->isEnabledSeparator(c) && !haveSeparator) {
                keep = true;
                haveSeparator = true;
            }
            if (keep)
                inserted.append(c);
            else if (i < pos)
                ++removedBeforeCursor;
        }
        input = input.left(prefix) + inserted + input.right(suffix);
        pos = std::clamp(pos - removedBeforeCursor, 0, int(input.size()));
        // Always acceptable: a validator that is not would hold back returnPressed.
        return Acceptable;
    }

private:
    CNumbersOnly* mField;
};

CNumbersOnly::CNumbersOnly(QWidget* parent) : QLineEdit(parent) {
    setValidator(new CNumbersOnlyValidator(this));
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) { mLastText = text; });
}

CNumbersOnly::~CNumbersOnly() = default;

bool CNumbersOnly::CheckIfTawice() const {
    const QString current = text();
    return current.contains(u',') || current.contains(u'.');
}

bool CNumbersOnly::isEnabledSeparator(QChar c) const {
    return (c == u',' && SeparatorIsComma) || (c == u'.' && SeparatorIsDot);
}

bool CNumbersOnly::acceptsKey(const QString& keyText) const {
    // Keys without text (arrows, Home, function keys) are control keys too.
    if (keyText.isEmpty())
        return true;
    if (keyText.size() != 1)
        return std::all_of(keyText.begin(), keyText.end(), isDigit);
    const QChar c = keyText.at(0);
    if (isDigit(c) || c.unicode() < 32 || c.unicode() == 127)
        return true;
    if (isSeparator(c) && isEnabledSeparator(c))
        return !CheckIfTawice();
    return false;
}

void CNumbersOnly::setText(const QString& text) {
    mAssigning = true;
    QLineEdit::setText(text);
    mAssigning = false;
}

void CNumbersOnly::keyPressEvent(QKeyEvent* e) {
    // Control combinations are commands (copy, paste, undo), never typed characters;
    // some platforms give them the letter as text. What they insert is filtered anyway.
    const bool command = e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    if (!command && !acceptsKey(e->text())) {
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}
