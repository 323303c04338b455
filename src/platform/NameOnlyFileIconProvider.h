#pragma once

#include <QAbstractFileIconProvider>
#include <QIcon>

// Tells the files a folder listing shows apart by their names alone: every file model the
// program shows, completers included, takes its icons and types from here. Qt's own lookups
// read the first bytes of a file whose name gives no type (the data file's -wal and -shm, the
// instance lock, and the data file itself when its name gives more than one), and on Linux
// closing that descriptor again drops every lock the process holds on the file, which SQLite
// cannot see and goes on as if it still held them.
//
// A model may ask from its own thread: the icons are made beforehand, on the main thread.
class NameOnlyFileIconProvider final : public QAbstractFileIconProvider {
public:
    // Empty icons: the generic ones of the icon theme.
    explicit NameOnlyFileIconProvider(QIcon folder = {}, QIcon file = {});

    using QAbstractFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;

private:
    QIcon mFolder;
    QIcon mFile;
};
