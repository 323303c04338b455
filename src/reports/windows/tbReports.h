#pragma once

#include <QString>
#include <QToolBar>

class QAction;

// The preview's toolbar: Print, Save As PDF, a separator, Previous Page and Next Page. A
// pressed item is announced by its name.
class tbReports : public QToolBar {
    Q_OBJECT
public:
    explicit tbReports(QWidget* parent = nullptr);

    // The item of that name ("tbiPrintAll", "tbiPDF", "ToolItem4", "tbiPagePrevious",
    // "tbiPageNext"); null for any other.
    QAction* item(const QString& name) const;

    // The program's pictures of the toolbar, read from its resources on first use and kept
    // for the run; a null icon when the file is missing.
    static const QIcon& picture(const QString& fileName);

signals:
    void Action(const QString& itemName);

private:
    QAction* AddItem(const QString& name, const QString& caption, const QString& pictureFile);
};
