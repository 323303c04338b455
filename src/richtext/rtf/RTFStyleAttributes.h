#pragma once

#include "richtext/rtf/RTFFont.h"
#include "richtext/rtf/RTFUtilities.h"

#include <QByteArray>

#include <memory>

// The character formatting in force at one group level of an RTF text. Every object owns
// its font, except that the reader's "\f" word puts the font table's entry itself in place.
class RTFStyleAttributes {
public:
    // A new object: no font name, a skip count of 1, everything else 0, false or empty.
    // With a model, a copy of it (setStyle).
    explicit RTFStyleAttributes(const RTFStyleAttributes* model = nullptr);
    RTFStyleAttributes(const RTFStyleAttributes&) = delete;
    RTFStyleAttributes& operator=(const RTFStyleAttributes&) = delete;

    // Copies all fourteen fields, the font as a clone. A missing model raises
    // NilObjectException.
    void setStyle(const RTFStyleAttributes* model);
    // "\plain": the plain-text defaults; the Unicode skip count stays.
    void reset();

    RTFColor backgroundColor = RTFUtilities::kBlack;
    bool bold = false;
    qint64 characterStyle = 0;
    std::shared_ptr<RTFFont> font;
    qint64 fontSize = 0;
    QByteArray hyperlink;
    bool italic = false;
    qint64 scriptLevel = 0;
    bool strikeThrough = false;
    RTFColor textColor = RTFUtilities::kBlack;
    bool underline = false;
    qint64 unicodeSkipCount = 1;
    bool useBackgroundColor = false;
    bool useForegroundColor = false;
};
