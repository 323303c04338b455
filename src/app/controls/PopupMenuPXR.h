#pragma once

#include <QComboBox>

// The popup menu of the panels and dialogs; its rows are filled and read with the
// popup-menu routines of modGlobals. Open is raised when it opens (its first polish),
// for the host to fill it.
class PopupMenuPXR : public QComboBox {
    Q_OBJECT
public:
    explicit PopupMenuPXR(QWidget* parent = nullptr);
    ~PopupMenuPXR() override;

signals:
    void Open();

protected:
    virtual void Event_Open();
    bool event(QEvent* e) override;

private:
    bool mOpened = false;
};
