#include "app/controls/winTimeoutDialog.h"

#include "app/controls/ApplicationIconCanvas.h"
#include "strings/mStrings.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <climits>

namespace {
QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setText(text);
    return label;
}
} // namespace

winTimeoutDialog::winTimeoutDialog(const QString& header, const QString& message, int seconds)
    : QDialog(nullptr), mHeader(plainLabel(header, this)), mMessage(plainLabel(message, this)),
      mOK(new QPushButton(mStrings::OK(), this)), mTimer(new QTimer(this)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Fulgara Simulator"));
    setModal(false);

    QFont bold = mHeader->font();
    bold.setBold(true);
    mHeader->setFont(bold);
    mOK->setDefault(true);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new ApplicationIconCanvas(this), 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(mHeader, 0, 1);
    grid->addWidget(mMessage, 1, 1);
    grid->addWidget(mOK, 2, 1, Qt::AlignRight);

    connect(mOK, &QPushButton::clicked, this, &QWidget::close);
    mTimer->setSingleShot(true);
    // A timer takes an int of milliseconds: a count past about 24 days must not wrap round.
    const qint64 milliseconds = std::clamp<qint64>(qint64(seconds) * kMillisecondsPerSecond, 0, INT_MAX);
    mTimer->setInterval(int(milliseconds));
    connect(mTimer, &QTimer::timeout, mOK, &QPushButton::click);
    mTimer->start();
    show();
}

winTimeoutDialog::~winTimeoutDialog() = default;
