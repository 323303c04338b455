// Pictures of the three windows as a user sees them, saved for a person to look at.
#include "ConnectionDialogsFixture.h"

#include "ui/dialogs/winSelectCOMPort.h"
#include "ui/dialogs/winSelectTCPIPAddress.h"
#include "ui/dialogs/winSimulator.h"

#include "app/controls/PopupMenuPXR.h"
#include "app/controls/ccOKCancel.h"

#include <QLabel>

#include <QApplication>
#include <QDir>
#include <QPixmap>

namespace {
class ConnectionWindowPicturesTest : public ConnectionDialogsFixture {
protected:
    static void show(QWidget& window) {
        window.show();
        // Pending show and layout events run here, so the sizes and positions read afterwards are
        // settled.
        QApplication::processEvents();
    }
    static void save(QWidget& window, const QString& name) {
        // The widget renders itself into the pixmap, so this also works on a platform without a
        // screen.
        const QPixmap picture = window.grab();
        EXPECT_FALSE(picture.isNull());
        // QPixmap::save creates no directories, and mkpath also succeeds when the path already
        // exists.
        QDir().mkpath(QStringLiteral(FULGARA_SCREENSHOT_DIR));
        EXPECT_TRUE(picture.save(QDir(QStringLiteral(FULGARA_SCREENSHOT_DIR)).filePath(name)));
        window.close();
    }
};

TEST_F(ConnectionWindowPicturesTest, EachWindowOpensAtItsSizeWithTheButtonsInTheCorner) {
    winSelectCOMPort chooser;
    chooser.Fill();
    chooser.pmSerialPort->setCurrentIndex(chooser.tcpRow());
    show(chooser);
    EXPECT_EQ(chooser.centralWidget()->size(), QSize(winSelectCOMPort::kWidth, winSelectCOMPort::kHeight));
    EXPECT_EQ(chooser.ccOKCancel1->pos(), QPoint(173, 140));
    EXPECT_EQ(chooser.Label1->text(), QStringLiteral("Port"));
    save(chooser, QStringLiteral("winSelectCOMPort.png"));

    winSelectTCPIPAddress tunnel;
    show(tunnel);
    EXPECT_EQ(tunnel.centralWidget()->size(),
              QSize(winSelectTCPIPAddress::kWidth, winSelectTCPIPAddress::kHeight));
    EXPECT_EQ(tunnel.ccOKCancel1->pos(), QPoint(198, 140));
    EXPECT_EQ(tunnel.Label1->text(), QStringLiteral("Port"));
    // Resized, the buttons keep their distance from the bottom right corner.
    tunnel.resize(tunnel.width() + 50, tunnel.height() + 20);
    QApplication::processEvents();
    // The corner moves by the growth of the window: 198 + 50 = 248 across and 140 + 20 = 160 down.
    EXPECT_EQ(tunnel.ccOKCancel1->pos(), QPoint(248, 160));
    save(tunnel, QStringLiteral("winSelectTCPIPAddress.png"));

    // Unlike the two windows above, this one comes from instance() and is not a local of the test,
    // so the close() in save is what puts it away.
    winSimulator* legend = winSimulator::instance();
    QApplication::processEvents();
    EXPECT_EQ(legend->size(), QSize(winSimulator::kWidth, winSimulator::kHeight));
    save(*legend, QStringLiteral("winSimulator.png"));
}
} // namespace
