#pragma once

#include "platform/pdf/PdfTextLayout.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class PendingFile;
class QByteArrayView;
class QPainter;
class QPdfWriter;
class QSaveFile;

// A PDF file that could not be written: the file, the system's reason and, when one page
// was to blame, its number (from 1).
class PdfLibraryError : public std::runtime_error {
public:
    PdfLibraryError(QString file, QString reason, int page = 0);
    const QString& file() const { return mFile; }
    const QString& reason() const { return mReason; }
    int page() const { return mPage; }

private:
    QString mFile;
    QString mReason;
    int mPage;
};

// One run of a formatted text. The text is written exactly as it stands: nothing in it is
// read as a command. A run without its own font or colour takes the current ones.
struct PdfTextRun {
    PdfTextRun(QString text_ = {}, int font_ = -1, std::optional<quint32> color_ = {},
               bool underline_ = false, std::optional<int> align_ = {})
        : text(std::move(text_)), font(font_), color(color_), underline(underline_), align(align_) {}

    QString text;
    int font = -1;                // a handle from SetFont; -1 for the current font
    std::optional<quint32> color; // packed RGB, as RGB() makes it
    bool underline = false;
    std::optional<int> align; // 0 left, 1 centred, 2 right; none takes the call's
};

// The program's PDF library: the drawing operations the report engine's PDF output calls,
// with their arguments and in their order, on QPdfWriter and QPainter at 72 dots per inch,
// so one unit is one point and y grows downwards from a page's top edge. The file is
// written to a temporary file beside the target and appears at its path only when
// CloseFile finished it whole; a library destroyed before that leaves nothing behind.
// Failures raise PdfLibraryError. One thread at a time uses a library, any thread: a report
// save runs on its own worker.
class PdfLibrary {
public:
    // Fill modes of the shape operations.
    static constexpr int kStroke = 4;
    static constexpr int kFillStroke = 5;
    // Bold in SetFont's style word: a weight of 700 in the upper bits.
    static constexpr qint64 kStyleBold = 734003200;
    static constexpr qint64 kStyleItalic = 1;
    static constexpr qint64 kStyleUnderline = 4;
    // The answer of PageBreak that stops the text being written at its rectangle's end.
    static constexpr int kStopText = -1;

    PdfLibrary();
    virtual ~PdfLibrary();
    PdfLibrary(const PdfLibrary&) = delete;
    PdfLibrary& operator=(const PdfLibrary&) = delete;

    // The line breaking of WriteFText (not owned; must outlive the writing). Without one,
    // lines break only at line ends.
    void setTextLayout(const PdfTextLayout* layout) { mLayout = layout; }

    virtual void CreateNewPDF(const QString& path);
    // 1 is the top-down page coordinate system, the only one there is.
    virtual void SetPageCoords(int mode);
    virtual void SetPageWidth(double width);
    virtual void SetPageHeight(double height);
    virtual void Append();
    virtual void EndPage();
    virtual void CloseFile();

    virtual void SetLineWidth(double width);
    virtual void SetStrokeColor(quint32 rgb);
    virtual void SetFillColor(quint32 rgb);
    virtual void Rectangle(double x, double y, double width, double height, int fillMode);
    virtual void Ellipse(double x, double y, double width, double height, int fillMode);
    virtual void RoundRectEx(double x, double y, double width, double height, double cornerWidth,
                             double cornerHeight, int fillMode);
    virtual void MoveTo(double x, double y);
    virtual void LineTo(double x, double y);
    virtual void StrokePath();
    virtual void InsertPicture(const QImage& picture, double x, double y, double width, double height);

    virtual void SetColors(quint32 rgb);
    // Returns the handle of the font (name, style word, size in points); equal fonts share
    // a handle. Embedding and code pages have no meaning here: the fonts used are embedded
    // and text is Unicode.
    virtual int SetFont(const QString& name, qint64 style, double size, bool embed, int codePage);
    virtual void SetTextRect(double x, double y, double width, double height);
    // Writes the runs into the text rectangle, broken at `wrapWidth` (the rectangle's width
    // when not given; infinity breaks only at line ends) and aligned in the rectangle, line after line from
    // its top; a line that would end below the rectangle or the page asks PageBreak, and kStopText ends the
    // text there.
    virtual void WriteFText(int align, const QList<PdfTextRun>& runs, std::optional<double> wrapWidth = {});

    // Asked when a text reaches the end of its rectangle, with the last output position.
    virtual int PageBreak(double lastX, double lastY, bool pageBreak);

    static quint32 RGB(int red, int green, int blue);
    static QColor colorOf(quint32 rgb);

    const QString& path() const { return mPath; }

protected:
    // Hands bytes of the PDF to the file. A failure sets `reason`; tests replace it with a
    // device that runs full.
    virtual bool writeToFile(QSaveFile& file, QByteArrayView data, QString& reason);

private:
    class Sink;
    struct FontEntry {
        QString name;
        qint64 style;
        double size;
        QFont font;
    };

    bool painting() const;
    void fail(QString reason, int page = 0);
    void discard();
    void startPage(double width, double height);
    void applyPen();
    void drawShape(int fillMode, const std::function<void(QPainter&)>& draw);
    QList<PdfLine> layOut(const QList<PdfLayoutRun>& runs, double width) const;

    QString mPath;
    std::unique_ptr<PendingFile> mFile;
    std::unique_ptr<Sink> mSink;
    std::unique_ptr<QPdfWriter> mWriter;
    std::unique_ptr<QPainter> mPainter;
    const PdfTextLayout* mLayout = nullptr;
    int mPages = 0;
    bool mPageOpen = false;
    double mNextWidth = 612;
    double mNextHeight = 792;
    double mPageHeight = 0;
    double mLineWidth = 1;
    quint32 mStroke = 0;
    quint32 mFill = 0;
    quint32 mTextColor = 0;
    QList<FontEntry> mFonts;
    int mCurrentFont = -1;
    QRectF mTextRect;
    QPainterPath mLinePath;
};
