#include "app/shell/qovAboutBox.h"

#include "app/shell/App.h"
#include "strings/Localized.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>

namespace {
constexpr int kWidth = 283;
constexpr int kHeight = 230;
// The captions' family: the shipped font with Arial's metrics, so that they measure the same
// wherever the program runs, whatever the desktop's own font.
const char* const kFontFamily = "Arial";
// No caption is made smaller than this to fit.
constexpr qreal kSmallestPointSize = 7.0;
constexpr qreal kPointSizeStep = 0.5;
const char* const kDesignPointSize = "designPointSize";

QPointer<qovAboutBox> gAboutBox;

QLabel* makeLabel(QWidget* parent, const char* name, const QRect& geometry, int pointSize, bool bold) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QFont font{QString::fromLatin1(kFontFamily)};
    font.setPointSize(pointSize);
    font.setBold(bold);
    label->setFont(font);
    label->setProperty(kDesignPointSize, pointSize);
    return label;
}

bool fits(const QLabel& label, const QFont& font) {
    const QRect room = label.contentsRect();
    const QFontMetrics metrics(font);
    const int flags = int(label.alignment()) | (label.wordWrap() ? int(Qt::TextWordWrap) : 0);
    // Wrapped text gets the label's width to wrap in; other text as much as it wants.
    const QRect needed = metrics.boundingRect(
        QRect(0, 0, label.wordWrap() ? room.width() : QWIDGETSIZE_MAX, QWIDGETSIZE_MAX), flags, label.text());
    return needed.width() <= room.width() && needed.height() <= room.height();
}

// The label's own size when its text fits in it; otherwise the largest smaller one that fits,
// down to the smallest size. A label never keeps a size it shrank to for an earlier text.
void fitText(QLabel& label) {
    QFont font = label.font();
    font.setPointSizeF(label.property(kDesignPointSize).toReal());
    while (font.pointSizeF() - kPointSizeStep >= kSmallestPointSize && !fits(label, font))
        font.setPointSizeF(font.pointSizeF() - kPointSizeStep);
    if (font != label.font())
        label.setFont(font);
}
} // namespace

QString qovAboutBox::kVersion(const QString& language) {
    return Localized(QStringLiteral("qovAboutBox.kVersion"), QStringLiteral("Version"), language);
}

QString qovAboutBox::kOn(const QString& language) {
    return Localized(QStringLiteral("qovAboutBox.kOn"), QStringLiteral("on"), language);
}

qovAboutBox* qovAboutBox::instance() {
    if (!gAboutBox)
        gAboutBox = new qovAboutBox;
    return gAboutBox;
}

qovAboutBox* qovAboutBox::current() {
    return gAboutBox;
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
    // The bold name's line is 21 pixels high at 96 DPI, one more than the layout's 20: the
    // label takes 2 of the 3 free pixels below it. The version caption's long form is wider than
    // the layout's 243 pixels: being centred, it takes the window's whole width, centred alike.
    Name = makeLabel(this, "Name", QRect(20, 84, 243, 22), 14, true);
    appVer = makeLabel(this, "appVer", QRect(0, 107, kWidth, 20), 10, false);
    Information = makeLabel(this, "Information", QRect(20, 131, 243, 42), 11, false);
    Copyright = makeLabel(this, "Copyright", QRect(20, 185, 243, 38), 10, false);
    Copyright->setWordWrap(true);
    appVer->installEventFilter(this);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    setAppText();
}

void qovAboutBox::FitTexts() {
    for (QLabel* label : {Name, appVer, Information, Copyright})
        fitText(*label);
}

void qovAboutBox::showEvent(QShowEvent* event) {
    FitTexts();
    QWidget::showEvent(event);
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
    fitText(*appVer);
}

QString qovAboutBox::AbbreviatedDate(const QDate& date, const QLocale& locale) {
    // The locale's long form without its weekday, with the month name shortened.
    QString format = locale.dateFormat(QLocale::LongFormat);
    static const QRegularExpression weekday(QStringLiteral(R"(d{4}[^dMy']*)"));
    format.remove(weekday);
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return locale.toString(date, format.trimmed());
}
