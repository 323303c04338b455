#pragma once

#include "richtext/rtf/RTFContext.h"
#include "richtext/rtf/RTFDocumentAttributes.h"
#include "richtext/rtf/RTFParagraphStyle.h"
#include "richtext/rtf/RTFUtilities.h"
#include "richtext/rtf/RTFWriterDictionary.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <memory>
#include <vector>

// Turns a stream of calls into one RTF text: styles and page set-up at any time, then per
// paragraph `newParagraph`, its formatting, and per run `startGroup`, the run's formatting,
// `setText` or `setPicture`, `endGroup`; last `getRTF`, once per writer. The text is 7-bit
// with balanced braces whatever the texts, names and link targets handed in.
class RTFWriter {
public:
    RTFWriter();
    virtual ~RTFWriter() = default;
    RTFWriter(const RTFWriter&) = delete;
    RTFWriter& operator=(const RTFWriter&) = delete;

    virtual void addCharacterStyle(std::shared_ptr<RTFCharacterStyle> style);
    virtual void addParagraphStyle(std::shared_ptr<RTFParagraphStyle> style);
    virtual void addTabStop(double position);
    virtual void endGroup();
    virtual QByteArray getCharacterStyle(const QString& name) const;
    // Raises KeyNotFoundException for a colour no context or style entered.
    virtual QByteArray getColorNumber(RTFColor color) const;
    virtual RTFContext& getContext();
    // "\fN" without a blank; KeyNotFoundException for a name no context or style uses.
    virtual QByteArray getFontNumber(const QString& name) const;
    virtual QByteArray GetHyperLinkColorNumber() const;
    virtual QByteArray getParagraphStyle(const QString& name) const;
    // Appends the whole text to what earlier calls produced and returns it all.
    virtual QByteArray getRTF();
    virtual void newParagraph();
    virtual void setAfterSpace(double inches);
    virtual void setAlignment(qint64 alignment);
    virtual void setBackgroundColor(RTFColor color);
    virtual void setBeforeSpace(double inches);
    virtual void setBold();
    virtual void setCharacterStyle(const QString& name);
    virtual void setDocumentMargins(double left, double right, double top, double bottom);
    virtual void setFirstIndent(double inches);
    virtual void setFont(const QString& name);
    virtual void setFontSize(qint64 points);
    virtual void setForegroundColor(RTFColor color);
    virtual void setHyperLink(const QString& target);
    virtual void setItalic();
    virtual void setLeftMargin(double inches);
    virtual void setLineSpacing(double multiple);
    virtual void setPageBreak();
    virtual void setPageSize(double width, double height);
    virtual void setParagraphBackgroundColor(RTFColor color);
    virtual void setParagraphStyle(const QString& name);
    // A complete picture group as RTFUtilities::convertPNG makes it, written unchanged.
    virtual void setPicture(const QByteArray& pictureGroup);
    virtual void setPlain();
    virtual void setRightMargin(double inches);
    virtual void setStrikeThrough();
    virtual void setSubscript(qint64 points);
    virtual void setSuperscript(qint64 points);
    virtual void setText(const QString& text);
    virtual void setUnderline();
    virtual void startGroup();

    // Text in RTF form: "\", "{" and "}" escaped, U+0080..U+009F and everything beyond
    // U+00FF as "\uc0\uN " (each UTF-16 half on its own), U+00A0..U+00FF as "\'XX".
    static QByteArray escapeText(const QString& text);
    // A font or style name: the text escaping, and "\", "{", "}", ";" and control
    // characters as "\'XX", so no name can end its table entry early.
    static QByteArray escapeName(const QString& name);

    const RTFDocumentAttributes& documentAttributes() const { return docAttributes; }

protected:
    void findFontNames();
    void findColors();
    void writeProlog();
    void writeFontTable();
    void writeColorTable();
    void writeStylesheet();
    void writeParagraphStyle(RTFParagraphStyle& style, qint64 number);
    void writeCharacterStyle(RTFCharacterStyle& style, qint64 number);
    void writeInfogroup();
    void writePreliminaries();
    void writeContent();

    std::vector<std::shared_ptr<RTFCharacterStyle>> characterStyles;
    std::vector<std::shared_ptr<RTFParagraphStyle>> paragraphStyles;
    std::vector<std::unique_ptr<RTFContext>> contextList;
    std::unique_ptr<RTFContext> defaultContext;
    RTFContext* currentContext = nullptr;
    RTFContext* subcontext = nullptr;
    RTFDocumentAttributes docAttributes;
    RTFWriterDictionary fontList;
    RTFWriterDictionary colorList;
    qint64 iHyperlinkColor = -1;
    QByteArray rtfData;

private:
    // The numbers once the tables are written, by colour and by name: every run asks, and
    // the key texts need not be built again for each question.
    QHash<RTFColor, QByteArray> mColorNumbers;
    QHash<QString, QByteArray> mFontNumbers;
};
