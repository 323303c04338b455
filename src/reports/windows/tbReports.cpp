/*
 * Sets up the preview's buttons and turns each press into one signal carrying the button's object
 * name, so that an owner needs a single slot. The constructor calls AddItem for each button, and
 * AddItem takes the icon from picture. item finds the actions again by the same object names.
 */
#include "reports/windows/tbReports.h"

#include "platform/DataPaths.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QIcon>

tbReports::tbReports(QWidget* parent) : QToolBar(parent) {
    setObjectName(QStringLiteral("tbReports1"));
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    AddItem(QStringLiteral("tbiPrintAll"), QStringLiteral("Print"), QStringLiteral("picPrinter.png"));
    AddItem(QStringLiteral("tbiPDF"), QStringLiteral("Save As PDF"), QStringLiteral("picPDF.png"));
    addSeparator()->setObjectName(QStringLiteral("ToolItem4"));
    AddItem(QStringLiteral("tbiPagePrevious"), QStringLiteral("Previous Page"),
            QStringLiteral("picPrevious.png"));
    AddItem(QStringLiteral("tbiPageNext"), QStringLiteral("Next Page"), QStringLiteral("picNext.png"));
}

QAction* tbReports::item(const QString& name) const {
    for (QAction* action : actions()) {
        if (action->objectName() == name)
            return action;
    }
    return nullptr;
}

const QIcon& tbReports::picture(const QString& fileName) {
    static QHash<QString, QIcon> loaded;
    auto it = loaded.find(fileName);
    if (it == loaded.end()) {
        const QString path = QDir(DataPaths::resourcesFolder()).filePath(fileName);
        // A missing file is remembered as a null icon, so the disk is asked once for each name.
        it = loaded.insert(fileName, QFile::exists(path) ? QIcon(path) : QIcon());
    }
    return *it;
}

QAction* tbReports::AddItem(const QString& name, const QString& caption, const QString& pictureFile) {
    QAction* action = addAction(picture(pictureFile), caption);
    action->setObjectName(name);
    action->setToolTip(QString());
    // The name is captured by copy because the lambda outlives this call.
    connect(action, &QAction::triggered, this, [this, name] { emit Action(name); });
    return action;
}
