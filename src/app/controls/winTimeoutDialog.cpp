#include "app/controls/winTimeoutDialog.h"

#include "app/controls/ApplicationIconCanvas.h"
#include "app/controls/EventGuard.h"
#include "platform/gui/PlatformWindow.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>
#include <climits>

namespace {
const QString kTitle = QStringLiteral("Fulgara Simulator");

QLabel* selectableLabel(const QRect& geometry, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setGeometry(geometry);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}
} // namespace

winTimeoutDialog::winTimeoutDialog(const QString& header, const QString& message, int seconds, QWidget* owner)
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      mCanvas(new ApplicationIconCanvas(this)), mHeader(selectableLabel(QRect(100, 14, 367, 30), this)),
      mMessage(selectableLabel(QRect(100, 46, 367, 134), this)), mOK(new QPushButton(this)),
      mTimer(new QTimer(this)) {
    setAttribute(Qt::WA_DeleteOnClose);
    // The box reports failures that arrive on their own, often while the operator types
    // sensor keys at the main window: it must not take the keyboard from the station.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(kWidth, kHeight);

    mCanvas->setGeometry(20, 14, 64, 64);
    mCanvas->setFocusPolicy(Qt::NoFocus);
    QFont bold = mHeader->font();
    bold.setBold(true);
    mHeader->setFont(bold);
    mOK->setGeometry(203, 185, 80, 20);
    mOK->setText(QStringLiteral("OK"));
    mOK->setAutoDefault(false);
    mOK->setDefault(false);
    setTabOrder(mHeader, mMessage);
    setTabOrder(mMessage, mOK);
    connect(mOK, &QPushButton::clicked, this, [this] { EventGuard::run([this] { pbOK_Action(); }); });
    mTimer->setInterval(kMillisecondsPerSecond);
    connect(mTimer, &QTimer::timeout, this, [this] { EventGuard::run([this] { Timer1_Action(); }); });

    mHeader->setText(header);
    mMessage->setText(message);
    setWindowTitle(kTitle);
    // A timer takes an int of milliseconds: a count past about 24 days must not wrap round.
    const qint64 milliseconds = std::clamp<qint64>(qint64(seconds) * kMillisecondsPerSecond, 0, INT_MAX);
    mTimer->setInterval(int(milliseconds));
    mTimer->setSingleShot(true);
    mTimer->start();
    PlatformWindow::showAbove(this, owner);
}

winTimeoutDialog::~winTimeoutDialog() = default;

void winTimeoutDialog::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only a window being shown knows the size of its frame, which is what the centre is of.
    // A spontaneous show is the window system bringing the box back (with the main window,
    // from the minimized state): it stays where the user may have moved it.
    if (!event->spontaneous())
        centreOnMainScreen();
}

void winTimeoutDialog::pbOK_Action() {
    close();
}

void winTimeoutDialog::Timer1_Action() {
    mOK->click();
}

void winTimeoutDialog::centreOnMainScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame(QPoint(0, 0), frameGeometry().size());
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}
