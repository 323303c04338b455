/*
 * Shows the logo picture above a see-through background, with a button that asks the host to open
 * its instructions. The picture is read once and shared by all instances, and the canvas draws it
 * at its own size whenever it repaints. The first show raises Open, through which a host can set
 * itself before the button is used.
 */
#include "ui/main/ccLogo.h"

#include "app/controls/BufferedCanvas.h"
#include "app/controls/EventGuard.h"
#include "monitor/itrMain.h"
#include "platform/DataPaths.h"
#include "strings/mStrings.h"

#include <QDir>
#include <QPainter>
#include <QPushButton>

ccLogo::ccLogo(QWidget* parent) : QWidget(parent) {
    setFixedSize(170, 110);
    setAttribute(Qt::WA_TranslucentBackground);

    cvsLogo = new BufferedCanvas(this);
    cvsLogo->setAttribute(Qt::WA_TranslucentBackground);
    connect(cvsLogo, &BufferedCanvas::Paint, this, [](QPainter& g) {
        const QImage& picture = logo();
        if (!picture.isNull())
            g.drawImage(0, 0, picture);
    });
    cvsLogo->setGeometry(8, 39, 155, 60);

    BevelButton1 = new QPushButton(mStrings::KeyStrokesLegend(), this);
    BevelButton1->setGeometry(2, 7, 166, 22);
    connect(BevelButton1, &QPushButton::clicked, this,
            [this] { EventGuard::run([this] { BevelButton1_Action(); }); });
}

ccLogo::~ccLogo() = default;

void ccLogo::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (mOpened)
        return;
    // Set before the signal, so a show event caused by a handler does not raise Open again.
    mOpened = true;
    emit Open();
}

void ccLogo::BevelButton1_Action() {
    if (moMain)
        moMain->OpenInstructions();
}

void ccLogo::SetBackgroundColor(const QColor& /*colour*/) {
}

QImage ccLogo::LoadLogo(const QString& path) {
    QImage picture(path);
    if (picture.isNull())
        return picture;
    // Gives every pixel an alpha byte and a 32-bit layout, which the QRgb access below relies on.
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            // The mask leaves out alpha, so white of any opacity matches, while a near-white such
            // as 0xFEFEFE stays.
            if ((line[x] & 0x00FFFFFFu) == 0x00FFFFFFu)
                line[x] = qRgba(0, 0, 0, 0);
        }
    }
    return picture;
}

const QImage& ccLogo::logo() {
    // A failed load is kept too: the file is not tried again during the run.
    static const QImage picture =
        LoadLogo(QDir(DataPaths::resourcesFolder()).filePath(QStringLiteral("logo.png")));
    return picture;
}
