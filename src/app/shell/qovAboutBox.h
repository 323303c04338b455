#pragma once

#include <QWidget>
#include <QtGlobal>

class QLabel;

// The about box: product name, version caption, build line and copyright. A press on the
// version caption switches it between its short and long forms. At most one exists; closing
// it ends it.
class qovAboutBox : public QWidget {
    Q_OBJECT
public:
    // The open about box, or a new hidden one.
    static qovAboutBox* instance();
    // The open about box, or nullptr.
    static qovAboutBox* current();

    static QString kVersion(const QString& language = {});
    static QString kOn(const QString& language = {});

    // The date in the abbreviated form of the locale: short month name, day and year in the
    // locale's order.
    static QString AbbreviatedDate(const QDate& date, const QLocale& locale);

    // Controls, in tab order.
    QLabel* Name = nullptr;
    QLabel* appVer = nullptr;
    QLabel* Copyright = nullptr;
    QWidget* appIcon = nullptr;
    QLabel* Information = nullptr;

    qint64 appTextID() const { return mAppTextID; }

    // Gives each caption its size, smaller only where its text would not fit in its label
    // otherwise. Run when the box shows and whenever its texts change.
    void FitTexts();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    qovAboutBox();
    void setAppText();

    qint64 mAppTextID = 0;
};
