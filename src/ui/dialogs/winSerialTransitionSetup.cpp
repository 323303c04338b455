#include "ui/dialogs/winSerialTransitionSetup.h"

#include "app/controls/EventGuard.h"
#include "app/controls/ccOKCancel.h"
#include "app/shell/MenuBar1.h"
#include "core/modGlobals_dialogs.h"
#include "platform/gui/PlatformWindow.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"
#include "strings/mStrings.h"
#include "ui/dialogs/MainWindowNeighbour.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QValidator>

#include <algorithm>

namespace {
constexpr int kSerialOKCancelLeft = 167;
constexpr int kSerialOKCancelTop = 240;
constexpr int kLabelLeft = 36;
constexpr int kFieldLeft = 222;

struct TextRow {
    QLabel* winSerialTransitionSetup::*label;
    QLineEdit* winSerialTransitionSetup::*field;
    QString (*caption)(const QString&);
    QLatin1String key;
    QLatin1String fallback;
    int fieldTop;
};

using W = winSerialTransitionSetup;
const std::array<TextRow, W::kRowCount> kTextRows = {{
    {&W::StaticText4, &W::txtAlarm, mStrings::Alarm, PreferenceKeys::CustomSerialAlarm,
     PreferenceKeys::kDefaultAlarm, 38},
    {&W::StaticText5, &W::txtAlarmExit, mStrings::AlarmExit, PreferenceKeys::CustomSerialAlarmExit,
     PreferenceKeys::kDefaultAlarmExit, 65},
    {&W::StaticText3, &W::txtWarning, mStrings::Warning, PreferenceKeys::CustomSerialWarning,
     PreferenceKeys::kDefaultWarning, 93},
    {&W::StaticText6, &W::txtWarningExit, mStrings::WarningExit, PreferenceKeys::CustomSerialWarningExit,
     PreferenceKeys::kDefaultWarningExit, 121},
    {&W::StaticText2, &W::txtCaution, mStrings::Caution, PreferenceKeys::CustomSerialCaution,
     PreferenceKeys::kDefaultCaution, 149},
    {&W::StaticText1, &W::txtCautionExit, mStrings::CautionExit, PreferenceKeys::CustomSerialCautionExit,
     PreferenceKeys::kDefaultCautionExit, 177},
    {&W::StaticText9, &W::txtFailure, mStrings::Failure, PreferenceKeys::CustomSerialFail,
     PreferenceKeys::kDefaultFail, 205},
}};

QLabel* rowLabel(const QString& text, QWidget* parent, int top) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setGeometry(kLabelLeft, top, 154, 20);
    return label;
}

// A field is one line and its text is written as one line on the serial port: what a paste or
// a drop brings in ends at its first line break, as in a single-line field of the system.
// Texts set by the program (loading, while the field is disabled) are left whole.
class SingleLineText final : public QValidator {
public:
    explicit SingleLineText(QLineEdit* field) : QValidator(field), mField(field) {
        connect(field, &QLineEdit::textChanged, this, [this](const QString& text) { mPrevious = text; });
    }

    State validate(QString& input, int& pos) const override {
        if (!mField->isEnabled())
            return Acceptable;
        // The new part ends at the caret and starts where the text first differs from before.
        qsizetype start = 0;
        while (start < input.size() && start < mPrevious.size() && input.at(start) == mPrevious.at(start))
            ++start;
        const qsizetype end = std::clamp<qsizetype>(pos, 0, input.size());
        for (qsizetype i = std::min(start, end); i < end; ++i) {
            if (input.at(i) == QLatin1Char('\r') || input.at(i) == QLatin1Char('\n')) {
                input.remove(i, end - i);
                pos = static_cast<int>(i);
                break;
            }
        }
        return Acceptable;
    }

private:
    QLineEdit* mField;
    QString mPrevious;
};

} // namespace

winSerialTransitionSetup::winSerialTransitionSetup(QWidget* parent) : WindowMenuWindow(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    // Floating: in front of the program's ordinary windows, with a close box and minimize
    // button but no maximize button.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    setWindowTitle(mStrings::CustomSerialTransitions());
    MenuBar1::instance().installOn(this);
    CreateControls();
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(kWidth, kHeight + (menuWidget() ? menuWidget()->sizeHint().height() : 0));
}

winSerialTransitionSetup::~winSerialTransitionSetup() = default;

void winSerialTransitionSetup::CreateControls() {
    mContent = new QWidget(this);
    mContent->setMinimumSize(0, 0);
    setCentralWidget(mContent);

    GroupBox1 = new QGroupBox(mStrings::Transition(), mContent);
    GroupBox1->setGeometry(18, 14, 321, 218);

    for (const TextRow& row : kTextRows) {
        this->*row.label = rowLabel(row.caption({}), mContent, row.fieldTop + 1);
        auto* field = new QLineEdit(mContent);
        field->setGeometry(kFieldLeft, row.fieldTop, 98, 22);
        field->setMaxLength(kMaxTextLength);
        field->setValidator(new SingleLineText(field));
        connect(field, &QLineEdit::textChanged, this,
                [this, field] { EventGuard::run([this, field] { txtAlarmExit_TextChange(field); }); });
        this->*row.field = field;
    }

    ccTakeTimes = new ccOKCancel(mContent);
    ccTakeTimes->setGeometry(kSerialOKCancelLeft, kSerialOKCancelTop, 172, 27);
    connect(ccTakeTimes, &ccOKCancel::OKClicked, this,
            [this] { EventGuard::run([this] { ccTakeTimes_OKClicked(); }); });
    connect(ccTakeTimes, &ccOKCancel::CancelClicked, this,
            [this] { EventGuard::run([this] { ccTakeTimes_CancelClicked(); }); });
    mContent->installEventFilter(this);
}

std::array<QLineEdit*, winSerialTransitionSetup::kRowCount> winSerialTransitionSetup::fields() const {
    std::array<QLineEdit*, kRowCount> result{};
    for (size_t i = 0; i < kTextRows.size(); ++i)
        result[i] = this->*kTextRows[i].field;
    return result;
}

winSerialTransitionSetup* winSerialTransitionSetup::openInstance() {
    for (WindowMenuWindow* window : WindowMenuWindow::openWindows()) {
        if (auto* editor = qobject_cast<winSerialTransitionSetup*>(window))
            return editor;
    }
    return nullptr;
}

winSerialTransitionSetup* winSerialTransitionSetup::instance() {
    winSerialTransitionSetup* window = openInstance();
    if (!window) {
        window = new winSerialTransitionSetup;
        window->PlaceOnMainWindowScreen();
    }
    // A minimized window comes back too.
    PlatformWindow::bringToFront(window);
    return window;
}

void winSerialTransitionSetup::PlaceOnMainWindowScreen() {
    MainWindowNeighbour::centreOnMainWindowScreen(this);
}

void winSerialTransitionSetup::showEvent(QShowEvent* event) {
    WindowMenuWindow::showEvent(event);
    // The window's opening; shown again while open it keeps its unsaved edits.
    if (!mLoaded) {
        mLoaded = true;
        EventGuard::run([this] { Load(); });
        // Loading disabled the fields, which moved the focus on to the buttons.
        txtAlarm->setFocus(Qt::ActiveWindowFocusReason);
    }
}

void winSerialTransitionSetup::Load() {
    const std::array<QLineEdit*, kRowCount> all = fields();
    for (QLineEdit* field : all)
        field->setEnabled(false);
    for (const TextRow& row : kTextRows) {
        const QString text = Preferences::StringValue(row.key, row.fallback);
        QLineEdit* field = this->*row.field;
        // A longer stored text (written by another program or an older edition) is shown
        // whole, so that confirming the window never cuts it.
        field->setMaxLength(std::max(kMaxTextLength, static_cast<int>(text.size())));
        field->setText(text);
    }
    for (QLineEdit* field : all)
        field->setEnabled(true);
}

void winSerialTransitionSetup::Save() {
    for (const TextRow& row : kTextRows)
        Preferences::setStringValue(row.key, (this->*row.field)->text());
    mContentsChanged = false;
}

void winSerialTransitionSetup::txtAlarmExit_TextChange(const QLineEdit* field) {
    if (field->isEnabled())
        mContentsChanged = true;
}

void winSerialTransitionSetup::ccTakeTimes_OKClicked() {
    Save();
    closeWithoutAsking();
}

void winSerialTransitionSetup::ccTakeTimes_CancelClicked() {
    closeWithoutAsking();
}

void winSerialTransitionSetup::closeWithoutAsking() {
    mSkipQuestion = true;
    close();
    mSkipQuestion = false;
}

bool winSerialTransitionSetup::Event_CancelClose() {
    if (!mContentsChanged)
        return false;
    const int answer = modGlobals::Alert(modGlobals::AlertTypes::Question, mStrings::Save_Changes(),
                                         mStrings::Do_you_want_to_save_your(), mStrings::Save(),
                                         mStrings::Close(), mStrings::Cancel());
    switch (answer) {
    case 1: // Save
        Save();
        return false;
    case 2: // Close
        return false;
    default:
        // "Cancel", Escape or the box closed: never the answer that throws the edits away.
        return true;
    }
}

void winSerialTransitionSetup::closeEvent(QCloseEvent* event) {
    bool refuse = false;
    if (!mSkipQuestion) {
        // Should the question itself fail, the edits are kept and the window stays.
        refuse = true;
        EventGuard::run([this, &refuse] { refuse = Event_CancelClose(); });
    }
    if (refuse) {
        event->ignore();
        return;
    }
    WindowMenuWindow::closeEvent(event);
}

bool winSerialTransitionSetup::eventFilter(QObject* watched, QEvent* event) {
    // The buttons keep their distance from the bottom right corner.
    if (watched == mContent && event->type() == QEvent::Resize)
        ccTakeTimes->move(mContent->width() - (kWidth - kSerialOKCancelLeft),
                          mContent->height() - (kHeight - kSerialOKCancelTop));
    return WindowMenuWindow::eventFilter(watched, event);
}
