#include "app/controls/CNumbersOnly.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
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

// Filters the change an edit by the user makes (a typed key, a paste, a drop, input-method
// text): only the inserted part is filtered, so text the program assigned earlier stays as it
// was. Every other change passes: the program's own calls can take any path, several of them
// not virtual, so they are told apart by what is not theirs. An edit makes one change; what
// follows it in the same event (a slot answering textEdited that sets the text) is the
// program's.
class CNumbersOnlyValidator final : public QValidator {
public:
    explicit CNumbersOnlyValidator(CNumbersOnly* field) : QValidator(field), mField(field) {}

    State validate(QString& input, int& pos) const override {
        const QString& before = mField->mLastText;
        // A check of the text as it stands (hasAcceptableInput) is no change.
        if (!mField->mAwaitingUserChange || input == before)
            return Acceptable;
        mField->mAwaitingUserChange = false;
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

// Marks an edit by the user for the time of one event or command. The text before it is taken
// at its start, so a change the program made with signals blocked is not taken for input.
class CNumbersOnly::UserInput {
public:
    explicit UserInput(CNumbersOnly& field) : mField(field) {
        if (mField.mUserInput++ == 0) {
            mField.mLastText = mField.text();
            mField.mAwaitingUserChange = true;
        }
    }
    ~UserInput() {
        if (--mField.mUserInput == 0)
            mField.mAwaitingUserChange = false;
    }
    UserInput(const UserInput&) = delete;
    UserInput& operator=(const UserInput&) = delete;

private:
    CNumbersOnly& mField;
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

void CNumbersOnly::paste() {
    const UserInput input(*this);
    QLineEdit::paste();
}

void CNumbersOnly::keyPressEvent(QKeyEvent* e) {
    // Undo and redo bring back earlier text, the program's included: not new input.
    if (e->matches(QKeySequence::Undo) || e->matches(QKeySequence::Redo)) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    // Control combinations are commands (copy, paste), never typed characters; some platforms
    // give them the letter as text. What they insert is filtered anyway.
    const bool command = e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    if (!command && !acceptsKey(e->text())) {
        e->accept();
        return;
    }
    const UserInput input(*this);
    QLineEdit::keyPressEvent(e);
}

void CNumbersOnly::inputMethodEvent(QInputMethodEvent* e) {
    const UserInput input(*this);
    QLineEdit::inputMethodEvent(e);
}

void CNumbersOnly::dropEvent(QDropEvent* e) {
    const UserInput input(*this);
    QLineEdit::dropEvent(e);
}

void CNumbersOnly::mouseReleaseEvent(QMouseEvent* e) {
    const UserInput input(*this);
    QLineEdit::mouseReleaseEvent(e);
}

void CNumbersOnly::contextMenuEvent(QContextMenuEvent* e) {
    QMenu* menu = createStandardContextMenu();
    if (!menu)
        return;
    // The menu's Paste item is bound to QLineEdit::paste, which would go round the filter; it is
    // found by that binding rather than by its text, which the translation changes.
    const QList<QAction*> actions = menu->actions();
    for (QAction* action : actions) {
        if (disconnect(action, &QAction::triggered, this, &QLineEdit::paste))
            connect(action, &QAction::triggered, this, &CNumbersOnly::paste);
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
}
