#pragma once

#include "richtext/model/RXObject.h"


#include <algorithm>
#include <memory>
#include <vector>

class RXCharacterStyle;
class RXParagraphStyle;

// The inline item that carries text: characters of one paragraph that share one
// character format. Indexes into the run's own text count from 1; offsets and positions
// of the paragraph are named so. Lengths count UTF-16 units.
class RXStyleRun : public RXObject {
public:
    RXStyleRun(IRichTextControl* parent, bool newId);
    // A negative count means the characters are counted.
    RXStyleRun(IRichTextControl* parent, const QString& text, bool newId, qint64 count);
    // From its element in a paragraph's XML.
    RXStyleRun(IRichTextControl* parent, const XmlElement& element, bool newId);

    std::shared_ptr<RXObject> clone() override;
    void getXML(XmlElement& paragraphElement) override;
    void getRTF(RTFWriter& writer) override;
    void dump(QStringList& lines) const override;
    void reset() override;

    // The font name: "Arial" until one is given (the control's check of an empty name).
    QString font() const;
    void setFont(const QString& name);
    // The size in points: the control's default size until one above 0 is given.
    qint64 fontSize() const;
    void setFontSize(qint64 size);
    qint64 getFontSize() const { return fontSize(); }

    bool isSaved() const { return saveRun; }
    void setSaveState(bool save) { saveRun = save; }
    bool isMonolithic() const override { return false; }

    QString getText(bool search) const override { return text; }
    QString getText(qint64 first, qint64 last) const override;
    QString getCharacter(qint64 index) const override;
    qint64 getLength() const override { return length; }
    bool isEmpty(bool strict) const override;

    void setText(const QString& newText, qint64 count);
    void appendText(const QString& more);
    void insertText(qint64 offset, const QString& inserted) override;
    void deleteLeft(qint64 index) override;
    void deleteMid(qint64 first, qint64 last) override;
    void deleteRight(qint64 count) override;
    void deleteText(qint64 position) override;
    void removeLineEndings();
    // Case changes keep the number of characters: each character maps to one.
    void changeToLowerCase();
    void changeToUpperCase();
    // `prefix` is the text in front of the run, which decides whether its first letter
    // starts a word.
    void changeToTitleCase(const QString& prefix);

    // Clones of the run for the pieces between tabs, with a new tab between each two.
    std::vector<std::shared_ptr<RXObject>> splitOnTabs();
    qint64 seekEndPosition(qint64 start, qint64 width) override;

    // Character format. Codes: 0 plain, 1 bold, 2 italic, 3 underline, 4 strike-through,
    // 5 superscript, 6 subscript; super- and subscript draw at 0.66 of the original size.
    void changeStyle(qint64 code, bool value) override;
    void changeFont(const QString& name);
    // Sizes above 1000 points are stored as 1000; 0 or less gives the control's default.
    void changeSize(qint64 size);
    void changeMisspelledWord(bool value) { misspelled = value; }
    // Applies the document's character style of that id, saving the run's own attributes
    // first; 0 takes the style off and gives the saved attributes back.
    void changeCharacterStyle(qint64 styleId);
    void saveDefaultCharacterStyle();
    void makeFontBigger();
    void makeFontSmaller();
    qint64 getCharacterStyle() const { return characterStyle; }
    bool isHyperlink() const { return !rare().HyperLink.isEmpty(); }

    // This run's format into a style or another run; the reader's attributes into this run.
    void copyStyleData(RXCharacterStyle* target);
    void copyStyleData(RXStyleRun* target);
    void copyStyleData(const RTFStyleAttributes* attributes) override;
    // The attributes the style defines; the text colour turns black when it defines none.
    // A missing style changes nothing.
    void updateWithStyle(const RXCharacterStyle* style) override;
    void updateWithStyle(const RXParagraphStyle* style);

    // Same format and the same text without regard to case.
    bool isSame(RXObject* other) override;
    // Whether the two runs look alike, so that the paragraph may join them.
    bool isSameStyle(RXStyleRun* other);
    bool isSameCharacterStyle(const RXCharacterStyle* style);
    // Twelve attributes of both runs side by side, for diagnostics.
    QString findDifference(RXStyleRun* other);

    // Measuring and painting.
    void checkScale(double scale);
    double lookupWidth(qint64 first, qint64 last, double scale);
    double getOriginalAscent(double scale);
    double getOriginalDescent(double scale);
    void drawMispelledIndicator(QPainter& g, qint64 x, qint64 y, bool printing, double scale);

    // The widths the run measured, by range. It holds at most kWidthCacheLimit entries, so
    // a list searched in order serves; the first entry sits in the run itself, since most
    // runs are measured over one range only and a block of their own would cost them more
    // than the entry.
    class WidthCache {
    public:
        struct Entry {
            quint64 key;
            double width;
        };
        class const_iterator {
        public:
            explicit const_iterator(const Entry* entry) : mEntry(entry) {}
            double value() const { return mEntry->width; }
            bool operator==(const const_iterator&) const = default;

        private:
            const Entry* mEntry;
        };
        const_iterator constFind(quint64 key) const {
            for (quint8 i = 0; i < mSize; ++i) {
                const Entry& entry = at(i);
                if (entry.key == key)
                    return const_iterator(&entry);
            }
            return constEnd();
        }
        const_iterator constEnd() const { return const_iterator(nullptr); }
        qsizetype size() const { return mSize; }
        bool isEmpty() const { return mSize == 0; }
        void insert(quint64 key, double width);
        void clear() {
            mRest.reset();
            mRestCapacity = 0;
            mSize = 0;
        }

    private:
        const Entry& at(quint8 i) const { return i == 0 ? mFirst : mRest[i - 1]; }
        Entry mFirst{0, 0.0};
        // The entries after the first, grown by doubling up to the limit.
        std::unique_ptr<Entry[]> mRest;
        quint8 mSize = 0;
        quint8 mRestCapacity = 0;
    };
    // The flags after it take the room its own fields leave at its end.
    [[no_unique_address]] WidthCache widthCache;
    // The fields the rest of the editor reads, grouped by size (each group in alphabetical
    // order) so that no padding sits between them.
    bool bold = false;
    bool italic = false;
    bool misspelled = false;
    bool saveRun = false;
    // Above 0 superscript, below 0 subscript; narrow, so that it shares the flags' room.
    qint8 scriptLevel = 0;
    qint64 characterStyle = 0;
    double originalFontSize = 0.0;
    QString text;
    double textAscent = -1.0;
    double textCacheScale = 0.0;
    double textHeight = -1.0;
    // Characters (UTF-16 units); narrow, beside the font size: no run nears 2^31.
    qint32 length = 0;

private:
    mutable qint32 mfontSize = 0;

public:
    // A level from a style or the RTF reader, held within the narrow range with its sign.
    static qint8 narrowScriptLevel(qint64 level) { return qint8(std::clamp<qint64>(level, -127, 127)); }

    // The run's own attributes, saved while a character style is applied; null otherwise.
    const std::shared_ptr<RXCharacterStyle>& defaultCharacterStyle() const;
    void setDefaultCharacterStyle(std::shared_ptr<RXCharacterStyle> style);
    // Where the text after the last insertion starts (from 0), -1 when insertions have not
    // followed one another since the text was last set.
    qint64 textCacheOffset() const { return mExtras ? mExtras->textCacheOffset : -1; }

    // The width cache takes no entries beyond this many.
    static constexpr qsizetype kWidthCacheLimit = 21;

protected:
    double Ascent(double scale) override;
    double Height(double scale) override;
    double Width(double scale, double x) override;
    double PartialWidth(qint64 first, qint64 last, double scale, double x) override;
    void ScaleChanged() override;
    void PaintBackground(QPainter& g, qint64 x, qint64 y, qint64 left, qint64 right, double top,
                         double lineHeight, bool printing, double scale) override;
    void PaintForeground(QPainter& g, qint64 x, qint64 y, qint64 left, qint64 right, double beforeSpace,
                         double afterSpace, bool printing, double scale) override;

private:
    // What few runs need, allocated on first use: the text behind the insertions while
    // they follow one another (typing grows the string in place instead of copying the
    // run at every keystroke), and the saved attributes.
    struct RunExtras {
        QString textCache;
        qint64 textCacheOffset = -1;
        std::shared_ptr<RXCharacterStyle> defaultCharacterStyle;
    };
    RunExtras& runExtras();
    void forgetInsertions();
    // Lets the extras go once neither the saved style nor the insertions need them.
    void dropUnusedExtras();
    mutable QString mfont;
    std::unique_ptr<RunExtras> mExtras;

    QString mapCase(const QString& source, char32_t (*map)(char32_t)) const;
    void setTextKeepingLength(const QString& converted);
};
