#pragma once

#include <QtGlobal>

namespace PXR_Pagrin {

// The output transform of one rendering: output units per point and where the page's point
// (0, 0) lands. The creator sets the fields; all start at zero.
class View {
public:
    double Scale = 0;
    qint64 ViewLeft = 0;
    qint64 ViewTop = 0;
    qint64 ViewWidth = 0;
    qint64 ViewHeight = 0;

    double ViewHFromHeight(double height) const { return height * Scale; }
    double ViewWFromWidth(double width) const { return width * Scale; }
    double ViewXFromX(double x) const { return double(ViewLeft) + x * Scale; }
    double ViewYFromY(double y) const { return double(ViewTop) + y * Scale; }
    double XFromViewX(double viewX) const { return (viewX - double(ViewLeft)) / Scale; }
    double YFromViewY(double viewY) const { return (viewY - double(ViewTop)) / Scale; }
};

} // namespace PXR_Pagrin
