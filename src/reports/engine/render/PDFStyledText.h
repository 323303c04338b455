#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A rich text read from RTF into what the PDF output writes: style runs and paragraphs.
// Runs are maximal: neighbouring characters of the same style share one. A paragraph's
// text ends with a line feed, in the run of the characters before it. Pictures have no
// place in the PDF's text and are left out.
class PDFStyledText {
public:
    // Paragraph alignments as the PDF output reads them.
    enum Alignment { Default = 0, Left = 1, Centred = 2, Right = 3 };

    struct StyleRun {
        QString text;
        qsizetype start = 0; // characters before the run
        QString font;
        float size = 0; // points
        bool bold = false;
        bool italic = false;
        bool underline = false;
        int red = 0;
        int green = 0;
        int blue = 0;
    };

    struct Paragraph {
        qsizetype start = 0;
        int alignment = Left;
    };

    // What the RTF gives; text that is not RTF, or RTF without text, gives no run.
    static PDFStyledText fromRTF(const QString& rtf);
    // The bytes an RTF reader is handed for a rich-text item's source. Every reader of an
    // item's source (the PDF's text, the screen's and the printer's control) takes these,
    // so that all outputs read one source alike.
    static QByteArray readerBytes(const QString& rtf);

    const QList<StyleRun>& runs() const { return mRuns; }
    const QList<Paragraph>& paragraphs() const { return mParagraphs; }

private:
    QList<StyleRun> mRuns;
    QList<Paragraph> mParagraphs;
};
