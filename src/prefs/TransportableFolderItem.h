#pragma once

#include "prefs/TransportableItem.h"

#include <QString>

class QDomNode;

// A file reference: element "file" holding the Base64 (lines of 76 characters) of the
// file's absolute path. The file need not exist; a path that no longer resolves reads
// back as that path.
class TransportableFolderItem final : public TransportableItem {
public:
    // An empty path is no file; it cannot be written.
    explicit TransportableFolderItem(const QString& path = QString()) : Value(path) {}
    explicit TransportableFolderItem(const QDomNode& node);

    QDomElement AsXMLElement() const override;
    int Type() const override { return kFolderItem; }

    QString Value;
};
