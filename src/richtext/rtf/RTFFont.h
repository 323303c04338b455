#pragma once

#include <QByteArray>

#include <memory>

// One entry of an RTF font table. The reader's character attributes share the table's
// entry (the "\f" word stores it, not a copy), so a font is held by shared pointer.
class RTFFont {
public:
    virtual ~RTFFont() = default;

    virtual std::shared_ptr<RTFFont> clone() const;
    // Character set 0 (ANSI) counts as given; only -1 means none.
    virtual bool hasCharSet() const { return characterSet >= 0; }
    virtual void reset();

    qint64 characterSet = -1;
    // The name as bytes: as written, with hexadecimal escapes decoded to UTF-8.
    QByteArray font;
};
