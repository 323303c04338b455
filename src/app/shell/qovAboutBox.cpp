#include "app/shell/qovAboutBox.h"

#include "app/shell/App.h"
#include "strings/Localized.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>

namespace {
constexpr int kWidth = 283;
constexpr int kHeight = 230;

QPointer<qovAboutBox> gInstance;

QLabel* makeLabel(QWidget* parent, const char* name, const QRect& geometry, int pointSize, bool bold) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QFont font = label->font();
    font.setPointSize(pointSize);
    font.setBold(bold);
    label->setFont(font);
    return label;
}
} // namespace

QString qovAboutBox::kVersion(const QString& language) {
    return Localized(QStringLiteral("qovAboutBox.kVersion"), QStringLiteral("Version"), language);
}

QString qovAboutBox::kOn(const QString& language) {
    return Localized(QStringLiteral("qovAboutBox.kOn"), QStringLiteral("on"), language);
}

qovAboutBox* qovAboutBox::instance() {
    if (!gInstance)
        gInstance = new qovAboutBox;
    return gInstance;
}

qovAboutBox* qovAboutBox::current() {
    return gInstance;
}

qovAboutBox::qovAboutBox()
    : QWidget(nullptr,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("qovAboutBox"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString());
    setFixedSize(kWidth, kHeight);

    appIcon = new QWidget(this);
    appIcon->setObjectName(QStringLiteral("appIcon"));
    appIcon->setGeometry(109, 8, 64, 64);
    appIcon->setFocusPolicy(Qt::NoFocus);
    Name = makeLabel(this, "Name", QRect(20, 84, 243, 20), 14, true);
    appVer = makeLabel(this, "appVer", QRect(20, 107, 243, 20), 10, false);
    Information = makeLabel(this, "Information", QRect(20, 131, 243, 42), 11, false);
    Copyright = makeLabel(this, "Copyright", QRect(20, 185, 243, 38), 10, false);
    Copyright->setWordWrap(true);
    appVer->installEventFilter(this);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    setAppText();
}

bool qovAboutBox::eventFilter(QObject* watched, QEvent* event) {
    // On the press, not the release; the press is not kept for a following release.
    if (watched == appVer && event->type() == QEvent::MouseButtonPress) {
        setAppText();
        return false;
    }
    return QWidget::eventFilter(watched, event);
}

void qovAboutBox::setAppText() {
    if (mAppTextID == 0) {
        appVer->setText(kVersion() + QLatin1Char(' ') + App::ShortVersion());
    } else {
        appVer->setText(kVersion() + QLatin1Char(' ') + QString::number(App::MajorVersion) +
                        QLatin1Char('.') + QString::number(App::MinorVersion) + QLatin1Char('.') +
                        QString::number(App::BugVersion) + QStringLiteral(", ") + QStringLiteral("Build") +
                        QLatin1Char(' ') + QString::number(App::NonReleaseVersion) + QStringLiteral(", ") +
                        kOn() + QLatin1Char(' ') + AbbreviatedDate(App::BuildDate().date(), QLocale()));
    }
    mAppTextID = mAppTextID == 0 ? 1 : 0;
}

QString qovAboutBox::AbbreviatedDate(const QDate& date, const QLocale& locale) {
    // The locale's long form without its weekday, with the month name shortened.
    QString format = locale.dateFormat(QLocale::LongFormat);
    static const QRegularExpression weekday(QStringLiteral(R"(d{4}[^dMy']*)"));
    format.remove(weekday);
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return locale.toString(date, format.trimmed());
}
