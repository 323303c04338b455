#include "richtext/model/GraphicsStuff.h"

#include <QImage>

namespace GraphicsStuff {
std::optional<QImage> GetPictureShadow(const QImage&, quint32, double, float) {
    return std::nullopt;
}
} // namespace GraphicsStuff
