#pragma once

#include <QString>
#include <QStringList>

// Reads a whole delimited text file and gives its records as non-blank lines. A line end
// between double quotes does not end a record: it becomes one of the line-end tokens of
// CSVSyntax, so that no line holds a line end inside quotes. The quotes themselves stay.
class sbMassageText {
public:
    // Reads the file and processes it at once. A missing file changes nothing at all.
    // Throws NilObjectException for an empty path, CSVIOException when the file cannot be
    // read or is refused (see CSVFileText::read), UnsupportedFormatException for text that is not UTF-8 or a
    // quote that is never closed; in those cases the previous result is already gone and nothing partial is
    // left.
    void setInputFile(const QString& path);

    // The non-blank lines of the last read, in file order, untrimmed.
    const QStringList& CorrectedLines() const { return mCorrectedLines; }
    // The whole text of the last read with the line ends inside quotes turned into tokens.
    const QString& CorrectedText() const { return mCorrectedText; }

private:
    void Reset();
    void Process();

    QString mIntFile;
    QString mRawText;
    QString mCorrectedText;
    QStringList mCorrectedLines;
};
