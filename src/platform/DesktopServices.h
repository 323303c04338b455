#pragma once

#include <QUrl>

#include <functional>

// Opens folders, documents and web addresses in the user's default application.
// Tests install an opener that records instead of launching anything.
namespace DesktopServices {
using Opener = std::function<bool(const QUrl&)>;

bool openUrl(const QUrl& url);
bool openLocalPath(const QString& path);

// Replaces the opener; an empty function restores the system's.
void installOpener(Opener opener);
} // namespace DesktopServices
