#pragma once

class QImage;
class QRect;

namespace PictureDrawing {

// Draws `source` into `area` of `target`, stretched smoothly when the sizes differ.
void drawStretched(QImage& target, const QRect& area, const QImage& source);

} // namespace PictureDrawing
