// A window holding the document viewer as the report preview will: a three-page document at
// fit to width, both scroll bars attached when the viewer opens. It reports on standard
// output, one line each time the view settles after a change: "value=<vertical bar> top=<page
// top>"; a line "shot <file>" on standard input saves a picture of the window.
#include "reports/engine/model/Document.h"
#include "reports/engine/model/Page.h"
#include "reports/engine/model/RectItem.h"
#include "reports/engine/model/TextItem.h"
#include "reports/engine/viewer/PXR_PagrinViewer.h"

#include <QApplication>
#include <QScrollBar>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

using namespace PXR_Pagrin;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Report viewer"));
    window.resize(838, 685);
    auto* viewer = new PXR_PagrinViewer(&window);
    viewer->setGeometry(0, 0, 838, 685);
    auto* horizontal = new QScrollBar(Qt::Horizontal);
    horizontal->resize(100, 16);
    auto* vertical = new QScrollBar(Qt::Vertical);
    vertical->resize(16, 100);
    viewer->Open = [&] {
        viewer->HorizontalScrollbar(horizontal);
        viewer->VerticalScrollbar(vertical);
    };

    auto document = std::make_shared<Document>();
    for (int i = 0; i < 3; ++i) {
        auto page = std::make_shared<Page>(612, 792);
        for (int row = 0; row < 33; ++row) {
            auto band = std::make_shared<RectItem>(36, 72 + row * 20, 540, 20);
            band->Style()->FillColor(Colour{row % 2 ? 0x00E6E6E6u : 0x00FFFFFFu});
            page->Append(band);
            page->Append(std::make_shared<TextItem>(
                QStringLiteral("Page %1, row %2: strike 12 km north-east").arg(i + 1).arg(row + 1), 40,
                74 + row * 20, 500, 16));
        }
        document->AppendPage(page);
    }
    viewer->Document(document);

    // Reports once the view has been drawn and stayed as it is for a moment.
    QTimer settled;
    settled.setSingleShot(true);
    settled.setInterval(150);
    QString last;
    QObject::connect(&settled, &QTimer::timeout, [&] {
        if (!viewer->View())
            return;
        const QString line =
            QStringLiteral("value=%1 top=%2").arg(vertical->value()).arg(viewer->View()->ViewTop);
        if (line == last)
            return;
        last = line;
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
    });
    viewer->Paint = [&](QPainter&) {
        settled.start();
    };

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            input.setEnabled(false);
            app.quit();
            return;
        }
        for (const QString& command : QString::fromUtf8(buffer, int(n)).split(u'\n', Qt::SkipEmptyParts))
            if (command.startsWith(QStringLiteral("shot ")))
                window.grab().save(command.mid(5));
    });

    window.show();
    QTimer::singleShot(0, [&] { viewer->SetScaleFitWidth(); });
    return app.exec();
}
