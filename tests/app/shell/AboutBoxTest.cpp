/*
 * Checks the about box as it is opened from the menu command and from App::ShowAbout: its texts,
 * the version caption that changes form on a mouse press, its translations and whether each
 * caption fits its label. There is at most one current box, reached through
 * qovAboutBox::current(), and opening it again reuses it. The fixture builds an App on test
 * services for each test and afterwards resets the box, language and locale, which are shared by
 * the whole process. The last two tests cover the build date and its abbreviated form without a
 * window.
 */
#include "MenuDoubles.h"

#include "app/shell/App.h"
#include "app/shell/MenuBar1.h"
#include "app/shell/qovAboutBox.h"
#include "strings/Localized.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPixmap>

#include <gtest/gtest.h>

#include <optional>

namespace {
// The two forms of the version caption under US English; a new box starts with the short one and
// each press swaps them.
const QString kShort = QStringLiteral("Version v 7.1.7");
const QString kLong = QStringLiteral("Version 7.1.7, Build 162, on Sep 22, 2017");

// Delivers one mouse event straight to the widget and returns after it has been handled. The local
// and global positions must agree, hence the mapping.
void mouse(QWidget* widget, QEvent::Type type) {
    const QPointF at(5, 5);
    // The button that caused the event is the left one in both cases, but the set of buttons held
    // contains it only for a press; after a release nothing is held.
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Closes the current box, if there is one, and runs its deferred deletion at once, so that
// current() gives null afterwards and the next About builds a new box.
void closeAboutBox() {
    if (qovAboutBox* box = qovAboutBox::current())
        box->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class AboutBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The long version caption contains a date in the locale's format, so the locale is fixed
        // before the App is made; otherwise "Sep 22, 2017" would depend on the machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        app.emplace(services);
        app->_ApplicationAddMenuHandlers();
    }
    void TearDown() override {
        // The box goes first, while the App and its services still exist. The language,
        // translations and default locale are process-wide and would otherwise leak into later
        // tests.
        closeAboutBox();
        LocalizedStrings::setCurrentLanguage(QString());
        LocalizedStrings::clearTranslations();
        QLocale::setDefault(QLocale::system());
    }

    qovAboutBox* box() const { return qovAboutBox::current(); }

    // Declared before app, so the services are built earlier and destroyed later than the App that
    // is constructed from them.
    MenuTestServices services;
    std::optional<App> app;
};

TEST_F(AboutBoxTest, AboutCommandShowsNameVersionBuildAndCopyright) {
    // Goes through the menu item, which also proves that the command is connected; the later tests
    // call the action directly.
    ASSERT_TRUE(chooseItem(QStringLiteral("HelpAboutFulgara")));
    ASSERT_NE(box(), nullptr);
    EXPECT_TRUE(box()->isVisible());
    EXPECT_EQ(box()->Name->text(), QStringLiteral("Fulgara Simulator"));
    EXPECT_EQ(box()->appVer->text(), kShort);
    EXPECT_EQ(box()->Information->text(), QStringLiteral("Fulgara Simulator\nBuild: 162"));
    EXPECT_TRUE(box()->Copyright->text().contains(QStringLiteral("2017")));
    EXPECT_TRUE(box()->windowTitle().isEmpty());
    EXPECT_EQ(box()->size(), QSize(283, 230));
    EXPECT_FALSE(box()->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(box()->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    for (QLabel* label : {box()->Name, box()->appVer, box()->Information, box()->Copyright})
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
    EXPECT_TRUE(WindowMenuWindow::openWindows().isEmpty()) << "the about box has no Window-menu entry";
}

// Starting from the short form, the texts after three presses are long, short and long. The
// release in between must not count, or one click would switch the caption twice.
TEST_F(AboutBoxTest, EachPressOnTheVersionSwitchesItsForm) {
    app->_HelpAboutFulgara_Action();
    mouse(box()->appVer, QEvent::MouseButtonPress);
    EXPECT_EQ(box()->appVer->text(), kLong) << "changes on the press";
    mouse(box()->appVer, QEvent::MouseButtonRelease);
    EXPECT_EQ(box()->appVer->text(), kLong) << "not on the release";
    mouse(box()->appVer, QEvent::MouseButtonPress);
    EXPECT_EQ(box()->appVer->text(), kShort);
    mouse(box()->appVer, QEvent::MouseButtonPress);
    EXPECT_EQ(box()->appVer->text(), kLong);
}

TEST_F(AboutBoxTest, ASecondAboutKeepsTheCaptionAndTheBox) {
    app->_HelpAboutFulgara_Action();
    qovAboutBox* first = box();
    mouse(first->appVer, QEvent::MouseButtonPress);
    // Emptied on purpose: the second About must write this text again while it leaves the version
    // caption in its long form.
    first->Information->setText(QString());
    app->_HelpAboutFulgara_Action();
    EXPECT_EQ(box(), first);
    EXPECT_EQ(first->appVer->text(), kLong);
    EXPECT_EQ(first->Information->text(), QStringLiteral("Fulgara Simulator\nBuild: 162"));
}

TEST_F(AboutBoxTest, ClosingEndsTheBoxAndTheNextOneStartsShort) {
    app->_HelpAboutFulgara_Action();
    mouse(box()->appVer, QEvent::MouseButtonPress);
    closeAboutBox();
    EXPECT_EQ(box(), nullptr);
    app->_HelpAboutFulgara_Action();
    EXPECT_EQ(box()->appVer->text(), kShort);
}

TEST_F(AboutBoxTest, ShowAboutLeavesTheProductLineEmpty) {
    app->ShowAbout();
    // The text keeps its two-line shape, so an empty product name leaves the line break in front.
    EXPECT_EQ(box()->Information->text(), QStringLiteral("\nBuild: 162"));
    EXPECT_EQ(box()->Name->text(), QStringLiteral("Fulgara Simulator"));
}

TEST_F(AboutBoxTest, VersionWordsAreLocalizedButBuildIsNot) {
    // Only the words for "Version" and "on" have Spanish entries, so "Build" staying English is
    // expected, and so is the date, which follows the default locale and not the chosen language.
    LocalizedStrings::setTranslation(QStringLiteral("es"), QStringLiteral("qovAboutBox.kVersion"),
                                     QStringLiteral("Versión"));
    LocalizedStrings::setTranslation(QStringLiteral("es"), QStringLiteral("qovAboutBox.kOn"),
                                     QStringLiteral("el"));
    LocalizedStrings::setCurrentLanguage(QStringLiteral("es"));
    app->_HelpAboutFulgara_Action();
    EXPECT_EQ(box()->appVer->text(), QStringLiteral("Versión v 7.1.7"));
    mouse(box()->appVer, QEvent::MouseButtonPress);
    EXPECT_EQ(box()->appVer->text(), QStringLiteral("Versión 7.1.7, Build 162, el Sep 22, 2017"));
    EXPECT_TRUE(box()->Information->text().endsWith(QStringLiteral("Build: 162")));
}

// What a label needs to show its whole text with its own font, as QLabel lays it out.
QSize neededSize(const QLabel& label) {
    const QFontMetrics metrics(label.font());
    const int flags = int(label.alignment()) | (label.wordWrap() ? int(Qt::TextWordWrap) : 0);
    // A wrapping label is limited to the width it has and grows in height. One that does not wrap
    // is measured with practically unlimited width, so its full line length comes back and can be
    // compared with the label.
    const int width = label.wordWrap() ? label.contentsRect().width() : QWIDGETSIZE_MAX;
    return metrics.boundingRect(QRect(0, 0, width, QWIDGETSIZE_MAX), flags, label.text()).size();
}

// Renders the box as the screen shows it, keeps the picture for a look, and checks that every
// caption's text fits in its label, the labels lie inside the window and none overlaps another.
void expectEveryCaptionWhole(qovAboutBox& box, const QString& pictureName) {
    // Lets pending layout and paint events finish, so that the geometry read below is final.
    QApplication::processEvents();
    const QPixmap picture = box.grab();
    const QString path = QDir(QString::fromStdString(::testing::TempDir())).filePath(pictureName);
    EXPECT_TRUE(picture.save(path, "PNG")) << path.toStdString();
    // A pixmap's size is in device pixels, so this also requires a device pixel ratio of 1.
    EXPECT_EQ(picture.size(), QSize(283, 230));

    const QList<QLabel*> labels = {box.Name, box.appVer, box.Information, box.Copyright};
    for (QLabel* label : labels) {
        SCOPED_TRACE(label->objectName().toStdString() + ": " + label->text().toStdString());
        const QSize needed = neededSize(*label);
        EXPECT_LE(needed.width(), label->contentsRect().width());
        EXPECT_LE(needed.height(), label->contentsRect().height());
        EXPECT_TRUE(box.rect().contains(label->geometry()));
        // QFontInfo reports the font that is really in use, whereas QFont would only repeat the
        // family asked for, so a substituted font is noticed here.
        EXPECT_EQ(QFontInfo(label->font()).family(), QStringLiteral("Liberation Sans")) << "the shipped font";
        for (QLabel* other : labels) {
            if (other != label) {
                EXPECT_FALSE(label->geometry().intersects(other->geometry()))
                    << other->objectName().toStdString();
            }
        }
    }
}

// At 96 DPI with the shipped fonts, each caption shows its whole text at the size the layout
// gives it: the bold name, the two forms of the version caption, the build lines and the
// copyright.
TEST_F(AboutBoxTest, EveryCaptionShowsItsWholeTextAtItsOwnSize) {
    app->_HelpAboutFulgara_Action();
    // Fonts are set in points while labels are laid out in pixels: 14 points are about 18.7 pixels
    // at 96 DPI and would be larger at a higher value. The test stops here if that basis does not
    // hold.
    ASSERT_EQ(box()->logicalDpiY(), 96) << "the test measures at 96 DPI";
    expectEveryCaptionWhole(*box(), QStringLiteral("about-box-short.png"));
    mouse(box()->appVer, QEvent::MouseButtonPress);
    ASSERT_EQ(box()->appVer->text(), kLong);
    expectEveryCaptionWhole(*box(), QStringLiteral("about-box-long.png"));

    // Read while the long version caption is showing, so its 10 points also prove that the long
    // English form fits without being made smaller.
    const struct {
        QLabel* label;
        qreal pointSize;
        bool bold;
    } sizes[] = {{box()->Name, 14, true},
                 {box()->appVer, 10, false},
                 {box()->Information, 11, false},
                 {box()->Copyright, 10, false}};
    for (const auto& s : sizes) {
        EXPECT_EQ(s.label->font().pointSizeF(), s.pointSize) << s.label->objectName().toStdString();
        EXPECT_EQ(s.label->font().bold(), s.bold) << s.label->objectName().toStdString();
    }
}

// A caption too long for its label at its size (here a longer translation) is made smaller
// until it fits; the next, shorter text gets the label's own size back.
TEST_F(AboutBoxTest, ACaptionTooLongForItsLabelIsMadeSmallerUntilItFits) {
    LocalizedStrings::setTranslation(QStringLiteral("de"), QStringLiteral("qovAboutBox.kVersion"),
                                     QStringLiteral("Programmversion"));
    LocalizedStrings::setTranslation(QStringLiteral("de"), QStringLiteral("qovAboutBox.kOn"),
                                     QStringLiteral("vom"));
    LocalizedStrings::setCurrentLanguage(QStringLiteral("de"));
    app->_HelpAboutFulgara_Action();
    mouse(box()->appVer, QEvent::MouseButtonPress);
    expectEveryCaptionWhole(*box(), QStringLiteral("about-box-long-translated.png"));
    // The translated long form must have shrunk from its normal 10 points, yet not below 7; the
    // check before this one has shown that it fits at the size chosen.
    EXPECT_LT(box()->appVer->font().pointSizeF(), 10);
    EXPECT_GE(box()->appVer->font().pointSizeF(), 7);
    // This press returns to the short form, which fits again, so the reduced size must not stick
    // to the label.
    mouse(box()->appVer, QEvent::MouseButtonPress);
    EXPECT_EQ(box()->appVer->font().pointSizeF(), 10) << box()->appVer->text().toStdString();
}

TEST(AboutBoxDate, BuildDateIsTheBuildMomentInLocalTime) {
    const QDateTime built = App::BuildDate();
    EXPECT_EQ(built.date(), QDate(2017, 9, 22));
    // The expected time is compared as wall-clock time and the spec must be local, so the result
    // may not depend on the time zone of the machine.
    EXPECT_EQ(built.time(), QTime(16, 38, 5));
    EXPECT_EQ(built.timeSpec(), Qt::LocalTime);
}

TEST(AboutBoxDate, AbbreviatedDateUsesShortMonthNamesWithoutWeekday) {
    const QDate date(2017, 9, 22);
    EXPECT_EQ(qovAboutBox::AbbreviatedDate(date, QLocale(QLocale::English, QLocale::UnitedStates)),
              QStringLiteral("Sep 22, 2017"));
    const QLocale german(QLocale::German, QLocale::Germany);
    const QString text = qovAboutBox::AbbreviatedDate(date, german);
    // German is used because its order and names differ from the US form: the day comes first, and
    // neither the full weekday nor the full month name may appear. The exact abbreviation is left
    // open, since it comes from Qt's locale data.
    EXPECT_FALSE(text.contains(german.dayName(date.dayOfWeek()))) << text.toStdString();
    EXPECT_FALSE(text.contains(german.monthName(9))) << text.toStdString();
    EXPECT_TRUE(text.startsWith(QStringLiteral("22"))) << "the locale's order: " << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("2017"))) << text.toStdString();
}
} // namespace
