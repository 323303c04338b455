#include "app/controls/ccOKCancel.h"

#include "app/controls/EventGuard.h"
#include "strings/mStrings.h"

#include <QKeyEvent>
#include <QPushButton>

namespace {
constexpr QSize kSize(172, 27);
constexpr QRect kLeftGeometry(0, 4, 80, 20);
constexpr QRect kRightGeometry(92, 4, 80, 20);
} // namespace

ccOKCancel::ccOKCancel(QWidget* parent)
    : QWidget(parent), mLeft(new QPushButton(mStrings::OK(), this)),
      mRight(new QPushButton(mStrings::Cancel(), this)) {
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(false);
    resize(kSize);
    mLeft->setGeometry(kLeftGeometry);
    mRight->setGeometry(kRightGeometry);
    mLeft->setDefault(true);
    mRight->setDefault(false);
    // Return means OK whichever button has the focus.
    mLeft->setAutoDefault(false);
    mRight->setAutoDefault(false);
    connect(mLeft, &QPushButton::clicked, this, [this] { EventGuard::run([this] { emit OKClicked(); }); });
    connect(mRight, &QPushButton::clicked, this,
            [this] { EventGuard::run([this] { emit CancelClicked(); }); });
}

ccOKCancel::~ccOKCancel() = default;

QSize ccOKCancel::sizeHint() const {
    return kSize;
}

bool ccOKCancel::event(QEvent* e) {
    // The window may change when the control is re-parented; look again at each show.
    if (e->type() == QEvent::Show || e->type() == QEvent::ParentChange)
        watchWindow();
    return QWidget::event(e);
}

void ccOKCancel::watchWindow() {
    QWidget* top = window();
    if (top == mWatched)
        return;
    if (mWatched)
        mWatched->removeEventFilter(this);
    mWatched = top;
    if (mWatched && mWatched != this)
        mWatched->installEventFilter(this);
}

bool ccOKCancel::press(QPushButton* button) {
    if (!isVisible() || !isEnabled() || !button->isVisible() || !button->isEnabled())
        return false;
    button->click();
    return true;
}

// The window sees a key only when no control inside it has taken it (a multi-line field
// keeps its Return), and sees it before a dialog's own Return and Escape handling.
bool ccOKCancel::eventFilter(QObject* watched, QEvent* e) {
    if (watched == mWatched && e->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(e);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (mods == Qt::NoModifier) {
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                return press(mLeft);
            }
            if (key->key() == Qt::Key_Escape) {
                return press(mRight);
            }
        }
    }
    return QWidget::eventFilter(watched, e);
}
