/*
 * Numbers the text alignments; StyleSet accepts these numbers but stores words.
 */
#pragma once

#include <QtGlobal>

namespace PXR_Pagrin {

enum class TextAlignment : qint64 { Default = 0, Left = 1, Center = 2, Right = 3 };

} // namespace PXR_Pagrin
