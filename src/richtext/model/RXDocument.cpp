// The document's construction and page geometry.
#include "richtext/model/RXDocument.h"

#include "core/RuntimeException.h"
#include "richtext/model/IRichTextControl.h"
#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXPage.h"
#include "richtext/model/RXParagraphStyle.h"
#include "richtext/model/RXSpellCheckTimer.h"
#include "richtext/model/RXTabStop.h"
#include "richtext/model/RXUpdateDataTimer.h"

#include <QImage>

#include <cmath>

namespace {
constexpr double kLetterWidth = 8.5;
constexpr double kLetterHeight = 11.0;
constexpr double kDefaultMargin = 1.0;
// Pixels, unlike the inch values above, and the same at every zoom.
constexpr qint64 kDefaultPageSpace = 10;
constexpr quint32 kOpaqueWhite = 0xFFFFFF;
} // namespace

RXDocument::RXDocument(IRichTextControl* control, quint32 borderBase)
    : RXBase(control), selectStart(this), selectEnd(this) {
    selectStart.clear();
    selectEnd.clear();
    // The host's DefaultParagraphStyle event is raised before anything of the page is set.
    defaultParagraphStyle = createDefaultParagraphStyle();
    insertionPoint = std::make_unique<RXInsertionPoint>(control, this, true);
    computeBorderColors(borderBase);
    // The fraction is cut off, not rounded: a control reporting 96.7 gives 96 pixels per inch.
    setResolution(qint64(std::trunc(control->GetResolution())));
    // Stored without refitting the clipping page: it is first made when the control builds
    // its display.
    setPageWidth(kLetterWidth);
    setPageHeight(kLetterHeight);
    margins.left = kDefaultMargin;
    margins.top = kDefaultMargin;
    margins.right = kDefaultMargin;
    margins.bottom = kDefaultMargin;
    setPageSpace(kDefaultPageSpace);
    setPageBackgroundColor(kOpaqueWhite);
    startThreads();
}

// Defined here because the header only forward-declares the types held by unique_ptr, and deleting
// them needs the complete types included above.
RXDocument::~RXDocument() = default;

double RXDocument::getMarginWidth() const {
    // In inches; the constructor's values give 8.5 - 1 - 1 = 6.5.
    return docMargins.pageWidth - margins.right - margins.left;
}

double RXDocument::getMarginHeight() const {
    return docMargins.pageHeight - margins.bottom - margins.top;
}

quint32 RXDocument::getPageBorderColor(qint64 index) const {
    // The signed index is tested before the cast below, which would turn a negative one into a
    // huge position.
    if (index < 0 || index >= qint64(borderColors.size()))
        throw OutOfBoundsException(QStringLiteral("Page border shade %1 out of 0 to 6").arg(index));
    return borderColors[size_t(index)];
}

void RXDocument::computeBorderColors(quint32 base) {
    for (size_t i = 0; i < borderColors.size(); ++i) {
        // The factors run from 0.125 to 0.875, so even the lightest shade stays darker than a
        // non-black base.
        const double factor = double(i + 1) * 0.125;
        auto shade = [&](int shift) {
            // Each channel is scaled and truncated on its own before shifting back, so no fraction
            // spills into the channel below. For 0xFFFFFF, shade 0 has 255 * 0.125 = 31.875, hence
            // 31 per channel (0x1F1F1F), and shade 6 has 223 (0xDFDFDF).
            return quint32(double((base >> shift) & 0xFF) * factor) << shift;
        };
        // Bits above the low 24 of the base are dropped.
        borderColors[i] = shade(16) | shade(8) | shade(0);
    }
}

void RXDocument::restartUpdateData() {
    // Without an update-data timer (released) there is no pass to restart.
    if (updateDataTimer)
        updateDataTimer->restart();
}
