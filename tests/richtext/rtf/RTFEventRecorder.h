/*
 * Sets callbacks on a reader that turn each event into one line, so that tests can compare what
 * happened and in which order. The callbacks go through add, which appends the line and, for text
 * and escaped characters, also extends the collected text. Attributes are read back from the
 * reader while the event is being handled, so they are those in force at that point. The recorder
 * has to be attached before parse is called, and a later parse adds to what is already stored.
 */
#pragma once

#include "richtext/rtf/RTFReader.h"

#include <QByteArray>
#include <QImage>
#include <QList>

// Attaches a listener to every event of a reader and keeps one line per event, with the
// attributes a listener would read at that moment where they matter.
class RTFEventRecorder {
public:
    // The callbacks capture this, so the recorder must stay alive and in place for as long as the
    // reader parses. Setting them replaces callbacks set earlier.
    explicit RTFEventRecorder(RTFReader& reader, bool withAttributes = false) : mReader(reader) {
        reader.AddPicture = [this](const QImage& picture) {
            pictures.append(picture);
            add("AddPicture(" + QByteArray::number(picture.width()) + "x" +
                QByteArray::number(picture.height()) + ")");
        };
        reader.CommandSegment = [this](const QByteArray& command, const QByteArray& parameter) {
            add("CommandSegment(" + command + "|" + parameter + ")");
        };
        reader.EndOfParsing = [this](const RTFDocumentAttributes& page) {
            document = page;
            add("EndOfParsing");
        };
        reader.EscapedCharacter = [this](const QByteArray& character) {
            add("EscapedCharacter(" + character + ")", character);
        };
        reader.GroupEnd = [this] {
            add("GroupEnd");
        };
        reader.GroupStart = [this] {
            add("GroupStart");
        };
        reader.HyphenationPoint = [this] {
            add("HyphenationPoint");
        };
        reader.InfoGroupSegment = [this](const QByteArray& group) {
            add("InfoGroupSegment(" + group + ")");
        };
        reader.NewParagraph = [this] {
            add("NewParagraph");
        };
        reader.NonbreakingHyphen = [this] {
            add("NonbreakingHyphen");
        };
        reader.NonbreakingSpace = [this] {
            add("NonbreakingSpace");
        };
        reader.SkippedGroup = [this](const QByteArray& text) {
            add("SkippedGroup(" + text + ")");
        };
        reader.StartOfParsing = [this] {
            add("StartOfParsing");
        };
        // The attribute suffix goes into the line only; the collected text gets the bare bytes.
        reader.TextSegment = [this, withAttributes](const QByteArray& text) {
            QByteArray line = "TextSegment(" + text + ")";
            if (withAttributes)
                line += attributes();
            add(line, text);
        };
    }

    // The attributes in force, in a compact form: only what differs from plain text.
    QByteArray attributes() const {
        const RTFStyleAttributes& a = mReader.getCurrentStyle();
        QByteArray out;
        if (a.bold)
            out += " b";
        if (a.italic)
            out += " i";
        if (a.underline)
            out += " ul";
        if (a.strikeThrough)
            out += " strike";
        if (a.scriptLevel != 0)
            out += " script" + QByteArray::number(a.scriptLevel);
        if (a.fontSize != 0)
            out += " size" + QByteArray::number(a.fontSize);
        // The font may be null, and one with an empty name counts as plain text.
        if (a.font && !a.font->font.isEmpty())
            out += " font=" + a.font->font;
        // Spaces become commas so that the colour stays one word in the list.
        if (a.useForegroundColor)
            out += " color=" + RTFUtilities::colorToString(a.textColor).replace(' ', ',');
        if (!a.hyperlink.isEmpty())
            out += " link=" + a.hyperlink;
        // Each part adds a leading space, and mid(1) drops the first one: " b i" becomes " [b i]".
        return out.isEmpty() ? out : " [" + out.mid(1) + "]";
    }

    QByteArray joined() const { return events.join('\n'); }
    // The text of every TextSegment and EscapedCharacter, in order.
    QByteArray text() const { return mText; }

    QList<QByteArray> events;
    QList<QImage> pictures;
    RTFDocumentAttributes document;

private:
    void add(const QByteArray& line, const QByteArray& text = {}) {
        events.append(line);
        mText += text;
    }

    RTFReader& mReader;
    QByteArray mText;
};
