/*
 * Replaces the PDF writer with one that turns each call into a line of text, so that a test can
 * compare what was drawn, and in which order, as plain strings. The overrides format their
 * arguments and pass the line to one shared list, which can be read whole or filtered by call
 * name. Font calls also hand back a number, and text calls also keep their runs, since the line
 * holds only the joined text.
 */
#pragma once

#include "reports/engine/render/PXR_PagrinDynaPDF.h"

#include <QImage>
#include <QStringList>

#include <ostream>

// Test failures show texts as texts.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

// The PDF writer as a list of its calls, one line each, with their arguments as the
// renderer passed them. Writes no file.
class RecordingDynaPDF : public PXR_PagrinDynaPDF::DynaPDF {
public:
    // In the order of the calls. Nothing here empties it, so a recorder used for a second drawing
    // continues after the lines of the first.
    QStringList calls;

    void CreateNewPDF(const QString& path) override { add(QStringLiteral("CreateNewPDF(%1)").arg(path)); }
    void SetPageCoords(int mode) override { add(QStringLiteral("SetPageCoords(%1)").arg(mode)); }
    void SetPageWidth(double width) override { add(QStringLiteral("SetPageWidth(%1)").arg(n(width))); }
    void SetPageHeight(double height) override { add(QStringLiteral("SetPageHeight(%1)").arg(n(height))); }
    void Append() override { add(QStringLiteral("Append()")); }
    void EndPage() override { add(QStringLiteral("EndPage()")); }
    void CloseFile() override { add(QStringLiteral("CloseFile()")); }
    void SetLineWidth(double width) override { add(QStringLiteral("SetLineWidth(%1)").arg(n(width))); }
    void SetStrokeColor(quint32 rgb) override { add(QStringLiteral("SetStrokeColor(%1)").arg(rgb)); }
    void SetFillColor(quint32 rgb) override { add(QStringLiteral("SetFillColor(%1)").arg(rgb)); }
    void Rectangle(double x, double y, double w, double h, int mode) override {
        // The four numbers fill %1 to %4 in one step, and the mode then takes the lowest place
        // left, %5.
        add(QStringLiteral("Rectangle(%1,%2,%3,%4,%5)").arg(n(x), n(y), n(w), n(h)).arg(mode));
    }
    void Ellipse(double x, double y, double w, double h, int mode) override {
        add(QStringLiteral("Ellipse(%1,%2,%3,%4,%5)").arg(n(x), n(y), n(w), n(h)).arg(mode));
    }
    void RoundRectEx(double x, double y, double w, double h, double cw, double ch, int mode) override {
        add(QStringLiteral("RoundRectEx(%1,%2,%3,%4,%5,%6,%7)")
                .arg(n(x), n(y), n(w), n(h), n(cw), n(ch))
                .arg(mode));
    }
    void MoveTo(double x, double y) override { add(QStringLiteral("MoveTo(%1,%2)").arg(n(x), n(y))); }
    void LineTo(double x, double y) override { add(QStringLiteral("LineTo(%1,%2)").arg(n(x), n(y))); }
    void StrokePath() override { add(QStringLiteral("StrokePath()")); }
    void InsertPicture(const QImage& picture, double x, double y, double w, double h) override {
        // Only the picture's size in pixels is recorded, not its content: a 40 by 30 picture
        // begins the line with "InsertPicture(40x30,".
        add(QStringLiteral("InsertPicture(%1x%2,%3,%4,%5,%6)")
                .arg(picture.width())
                .arg(picture.height())
                .arg(n(x), n(y), n(w), n(h)));
    }
    void SetColors(quint32 rgb) override { add(QStringLiteral("SetColors(%1)").arg(rgb)); }
    int SetFont(const QString& name, qint64 style, double size, bool embed, int codePage) override {
        add(QStringLiteral("SetFont(%1,%2,%3,%4,%5)")
                .arg(name)
                .arg(style)
                .arg(n(size))
                .arg(embed ? QStringLiteral("true") : QStringLiteral("false"))
                .arg(codePage));
        // Each call gets a new number, 10, then 11, then 12, even when the same font is set again.
        return mNextFont++;
    }
    void SetTextRect(double x, double y, double w, double h) override {
        add(QStringLiteral("SetTextRect(%1,%2,%3,%4)").arg(n(x), n(y), n(w), n(h)));
    }
    // The runs are joined without a separator, so "Strike" and " reported" read as "Strike
    // reported" and the line doesn't show where a style changes. The last argument is not recorded
    // at all.
    void WriteFText(int align, const QList<PdfTextRun>& runs, std::optional<double>) override {
        QString text;
        for (const PdfTextRun& run : runs)
            text += run.text;
        add(QStringLiteral("WriteFText(%1,%2)").arg(align).arg(text));
        // Replaced by each call, so read it before the next text is written if its runs matter.
        lastRuns = runs;
    }

    // The calls whose name starts with one of `names`.
    QStringList only(const QStringList& names) const {
        // The result keeps the order of the calls, not that of `names`. The bracket added to a
        // name makes it match whole: "SetPage" finds neither SetPageWidth nor SetPageHeight. A
        // name listed twice returns its calls twice.
        QStringList result;
        for (const QString& call : calls)
            for (const QString& name : names)
                if (call.startsWith(name + u'('))
                    result.append(call);
        return result;
    }

    QList<PdfTextRun> lastRuns;

private:
    // Twelve significant digits hide the rounding noise of doubles, so 0.1 + 0.2 reads "0.3", and
    // whole values carry no decimals: 72.0 reads "72". Expected lines in tests must be written in
    // this form.
    static QString n(double v) { return QString::number(v, 'g', 12); }
    void add(const QString& call) { calls.append(call); }
    int mNextFont = 10;
};
