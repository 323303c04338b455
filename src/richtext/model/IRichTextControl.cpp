/*
 * Gives controls shared answers that need no widget: display points turned into page points, font
 * names made usable, misspelling marks drawn and stored tags decoded. The functions keep nothing
 * between calls; the conversion reads scale, scroll position, view mode and document through the
 * control it is handed.
 */
#include "richtext/model/IRichTextControl.h"

IRichTextControl::~IRichTextControl() = default;

#include "platform/paint/SystemColors.h"
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXUtilities.h"

#include <QLatin1String>
#include <QPainter>

#include <cmath>
#include <cstdlib>

void convertDisplayToPage(const IRichTextControl& control, qint64 xDisplayAlignmentOffset, int x, int y, int& page,
                          int& pageX, int& pageY) {
    const double s = control.getScale();
    const double scrolledX = double(std::llabs(control.getXDisplayPosition()));
    const double scrolledY = double(std::llabs(control.getYDisplayPosition()));
    const double align = double(xDisplayAlignmentOffset);
    RXDocument* document = control.getDoc();
    if (control.isPageViewMode() && document) {
        const double Y = scrolledY + double(y);
        // Only the page height scales, not the space between pages: space 10 and height 1000 at
        // scale 0.5 give slots of 510, so a scrolled Y of 620 lies on page 1, the second.
        const double slot = double(document->getPageSpace()) + double(document->getPageHeightLength()) * s;
        page = slot > 0.0 ? int(std::trunc(Y / slot)) : 0;
        const double top = double(document->getPageTop(page, s));
        if (s < 1.0) {
            pageX = int(std::trunc((scrolledX - align + double(x)) / s));
            pageY = int(std::trunc((Y - top) / s));
        } else {
            pageX = int(std::trunc(scrolledX - align + double(x)));
            pageY = int(std::trunc(Y - top));
        }
        return;
    }
    page = 0;
    if (s < 1.0) {
        // Here the scroll position already counts in page units, so only the point is unscaled:
        // scrolled 100, x 30 and align 10 at scale 0.5 give 100 + 20 / 0.5 = 140. Page view
        // divides the scroll position too and would give 240.
        pageX = int(std::trunc(scrolledX + (double(x) - align) / s));
        pageY = int(std::trunc(scrolledY + double(y) / s));
    } else {
        pageX = int(std::trunc(scrolledX - align + double(x)));
        pageY = int(std::trunc(scrolledY + double(y)));
    }
}

QString checkedFontName(const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed.compare(QLatin1String("System"), Qt::CaseInsensitive) == 0 ||
        trimmed.compare(QLatin1String("SmallSystem"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Arial");
    return trimmed;
}

void drawMisspellingMark(QPainter& g, int x1, int y1, int x2, int y2) {
    // The marks are horizontal; a pen 2 high is a filled band, which antialiasing leaves
    // exactly 2 pixels high.
    if (y1 == y2 && x2 >= x1)
        g.fillRect(x1, y1, x2 - x1 + 1, 2, SystemColors::fromSystemValue(kMisspellingColor));
}

QString decodedXmlTag(const QString& stored) {
    return RXUtilities::fromStoredText(stored);
}
