#pragma once

#include <QFont>
#include <QList>
#include <QString>

// How the PDF library breaks a formatted text into lines. The library only places and
// writes the lines; the breaking comes from outside, so that the report engine can hand
// it the very routine that measured its text boxes.
struct PdfLayoutRun {
    QString text;
    QFont font;
};

// A stretch of a line: characters of one run, `x` points from the line's start.
struct PdfLineFragment {
    int run = 0;
    qsizetype start = 0;
    qsizetype length = 0;
    double x = 0;
};

struct PdfLine {
    QList<PdfLineFragment> fragments;
    double width = 0;  // ink advance of the whole line, for alignment
    double ascent = 0; // from the line's top to its baseline
    double height = 0; // from the line's top to the next line's top
};

class PdfTextLayout {
public:
    virtual ~PdfTextLayout() = default;
    // The lines of the runs broken at `width` points (their fonts are set in points).
    virtual QList<PdfLine> layOut(const QList<PdfLayoutRun>& runs, double width) const = 0;
};
