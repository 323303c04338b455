/*
 * Turns a printer's name and page layout into lines of "key=value" and puts such text back on a
 * printer. Reading is lenient entry by entry: each value is checked for form and range, and one
 * that fails leaves what the printer had. The restored layout is built on a copy and given to the
 * printer in one call at the end. The page set-up dialog goes through a replaceable function, held
 * for the whole program.
 */
#include "platform/print/PrinterSetup.h"

#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace {
PrinterSetup::Dialog gDialog;

const QString kPrinter = QStringLiteral("printer");
const QString kPageSizeId = QStringLiteral("pageSizeId");
const QString kPageSize = QStringLiteral("pageSize");
const QString kPageSizeUnits = QStringLiteral("pageSizeUnits");
const QString kOrientation = QStringLiteral("orientation");
const QString kUnits = QStringLiteral("units");
const QString kMargins = QStringLiteral("margins");

// Seventeen significant digits bring a double back exactly: 0.1 is written as 0.10000000000000001.
// The decimal sign is a point in every locale, so it cannot clash with the comma between margins.
QString number(double value) {
    return QString::number(value, 'g', 17);
}

bool readInt(const QString& text, int& out) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (ok)
        out = value;
    return ok;
}

// "210x297" split at 'x' gives 210 and 297. Once there are two parts, both outputs are overwritten
// even when one is no number, so callers must look at the result before using them.
bool readPair(const QString& text, QChar separator, double& a, double& b) {
    const QStringList parts = text.split(separator);
    if (parts.size() != 2)
        return false;
    bool okA = false;
    bool okB = false;
    a = parts[0].toDouble(&okA);
    b = parts[1].toDouble(&okB);
    return okA && okB;
}

QPageSize readPageSize(const QHash<QString, QString>& fields, const QPageSize& fallback) {
    int id = -1;
    // The range is checked before the cast, since the number comes from stored text and may name
    // no page size at all.
    if (!readInt(fields.value(kPageSizeId), id) || id < 0 || id > QPageSize::LastPageSize)
        return fallback;
    if (id != QPageSize::Custom)
        return QPageSize(static_cast<QPageSize::PageSizeId>(id));
    double width = 0;
    double height = 0;
    int units = 0;
    // A custom id carries no dimensions, so they come from the size and unit entries. One bad
    // part, as in "0x297", gives up the whole size instead of mixing it with the fallback.
    if (!readPair(fields.value(kPageSize), QLatin1Char('x'), width, height) ||
        !readInt(fields.value(kPageSizeUnits), units) || units < 0 || units > QPageSize::Cicero ||
        width <= 0 || height <= 0)
        return fallback;
    return QPageSize(QSizeF(width, height), static_cast<QPageSize::Unit>(units));
}
} // namespace

QString PrinterSetup::SetupString(const QPrinter& printer) {
    const QPageLayout layout = printer.pageLayout();
    const QPageSize size = layout.pageSize();
    const QSizeF definition = size.definitionSize();
    const QMarginsF margins = layout.margins();
    QStringList lines;
    lines << kPrinter + QLatin1Char('=') + printer.printerName();
    lines << kPageSizeId + QLatin1Char('=') + QString::number(size.id());
    // These numbers are in the page size's own units, written on the next line, and not in the
    // layout's units, which go with the margins.
    lines << kPageSize + QLatin1Char('=') + number(definition.width()) + QLatin1Char('x') +
                 number(definition.height());
    lines << kPageSizeUnits + QLatin1Char('=') + QString::number(size.definitionUnits());
    lines << kOrientation + QLatin1Char('=') + QString::number(layout.orientation());
    lines << kUnits + QLatin1Char('=') + QString::number(layout.units());
    lines << kMargins + QLatin1Char('=') + number(margins.left()) + QLatin1Char(',') + number(margins.top()) +
                 QLatin1Char(',') + number(margins.right()) + QLatin1Char(',') + number(margins.bottom());
    return lines.join(QLatin1Char('\n'));
}

QString PrinterSetup::DecodeStored(const QString& stored) {
    return QString::fromUtf8(QByteArray::fromBase64(stored.toLatin1()));
}

void PrinterSetup::ApplySetupString(QPrinter& printer, const QString& setup) {
    if (setup.isEmpty())
        return;
    QHash<QString, QString> fields;
    const QStringList lines = setup.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Only the first '=' divides the line, so "printer=A=B" keeps the name "A=B". A line with
        // no key is skipped, and of two lines with one key the later wins.
        if (equals > 0)
            fields.insert(line.left(equals), line.mid(equals + 1));
    }

    // A printer of another machine, or one removed since, is not forced on this one.
    const QString name = fields.value(kPrinter);
    if (!name.isEmpty() && !QPrinterInfo::printerInfo(name).isNull())
        printer.setPrinterName(name);

    // Read after the printer is chosen, so that the fallback values are those of the printer now
    // in use.
    QPageLayout layout = printer.pageLayout();
    layout.setPageSize(readPageSize(fields, layout.pageSize()));
    int orientation = 0;
    if (readInt(fields.value(kOrientation), orientation) &&
        (orientation == QPageLayout::Portrait || orientation == QPageLayout::Landscape))
        layout.setOrientation(static_cast<QPageLayout::Orientation>(orientation));
    int units = 0;
    // Units go before margins: setUnits() converts the margins the layout already holds, so the
    // stored numbers would be changed if they were set first.
    if (readInt(fields.value(kUnits), units) && units >= 0 && units <= QPageLayout::Cicero)
        layout.setUnits(static_cast<QPageLayout::Unit>(units));
    const QStringList margins = fields.value(kMargins).split(QLatin1Char(','));
    if (margins.size() == 4) {
        bool ok[4] = {};
        const QMarginsF m(margins[0].toDouble(&ok[0]), margins[1].toDouble(&ok[1]),
                          margins[2].toDouble(&ok[2]), margins[3].toDouble(&ok[3]));
        if (ok[0] && ok[1] && ok[2] && ok[3]) {
            // QPageLayout refuses margins below its minimum in standard mode; a zero minimum lets
            // the stored ones through.
            layout.setMinimumMargins(QMarginsF());
            layout.setMargins(m);
        }
    }
    printer.setPageLayout(layout);
}

bool PrinterSetup::RunPageSetupDialog(QPrinter& printer) {
    if (gDialog)
        return gDialog(printer);
    QPageSetupDialog dialog(&printer, nullptr);
    return dialog.exec() == QDialog::Accepted;
}

void PrinterSetup::installDialog(Dialog dialog) {
    gDialog = std::move(dialog);
}
