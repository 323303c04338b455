// Pictures of the serial custom-output editor and the custom TCP output window as a user sees
// them, saved for a person to look at, with the OK/Cancel pair held to the bottom right corner.
#include "ConnectionDialogsFixture.h"

#include "app/controls/ccOKCancel.h"
#include "ui/dialogs/winCustomOuputSetup.h"
#include "ui/dialogs/winSerialTransitionSetup.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

namespace {
void save(QWidget& window, const QString& name) {
    const QPixmap picture = window.grab();
    EXPECT_FALSE(picture.isNull());
    QDir().mkpath(QStringLiteral(FULGARA_SCREENSHOT_DIR));
    EXPECT_TRUE(picture.save(QDir(QStringLiteral(FULGARA_SCREENSHOT_DIR)).filePath(name)));
}

using OutputSetupPicturesTest = ConnectionDialogsFixture;

TEST_F(OutputSetupPicturesTest, BothWindowsOpenAtTheirSizeWithTheButtonsInTheCorner) {
    winSerialTransitionSetup* editor = winSerialTransitionSetup::instance();
    QApplication::processEvents();
    EXPECT_EQ(editor->centralWidget()->size(),
              QSize(winSerialTransitionSetup::kWidth, winSerialTransitionSetup::kHeight));
    EXPECT_EQ(editor->ccTakeTimes->pos(), QPoint(167, 240));
    EXPECT_EQ(editor->txtFailure->geometry(), QRect(222, 205, 98, 22));
    save(*editor, QStringLiteral("winSerialTransitionSetup.png"));
    // Resized, only the buttons move.
    editor->resize(editor->width() + 40, editor->height() + 30);
    QApplication::processEvents();
    EXPECT_EQ(editor->ccTakeTimes->pos(), QPoint(207, 270));
    EXPECT_EQ(editor->txtFailure->geometry(), QRect(222, 205, 98, 22));
    editor->ccTakeTimes_CancelClicked();

    winCustomOuputSetup* notice = winCustomOuputSetup::instance();
    QApplication::processEvents();
    EXPECT_EQ(notice->centralWidget()->size(),
              QSize(winCustomOuputSetup::kWidth, winCustomOuputSetup::kHeight));
    EXPECT_EQ(notice->ccTakeTimes->pos(), QPoint(167, 371));
    EXPECT_TRUE(notice->Label1->font().bold());
    save(*notice, QStringLiteral("winCustomOuputSetup.png"));
    notice->ccTakeTimes_CancelClicked();
    QApplication::processEvents();
}
} // namespace
