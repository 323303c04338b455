#pragma once

namespace PXR_Pagrin {

// An immutable rectangle in points; negative sizes are kept as given.
class Rect {
public:
    Rect(double left, double top, double width, double height)
        : m_dLeft(left), m_dTop(top), m_dWidth(width), m_dHeight(height) {}

    double Height() const { return m_dHeight; }
    double Left() const { return m_dLeft; }
    double Top() const { return m_dTop; }
    double Width() const { return m_dWidth; }

    friend bool operator==(const Rect&, const Rect&) = default;

private:
    double m_dLeft;
    double m_dTop;
    double m_dWidth;
    double m_dHeight;
};

} // namespace PXR_Pagrin
