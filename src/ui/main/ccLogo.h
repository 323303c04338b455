#pragma once

#include <QWidget>

class itrMain;

// The logo with the "Keystrokes Legend" button, which opens the key-instruction window.
class ccLogo : public QWidget {
    Q_OBJECT
public:
    explicit ccLogo(QWidget* parent = nullptr);
    ~ccLogo() override;

    itrMain* oMain() const { return moMain; }
    void setOMain(itrMain* main) { moMain = main; }

private:
    itrMain* moMain = nullptr;
};
