#pragma once

#include "platform/gui/MaskedPicture.h"

#include <QString>

#include <memory>

// The tab strip's pictures, each read from "<name>.png" in the program's resources on first
// use and kept for the run. A picture that cannot be read is an empty picture (drawing it
// draws nothing), is tried again on the next request and is logged once.
namespace TabStripPictures {
using Picture = std::shared_ptr<const MaskedPicture>;

// Never null: an empty picture while the file cannot be read.
Picture picture(const QString& name);

// The folder the pictures are read from; the program's resources folder while empty.
// Changing it forgets the pictures read so far.
void setFolder(const QString& folder);
QString folder();
} // namespace TabStripPictures
