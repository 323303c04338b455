#include "reports/windows/tbReports.h"

#include "platform/DataPaths.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>

#include <gtest/gtest.h>

namespace {

const char* const kPictures[] = {"picPrinter.png", "picPDF.png", "picPrevious.png", "picNext.png"};

// The program reads its pictures from "Resources" beside it; the shipped files are put there
// before any test makes a toolbar, as the program's build puts them beside the program.
class ShippedPictures : public ::testing::Environment {
public:
    void SetUp() override {
        const QDir source(QStringLiteral(FULGARA_RESOURCES_DIR));
        const QDir target(DataPaths::resourcesFolder());
        QDir().mkpath(target.path());
        for (const char* name : kPictures) {
            const QString to = target.filePath(QString::fromLatin1(name));
            QFile::remove(to);
            QFile::copy(source.filePath(QString::fromLatin1(name)), to);
        }
    }
};
[[maybe_unused]] const auto* const kShipped = ::testing::AddGlobalTestEnvironment(new ShippedPictures);

TEST(PreviewToolbar, EachPushItemShowsItsPictureAndAnnouncesItsName) {
    const struct {
        const char* item;
        const char* picture;
    } items[] = {
        {"tbiPrintAll", "picPrinter.png"},
        {"tbiPDF", "picPDF.png"},
        {"tbiPagePrevious", "picPrevious.png"},
        {"tbiPageNext", "picNext.png"},
    };
    tbReports toolbar;
    QStringList announced;
    QObject::connect(&toolbar, &tbReports::Action, [&](const QString& name) { announced << name; });
    for (const auto& i : items) {
        QAction* action = toolbar.item(QString::fromLatin1(i.item));
        ASSERT_NE(action, nullptr) << i.item;
        EXPECT_FALSE(action->icon().isNull()) << i.picture;
        EXPECT_EQ(action->icon().availableSizes().value(0), QSize(32, 32)) << i.picture;
        action->trigger();
    }
    EXPECT_EQ(announced, (QStringList{"tbiPrintAll", "tbiPDF", "tbiPagePrevious", "tbiPageNext"}));
    EXPECT_EQ(toolbar.item(QStringLiteral("tbiNone")), nullptr);
}

// The pictures are drawn on a transparent ground: a toolbar of any colour shows through their
// corners, and each holds a drawing.
TEST(PreviewToolbar, ThePicturesAreDrawingsOnATransparentGround) {
    for (const char* name : kPictures) {
        const QImage picture(QDir(DataPaths::resourcesFolder()).filePath(QString::fromLatin1(name)));
        ASSERT_FALSE(picture.isNull()) << name;
        EXPECT_TRUE(picture.hasAlphaChannel()) << name;
        for (const QPoint corner : {QPoint(0, 0), QPoint(31, 0), QPoint(0, 31), QPoint(31, 31)})
            EXPECT_EQ(qAlpha(picture.pixel(corner)), 0) << name;
        EXPECT_EQ(qAlpha(picture.pixel(16, 16)), 255) << name;
    }
}

} // namespace
