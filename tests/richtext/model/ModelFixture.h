#pragma once

#include "richtext/model/RXDocument.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXUtilities.h"
#include "support/FakeRichTextControl.h"
#include "support/FixedTextMeasurer.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>

// A fake control with its document, fixed text metrics (characters as wide as the font's
// pixel size times `advance`; by default 10-pixel characters for a 10-point run, ascent
// 0.8 and descent 0.2 of the size) and a place for the pictures the drawing tests make.
class ModelFixture : public ::testing::Test {
protected:
    ModelFixture() : measurer({1.0, 0.8, 0.2, 1.0}), installed(measurer) {
        RXUtilities::initialize();
        document = std::make_unique<RXDocument>(&control, 0x808080);
        control.doc = document.get();
    }

    // The document's paragraph at `index` (the document grows to hold it), given `items`
    // and numbered from 1.
    std::shared_ptr<RXParagraph> paragraphWith(qint64 index,
                                               const std::vector<std::shared_ptr<RXObject>>& items) {
        while (document->getParagraphCount() <= index)
            document->addNewParagraph();
        auto paragraph = document->getParagraph(index);
        paragraph->items.clear();
        for (const auto& item : items)
            paragraph->addObjectFast(item);
        paragraph->makeDirty();
        paragraph->updatePositions(false);
        return paragraph;
    }

    // Keeps the picture with the test output, named after the running test.
    static void savePicture(const QImage& picture, const QString& suffix = {}) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        QDir folder(QStringLiteral(FULGARA_MODEL_PICTURE_DIR));
        folder.mkpath(QStringLiteral("."));
        QString name =
            QStringLiteral("%1_%2%3.png")
                .arg(QString::fromLatin1(info->test_suite_name()), QString::fromLatin1(info->name()), suffix);
        name.replace(QLatin1Char('/'), QLatin1Char('_'));
        EXPECT_TRUE(picture.save(folder.filePath(name)));
    }

    FixedTextMeasurer measurer;
    InstalledTextMeasurer installed;
    FakeRichTextControl control;
    std::unique_ptr<RXDocument> document;
};
