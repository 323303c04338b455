/*
 * Runs poppler's command-line programs on a PDF and turns what they print into Qt values that
 * tests can compare. The readers share run(), which records a test failure on a bad exit but still
 * returns whatever was printed, so each parser has to cope with empty or partial text. Rendering a
 * page differs in its path: the result comes back through a PNG in a temporary folder, not through
 * standard output.
 */
#include "platform/pdf/PdfTools.h"

#include "support/TimeRoom.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace PdfTools {

QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // False on a timeout and also when the program could not be started, so a missing tool fails
    // here too.
    const bool finished = process.waitForFinished(TimeRoom::ms(120000));
    EXPECT_TRUE(finished) << program.toStdString();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": "
                                     << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

QList<QSizeF> pageSizes(const QString& pdf) {
    // pdfinfo lists a size for each page only when given a range; an end past the last page is cut
    // to the page count.
    const QString info =
        run(QStringLiteral("pdfinfo"),
            {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("100000"), pdf});
    // "Page    1 size: 612 x 792 pts (letter)" gives QSizeF(612, 792). MultilineOption lets ^
    // match at each line, not just at the start of the output.
    static const QRegularExpression size(QStringLiteral(R"(^Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts)"),
                                         QRegularExpression::MultilineOption);
    QList<QSizeF> sizes;
    for (auto it = size.globalMatch(info); it.hasNext();) {
        const auto m = it.next();
        sizes.append(QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()));
    }
    return sizes;
}

QString text(const QString& pdf, bool layout) {
    QStringList args;
    if (layout)
        args << QStringLiteral("-layout");
    args << pdf << QStringLiteral("-");
    return run(QStringLiteral("pdftotext"), args);
}

QList<Word> words(const QString& pdf) {
    const QString html =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    QList<Word> result;
    QXmlStreamReader xml(html);
    int page = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"page") {
            ++page;
        } else if (xml.name() == u"word") {
            const auto a = xml.attributes();
            const double x0 = a.value(QLatin1String("xMin")).toDouble();
            const double y0 = a.value(QLatin1String("yMin")).toDouble();
            const double x1 = a.value(QLatin1String("xMax")).toDouble();
            const double y1 = a.value(QLatin1String("yMax")).toDouble();
            // readElementText() moves the reader to the word's end tag, so the attributes are
            // taken before it.
            result.append({page, xml.readElementText(), QRectF(QPointF(x0, y0), QPointF(x1, y1))});
        }
    }
    return result;
}

QStringList fonts(const QString& pdf) {
    QStringList lines = run(QStringLiteral("pdffonts"), {pdf}).split(u'\n', Qt::SkipEmptyParts);
    // Drops the column titles and the dashed rule; shorter output gives an empty list.
    return lines.mid(2);
}

QList<Picture> pictures(const QString& pdf) {
    const QStringList lines =
        run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).split(u'\n', Qt::SkipEmptyParts);
    QList<Picture> result;
    for (const QString& line : lines.mid(2)) {
        const QStringList f = line.simplified().split(u' ');
        // The columns start with page, num, type, width, height, hence indexes 0, 3 and 4.
        if (f.size() > 4)
            result.append({f[0].toInt(), f[3].toInt(), f[4].toInt()});
    }
    return result;
}

QImage page(const QString& pdf, int pageNumber, int dpi) {
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
         QString::number(pageNumber), QStringLiteral("-l"), QString::number(pageNumber),
         QStringLiteral("-singlefile"), pdf, prefix});
    // -singlefile leaves the page number out of the name. The image must be loaded before `dir`
    // goes out of scope and deletes it.
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

} // namespace PdfTools
