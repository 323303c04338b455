#pragma once

#include <QtGlobal>

// Page size and margins in whole twips; a text without page words keeps a US Letter page
// with one-inch margins. The writer uses the same record for the page it writes.
class RTFDocumentAttributes {
public:
    static constexpr qint64 kInch = 1440;

    qint64 bottomMargin = kInch;
    qint64 leftMargin = kInch;
    qint64 pageHeight = 11 * kInch;
    qint64 pageWidth = 8 * kInch + kInch / 2;
    qint64 rightMargin = kInch;
    qint64 topMargin = kInch;
};
