#pragma once

#include <QImage>
#include <QWidget>

class BufferedCanvas;
class QColor;
class QPushButton;
class itrMain;

// The logo with the "Keystrokes Legend" button, which opens the key-instruction window.
class ccLogo : public QWidget {
    Q_OBJECT
public:
    explicit ccLogo(QWidget* parent = nullptr);
    ~ccLogo() override;

    itrMain* oMain() const { return moMain; }
    void setOMain(itrMain* main) { moMain = main; }

    // Asks the host for the key-instruction window; nothing without a host.
    void BevelButton1_Action();
    // Shared by the dashboard panels; the logo has no background of its own to change.
    void SetBackgroundColor(const QColor& colour);

    // The picture of the file with its pure white pixels made transparent, so the logo
    // sits on any background; a null picture when the file is missing or unreadable.
    static QImage LoadLogo(const QString& path);
    // "logo.png" of the program's resources, loaded on first use and kept for the run.
    static const QImage& logo();

    QPushButton* legendButton() const { return BevelButton1; }
    BufferedCanvas* logoCanvas() const { return cvsLogo; }

signals:
    // Raised once, when the panel is first shown, for the host to assign itself.
    void Open();

protected:
    void showEvent(QShowEvent* event) override;

private:
    itrMain* moMain = nullptr;
    bool mOpened = false;
    QPushButton* BevelButton1 = nullptr;
    BufferedCanvas* cvsLogo = nullptr;
};
