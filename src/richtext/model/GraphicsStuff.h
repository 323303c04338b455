#pragma once

#include <QtGlobal>

#include <optional>

class QImage;

namespace GraphicsStuff {
// A run's drop shadow. Shadows are kept and saved with the text but never drawn: there
// is none to give.
std::optional<QImage> GetPictureShadow(const QImage& source, quint32 color, double blur, float opacity);
} // namespace GraphicsStuff
