/*
 * The tests drive a shown ccLocation panel through its setters and judge it by label texts, by
 * pixels grabbed from the name box and by a count of Paint signals. The fixture builds a new panel
 * for each test and starts the count at zero once the panel has been drawn. Expected texts come
 * from the system locale and text sizes from the label fonts, so the checks hold on machines with
 * different formats and fonts.
 */
#include "app/controls/BufferedCanvas.h"
#include "app/controls/FlowLabel.h"
#include "ui/main/ccLocation.h"

#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <gtest/gtest.h>

namespace {
class LocationPanel : public ::testing::Test {
protected:
    LocationPanel() {
        QObject::connect(panel.locationBox(), &BufferedCanvas::Paint, [this](QPainter&) { ++paints; });
        // Showing and grabbing get the first paint over with, so after the reset the counter holds
        // only what a test itself causes.
        panel.show();
        panel.grab();
        paints = 0;
    }

    QImage box() const { return panel.locationBox()->grab().toImage(); }

    // Pixels of the box interior that are clearly darker than the grey fill: the name.
    int darkPixels() const {
        // One grab serves the whole scan, so every pixel comes from the same picture.
        const QImage image = box();
        int dark = 0;
        // The one-pixel outline is left out. The fill of 204, 204, 204 has a qGray of 204, well
        // above the limit of 120, while black text gives 0; pale edge pixels of the letters may go
        // uncounted.
        for (int y = 1; y < image.height() - 1; ++y)
            for (int x = 1; x < image.width() - 1; ++x)
                if (qGray(image.pixel(x, y)) < 120)
                    ++dark;
        return dark;
    }

    ccLocation panel;
    int paints = 0;
};

// The day is fixed, so two calls differ only in the time, and local time matches what the labels
// show without conversion.
QDateTime at(int hour, int minute) {
    return QDateTime(QDate(2026, 7, 14), QTime(hour, minute), Qt::LocalTime);
}

TEST_F(LocationPanel, CaptionsAreSetAndDateTimeStartEmpty) {
    const QList<FlowLabel*> captions = panel.captions();
    EXPECT_EQ(captions[0]->text(), QStringLiteral("Name:"));
    EXPECT_EQ(captions[1]->text(), QStringLiteral("System Date:"));
    EXPECT_EQ(captions[2]->text(), QStringLiteral("System Time:"));
    EXPECT_TRUE(panel.dateLabel()->text().isEmpty());
    EXPECT_TRUE(panel.timeLabel()->text().isEmpty());
    EXPECT_EQ(panel.dateLabel()->textFormat(), Qt::PlainText);
    // QString equality treats null and empty as the same, so this accepts either.
    EXPECT_EQ(panel.msLocation(), QString());
    EXPECT_EQ(panel.mcBackColor(), QColor(204, 204, 204));
}

TEST_F(LocationPanel, DateAndTimeShowInTheShortFormatsAndOnlyChangedLabelsAreSet) {
    panel.SetDateTime(at(9, 5));
    const QLocale locale = QLocale::system();
    EXPECT_EQ(panel.dateLabel()->text(), locale.toString(QDate(2026, 7, 14), QLocale::ShortFormat));
    EXPECT_EQ(panel.timeLabel()->text(), locale.toString(QTime(9, 5), QLocale::ShortFormat));

    // A text that differs only in letter case counts as already shown.
    panel.dateLabel()->setText(panel.dateLabel()->text().toLower());
    const QString lowered = panel.dateLabel()->text();
    // No time format yields this text, so its replacement proves the time label was set, while the
    // lowered date proves the date label was left alone in the same call.
    panel.timeLabel()->setText(QStringLiteral("marker"));
    panel.SetDateTime(at(9, 6));
    EXPECT_EQ(panel.dateLabel()->text(), lowered);
    EXPECT_EQ(panel.timeLabel()->text(), locale.toString(QTime(9, 6), QLocale::ShortFormat));
}

TEST_F(LocationPanel, EmptyBoxShowsOnlyItsGreyFillWithTheSameOutline) {
    const QImage image = box();
    ASSERT_FALSE(image.isNull());
    // The corner pixel belongs to the outline and the centre pixel to the fill.
    EXPECT_EQ(QColor(image.pixel(0, 0)), QColor(204, 204, 204));
    EXPECT_EQ(QColor(image.pixel(image.width() / 2, image.height() / 2)), QColor(204, 204, 204));
    EXPECT_EQ(darkPixels(), 0);
    panel.SetLocation(QString());
    EXPECT_EQ(darkPixels(), 0);
}

TEST_F(LocationPanel, NameIsDrawnAndKeptUntilADifferentNameArrives) {
    panel.SetLocation(QStringLiteral("Harbour Field"));
    EXPECT_EQ(panel.msLocation(), QStringLiteral("Harbour Field"));
    EXPECT_GT(darkPixels(), 0);
    // Read after the grab in darkPixels(), so a paint caused by grabbing is already included;
    // nothing is grabbed before the next comparison.
    const int paintsAfterName = paints;
    EXPECT_GT(paintsAfterName, 0);

    // A name that differs only in letter case counts as the same: the first spelling stays and
    // nothing is repainted.
    panel.SetLocation(QStringLiteral("HARBOUR FIELD"));
    EXPECT_EQ(panel.msLocation(), QStringLiteral("Harbour Field"));
    EXPECT_EQ(paints, paintsAfterName);

    // An empty name does count as different, and it clears the box.
    panel.SetLocation(QString());
    EXPECT_EQ(panel.msLocation(), QString());
    EXPECT_EQ(darkPixels(), 0);
}

TEST_F(LocationPanel, BackgroundColourRedrawsOnlyWhenItChanges) {
    // This is the colour the panel starts with, so the call must not paint. The count is checked
    // before any grab could add to it.
    panel.SetBackgroundColor(QColor(204, 204, 204));
    EXPECT_EQ(paints, 0);
    panel.SetBackgroundColor(QColor(255, 255, 0));
    EXPECT_GT(paints, 0);
    const QImage image = box();
    EXPECT_EQ(QColor(image.pixel(image.width() / 2, image.height() / 2)), QColor(255, 255, 0));
    // The outline keeps its own grey.
    EXPECT_EQ(QColor(image.pixel(0, 0)), QColor(204, 204, 204));
}

TEST_F(LocationPanel, AwkwardNamesAreKeptAsGivenAndDrawnOnOneLine) {
    // These cover text far wider than the box, several kinds of line break, markup that must stay
    // literal, and a leading control character.
    const QString names[] = {
        QString(500, QLatin1Char('W')),
        QStringLiteral("North\nSouth\tEast\rWest") + QChar(0x2028) + QStringLiteral("End"),
        QStringLiteral("<b>Bold</b> &amp; <a href='x'>link</a>"),
        QString(QChar(0x1)) + QString(2000, QChar(0x00E9)),
    };
    for (const QString& name : names) {
        panel.SetLocation(name);
        EXPECT_EQ(panel.msLocation(), name);
        EXPECT_GT(darkPixels(), 0) << name.left(20).toStdString();
    }
}

TEST_F(LocationPanel, WideningThePanelWidensTheBoxAndKeepsTheRightSideAtTheEdge) {
    const int boxWidth = panel.locationBox()->width();
    // QRect::right() is left + width - 1, so this is one more than the free pixels: in a 720 wide
    // panel a right() of 696 gives 24 for 23 free. Both measurements share the offset, so they
    // compare correctly.
    const int dateRightGap = panel.width() - panel.dateLabel()->geometry().right();
    panel.resize(panel.width() + 100, panel.height());
    EXPECT_EQ(panel.locationBox()->width(), boxWidth + 100);
    EXPECT_EQ(panel.width() - panel.dateLabel()->geometry().right(), dateRightGap);
    // Captions never end up narrower than their text needs.
    for (FlowLabel* caption : panel.captions())
        EXPECT_GE(caption->width(), caption->GetOptimalWidth());
}

// Where a label's text lands inside it, measured in the fonts the machine has.
QRect textArea(const QLabel* label) {
    // The rectangle grows past the contents when the text is too wide, which is how a cut-off text
    // shows up. Adding pos() gives panel coordinates for a label placed directly in the panel,
    // comparable with geometry().
    return QFontMetrics(label->font())
        .boundingRect(label->contentsRect(), int(label->alignment()), label->text())
        .translated(label->pos());
}

// The widest dates of the short format have two-digit days: in Debian's default sans serif
// they need more than the 97 pixels the design gave the date.
TEST_F(LocationPanel, TheDateTheTimeAndTheirCaptionsFitBesideTheNameBox) {
    panel.resize(720, 65); // as the main window places it
    panel.SetLocation(QStringLiteral("Harbour Field"));
    const QDate days[] = {QDate(2026, 7, 4), QDate(2026, 12, 15), QDate(2026, 5, 28), QDate(2026, 11, 30),
                          QDate(2026, 8, 22)};
    for (const QDate& day : days) {
        // Two-digit hours and minutes make the time text wide as well.
        panel.SetDateTime(QDateTime(day, QTime(23, 58, 58), Qt::LocalTime));
        const std::string shown = panel.dateLabel()->text().toStdString();
        const QList<QLabel*> labels = {panel.captions()[1], panel.captions()[2], panel.dateLabel(),
                                       panel.timeLabel()};
        for (const QLabel* label : labels) {
            EXPECT_TRUE(label->geometry().contains(textArea(label)))
                << shown << ": " << label->text().toStdString() << " is cut off";
            EXPECT_TRUE(panel.rect().contains(label->geometry())) << shown;
        }
        // The captions' texts end before the values begin, and start after the name box.
        for (int row = 0; row < 2; ++row) {
            // Caption 0 belongs to the name, so row 0 pairs caption 1 with the date and row 1
            // pairs caption 2 with the time.
            const QRect caption = textArea(panel.captions()[row + 1]);
            const QRect value = textArea(row == 0 ? panel.dateLabel() : panel.timeLabel());
            // right() is the last pixel inside, so a caption ending at 620 beside a value starting
            // at 621 passes: they touch without overlapping.
            EXPECT_LT(caption.right(), value.left()) << shown;
            EXPECT_GT(caption.left(), panel.locationBox()->geometry().right()) << shown;
        }
    }
}

TEST_F(LocationPanel, RendersSomething) {
    panel.SetLocation(QStringLiteral("Harbour Field"));
    panel.SetDateTime(at(14, 30));
    EXPECT_FALSE(panel.grab().isNull());
}
} // namespace
