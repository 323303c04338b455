#pragma once

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

// Reads a PDF back with poppler's tools, as a user's viewer would see it.
namespace PdfTools {

struct Word {
    int page = 0; // from 1
    QString text;
    QRectF box; // points, top-down
};

struct Picture {
    int page = 0;
    int width = 0;
    int height = 0;
};

// Output of a tool; fails the running test when it does not run cleanly.
QString run(const QString& program, const QStringList& arguments);
// Each page's size in points.
QList<QSizeF> pageSizes(const QString& pdf);
// The text of the pages (`layout`: pdftotext -layout).
QString text(const QString& pdf, bool layout = true);
QList<Word> words(const QString& pdf);
// Lines of pdffonts after its header.
QStringList fonts(const QString& pdf);
QList<Picture> pictures(const QString& pdf);
// One page as a picture at `dpi`.
QImage page(const QString& pdf, int page, int dpi);

} // namespace PdfTools
