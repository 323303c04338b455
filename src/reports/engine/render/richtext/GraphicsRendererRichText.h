#pragma once

#include "reports/engine/render/RenderGeometry.h"

class QPainter;

namespace PXR_Pagrin {
class RTFTextItem;
class View;
} // namespace PXR_Pagrin

// The rich-text items of the screen and printer renderer, drawn by the rich-text control
// of the run's hidden window into the renderer's painter.
namespace GraphicsRendererRichText {

// Makes RTFText the renderer's rich-text hook.
void install();

// Draws the item's RTF source into the device rectangle `box` of g (its width and height
// above 0): the control takes the source, a page 20 pixels narrower than the box at the
// view's scale, no margins, and its picture goes to the box's top-left corner. Off the main
// thread (a print on a worker) the main thread's control makes the same picture from its
// event loop while the worker waits; errors of the control pass out unchanged, and a
// worker whose drawing the quitting program will not run raises RuntimeException.
void RTFText(QPainter& g, PXR_Pagrin::RTFTextItem& item, const PXR_Pagrin::View& view,
             const RenderGeometry::Box& box);

} // namespace GraphicsRendererRichText
