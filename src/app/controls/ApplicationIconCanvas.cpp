/*
 * Draws the program's icon at the top left corner, then lets the host paint over it.
 */
#include "app/controls/ApplicationIconCanvas.h"

#include "app/controls/EventGuard.h"
#include "platform/DataPaths.h"

#include <QDir>
#include <QPainter>

ApplicationIconCanvas::ApplicationIconCanvas(QWidget* parent) : QWidget(parent) {
}

ApplicationIconCanvas::~ApplicationIconCanvas() = default;

QSize ApplicationIconCanvas::sizeHint() const {
    return QSize(64, 64);
}

const QImage& ApplicationIconCanvas::AppIcon64() {
    // Read once and shared by all canvases; if loading fails the first time, the image stays null
    // until the program ends.
    static const QImage icon(QDir(DataPaths::resourcesFolder()).filePath(QStringLiteral("AppIcon64.png")));
    return icon;
}

void ApplicationIconCanvas::Event_Paint(QPainter& g) {
    emit Paint(g);
}

void ApplicationIconCanvas::paintEvent(QPaintEvent*) {
    QPainter g(this);
    if (!AppIcon64().isNull())
        g.drawImage(0, 0, AppIcon64());
    EventGuard::run([this, &g] { Event_Paint(g); });
}
