#pragma once

#include <QList>
#include <QMainWindow>
#include <QString>

struct WindowGeometry;

// Base class of the program's windows: each gets an entry in the Window menu from the moment
// it opens (is first shown) until it closes, answers Close, Minimize and Zoom for itself, and
// can keep its position and size as a preference named after its class.
class WindowMenuWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit WindowMenuWindow(QWidget* parent = nullptr);
    ~WindowMenuWindow() override;

    // The windows of this kind that exist and have not been closed, shown yet or not, in the
    // order they were made (a window shown again after closing counts as made then). Qt's own
    // list of top-level widgets has no defined order, so start-up walks this one.
    static QList<WindowMenuWindow*> openWindows();

    // The class name, the key of the window's geometry preference.
    QString sName() const { return GetClassName(); }
    // Renaming a window is an illegal operation: it is logged and has no effect.
    void setSName(const QString& value);

    bool isClosed() const { return mClosed; }
    bool MaximizeButton() const;

    // Menu handlers; true when the command was handled.
    virtual bool _FileClose_Action();
    virtual bool _WindowMinimize_Action();
    virtual bool _WindowZoom_Action();

    virtual void LoadWindowPrefs();
    virtual void SaveWindowPrefs();
    virtual void SetWindowFilePXR(const QString& file);

    // The store's view of a window's place.
    static WindowGeometry geometryOf(const QWidget& window);

protected:
    // The subclass's part of the enabling pass, after the base has set Minimize and Zoom.
    virtual void EnableMenuItems() {}
    bool event(QEvent* event) override;

private:
    void Event_EnableMenuItems();
    // The window's opening: its Window-menu entry.
    void Event_Open();
    QString GetClassName() const;

    mutable QString mSname;
    QString xAssociatedFileWin32;
    bool mClosed = false;
    bool mHasEntry = false;
};
