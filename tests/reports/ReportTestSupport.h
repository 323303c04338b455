#pragma once

#include "platform/print/PrinterSetup.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"
#include "reports/cReportRecordSet.h"
#include "reports/engine/model/GroupItem.h"
#include "reports/engine/model/LineItem.h"
#include "reports/engine/model/Page.h"
#include "reports/engine/model/RectItem.h"
#include "reports/engine/model/TextItem.h"
#include "support/FakeClock.h"
#include "support/LocalZone.h"

#include <QLocale>
#include <QPageLayout>
#include <QPrinter>

#include <gtest/gtest.h>

#include <optional>

namespace ReportTest {

// The stored form the page-setup command writes: Base64 of the set-up text in 76-character lines.
inline QString StoredSetup(const QString& setup) {
    const QByteArray encoded = setup.toUtf8().toBase64();
    QByteArray wrapped;
    for (qsizetype i = 0; i < encoded.size(); i += 76) {
        if (i > 0)
            wrapped += '\n';
        wrapped += encoded.mid(i, 76);
    }
    return QString::fromLatin1(wrapped);
}

// The stored set-up of a portrait paper with the same margin on all four sides.
inline QString StoredPage(QPageSize::PageSizeId paper, double margin, QPageLayout::Unit unit) {
    QPrinter printer;
    printer.setPageLayout(QPageLayout(QPageSize(paper), QPageLayout::Portrait,
                                      QMarginsF(margin, margin, margin, margin), unit));
    return StoredSetup(PrinterSetup::SetupString(printer));
}

// Letter portrait with quarter-inch margins: 613 × 793 points, margins 19, top 36, bottom 12.
inline QString LetterQuarterInch() {
    return StoredPage(QPageSize::Letter, 0.25, QPageLayout::Inch);
}

inline void StorePrintSettings(const QString& stored) {
    Preferences::setStringValue(QString(PreferenceKeys::kPrintSettings), stored);
}

inline cReportRecords Records(const QStringList& names, const std::vector<QVariantList>& rows) {
    return std::make_shared<const cReportRecordSet>(names, rows);
}

// A text as it stands on its page: its text and its box in page points.
struct PlacedText {
    QString text;
    double left;
    double top;
    double width;
    double height;
    PXR_Pagrin::TextItem* item;
};

inline void CollectTexts(const PXR_Pagrin::ItemList& items, double dx, double dy,
                         std::vector<PlacedText>& out) {
    for (const auto& item : items) {
        if (auto* group = dynamic_cast<PXR_Pagrin::GroupItem*>(item.get())) {
            CollectTexts(group->Items(), dx + group->Left(), dy + group->Top(), out);
        } else if (auto* text = dynamic_cast<PXR_Pagrin::TextItem*>(item.get())) {
            out.push_back(
                {text->Text(), dx + text->Left(), dy + text->Top(), text->Width(), text->Height(), text});
        }
    }
}

inline std::vector<PlacedText> Texts(const PXR_Pagrin::Page& page) {
    std::vector<PlacedText> out;
    CollectTexts(page.Items(), 0, 0, out);
    return out;
}

inline std::optional<PlacedText> Find(const PXR_Pagrin::Page& page, const QString& text) {
    for (const PlacedText& t : Texts(page))
        if (t.text == text)
            return t;
    return std::nullopt;
}

// The row groups of a page, in order.
inline std::vector<std::shared_ptr<PXR_Pagrin::GroupItem>> Rows(const PXR_Pagrin::Page& page,
                                                                const PXR_Pagrin::StyleSetPtr& rowStyle) {
    std::vector<std::shared_ptr<PXR_Pagrin::GroupItem>> rows;
    for (const auto& item : page.Items())
        if (auto group = std::dynamic_pointer_cast<PXR_Pagrin::GroupItem>(item);
            group && group->Style() == rowStyle)
            rows.push_back(group);
    return rows;
}

inline PXR_Pagrin::RectItem* Background(const PXR_Pagrin::GroupItem& row) {
    return dynamic_cast<PXR_Pagrin::RectItem*>(row.Items().at(0).get());
}

// Pins what a report depends on besides its data: the page set-up, the locale, the zone,
// the clock (the print date) and the smaller-font preference.
class ReportFixture : public ::testing::Test {
protected:
    ReportFixture() : zone("Europe/Berlin"), clock(QDateTime(QDate(2024, 7, 3), QTime(9, 15, 0))) {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        StorePrintSettings(LetterQuarterInch());
        Preferences::setBooleanValue(QString(PreferenceKeys::UseSmallerFont), false);
    }
    ~ReportFixture() override { QLocale::setDefault(QLocale::c()); }

    static QString PrintDateText() {
        const QLocale locale;
        return locale.toString(QDate(2024, 7, 3), QLocale::ShortFormat) + QLatin1Char(' ') +
               locale.toString(QTime(9, 15), QLocale::ShortFormat);
    }

    LocalZone zone;
    FakeClock clock;
};

} // namespace ReportTest
