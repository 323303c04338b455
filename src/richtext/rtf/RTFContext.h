#pragma once

#include "richtext/rtf/RTFUtilities.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <vector>

class RTFWriter;
class RTFWriterDictionary;

// The writer's record of one paragraph or one run: its formatting, its content (text, a
// picture or a hyperlink) and the runs nested in it. A context writes every attribute it
// holds; the braces around a subcontext scope its words, and nothing is inherited.
class RTFContext {
public:
    RTFContext();
    virtual ~RTFContext() = default;
    RTFContext(const RTFContext&) = delete;
    RTFContext& operator=(const RTFContext&) = delete;

    virtual void addTabStop(double position);
    // The formatting fields (not the indents, spacing, script level, tabs or content).
    virtual void copyAttributes(const RTFContext& other);
    virtual QString dump() const;
    virtual void findColors(RTFWriterDictionary& colors) const;
    virtual void findFontNames(RTFWriterDictionary& fonts) const;
    virtual QByteArray getRTF(const RTFWriter* writer) const;
    // getRTF appended to `out`, without copies of the subcontexts' texts.
    virtual void appendRTF(QByteArray& out, const RTFWriter* writer) const;
    virtual RTFContext& newSubcontext();
    // 0 when the two count as equal, -1 otherwise; a one-byte tab text equals anything of
    // one byte, whatever its formatting.
    virtual int Operator_Compare(const RTFContext& other) const;
    virtual void setSubscript(qint64 size);
    virtual void setSuperscript(qint64 size);

    // 240 times the spacing as a whole number: a fraction would be read back as text.
    static QByteArray lineSpacingParameter(double lineSpacing);
    // The link target as it goes between the field's quotes: quotes, backslashes, braces,
    // control and non-ASCII characters percent-encoded (UTF-8), so no target can end the
    // field or inject words.
    static QByteArray encodeHyperlink(const QString& target);

    QString paragraphStyleName;
    QString characterStyleName;
    qint64 alignment = 0;
    double beforeSpace = 0;
    double afterSpace = 0;
    double lineSpacing = 0;
    double leftMargin = 0;
    double rightMargin = 0;
    double firstIndent = 0;
    bool pageBreak = false;
    RTFColor paragraphBackgroundColor = RTFUtilities::kBlack;
    bool useParagraphBackgroundColor = false;
    QList<double> tabstops;
    QString font;
    qint64 fontSize = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeThrough = false;
    bool plain = false;
    qint64 scriptLevel = 0;
    RTFColor foregroundColor = RTFUtilities::kBlack;
    bool useForegroundColor = false;
    RTFColor backgroundColor = RTFUtilities::kBlack;
    bool useBackgroundColor = false;
    QString HyperLink;
    // Already in RTF form: the writer's setText escapes it.
    QByteArray text;
    // A complete picture group, written unchanged in place of the text.
    QByteArray pictData;
    std::vector<std::unique_ptr<RTFContext>> contextList;

private:
    void appendParagraphWords(QByteArray& out, const RTFWriter* writer) const;
    void appendCharacterWords(QByteArray& out, const RTFWriter* writer) const;
    void appendHyperlinkField(QByteArray& out, const RTFWriter* writer) const;
    void appendTrailingWords(QByteArray& out, const RTFWriter* writer) const;
};
