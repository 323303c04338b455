#pragma once

#include <QPixmap>

// The window's small icons, pictures shipped in "Resources" beside the program and read on
// first use; a null picture when the file is missing.
namespace NotificationPictures {
const QPixmap& picAdd16();
const QPixmap& picEdit16();
const QPixmap& picDelete16();
const QPixmap& picExport16();
const QPixmap& picImport16();
} // namespace NotificationPictures
