#pragma once

#include "platform/gui/MaskedPicture.h"

#include <QFont>
#include <QString>

// Picture services shared by every tab: the end pieces, cached once per group of facings
// for the whole run, fitting a picture into a box, and measuring a caption.
namespace CustomTabGlobals {
// The cached end pieces of a facing: slot 0 serves facings 0, 2 and 3, slot 1 facing 1.
// Null for a facing outside 0 to 3.
const MaskedPicture* leftTabImg(qint64 facing);
const MaskedPicture* rightTabImg(qint64 facing);

// A new picture of width x height holding `picture` centred, shrunk when it is larger. mode 0
// fills the free area of a shrunk picture with `colour`; mode 1 makes white transparent.
// Null for a null picture.
MaskedPicture scaleToFit(const MaskedPicture& picture, int width, int height, int mode, QRgb colour);

// Width of `text` in the font and size, plus 1; 0 for the empty text.
int stringWidth(const QString& text, int size, const QString& font);

// The font a name and size stand for: "System" is the application's default family; sizes
// are pixels.
QFont fontFor(const QString& font, int size);

// The text shortened with an ellipsis so that it fits `width` as the text measurer sees it.
QString elided(const QFont& font, const QString& text, int width);

// Empties the end-piece caches, for tests that change the pictures.
void forgetCaches();
} // namespace CustomTabGlobals
