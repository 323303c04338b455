#pragma once

// A widget's picture at device pixel ratios above 1, to compare with its picture at 1. Qt
// fixes the ratio when the application starts (QT_SCALE_FACTOR), so each ratio is drawn by
// this test program run again, the current case alone, with the factor set: that run hands
// its grab back through a file instead of checking anything.
//
//   const QImage atOne = widget.grab().toImage();
//   if (PixelRatioGrab::handBack(atOne))
//       return;
//   for (double ratio : PixelRatioGrab::kRatios)
//       PixelRatioGrab::expectSameAndSharp(atOne, PixelRatioGrab::grabAt(ratio), ratio);

#include "support/TimeRoom.h"

#include <QCoreApplication>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace PixelRatioGrab {

inline constexpr std::array<double, 2> kRatios{1.5, 2.0};
inline constexpr char kHandBackTo[] = "FULGARA_PIXEL_RATIO_GRAB";

// In a run started by grabAt: saves `picture` for the run that started it and returns
// true (the case ends there). Elsewhere returns false.
inline bool handBack(const QImage& picture) {
    if (!qEnvironmentVariableIsSet(kHandBackTo))
        return false;
    EXPECT_TRUE(picture.save(qEnvironmentVariable(kHandBackTo), "PNG"));
    return true;
}

// The current case's grab at `ratio`, drawn by a second run of this program; a null
// picture (and a failure) when that run fails.
inline QImage grabAt(double ratio) {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    QTemporaryDir folder;
    const QString out = folder.filePath(QStringLiteral("grab.png"));
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(ratio));
    environment.insert(QString::fromLatin1(kHandBackTo), out);
    environment.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    environment.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=%1.%2")
                   .arg(QString::fromLatin1(info->test_suite_name()), QString::fromLatin1(info->name()))});
    // Only stops a hang: a run takes about a second.
    const bool ended = run.waitForFinished(TimeRoom::ms(120000));
    const QByteArray output = run.readAll();
    EXPECT_TRUE(ended && run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0)
        << "the run at ratio " << ratio << " failed:\n"
        << output.toStdString();
    QImage picture(out);
    EXPECT_FALSE(picture.isNull()) << "the run at ratio " << ratio << " handed back nothing";
    return picture;
}

// Grey levels, so that colours weigh as the eye sees edges.
inline QImage grey(const QImage& picture) {
    return picture.convertToFormat(QImage::Format_Grayscale8);
}

// The mean difference of two pictures of one size in grey levels (0 to 255).
inline double meanDifference(const QImage& a, const QImage& b) {
    const QImage ga = grey(a);
    const QImage gb = grey(b);
    double sum = 0;
    for (int y = 0; y < ga.height(); ++y)
        for (int x = 0; x < ga.width(); ++x)
            sum += std::abs(int(ga.constScanLine(y)[x]) - int(gb.constScanLine(y)[x]));
    return sum / std::max<qsizetype>(1, qsizetype(ga.width()) * ga.height());
}

// `fine`, the grab at `ratio`, shows what `atOne` shows at the same logical size and place:
// brought down to the logical size, it matches within `tolerance` grey levels on average.
inline void expectSame(const QImage& atOne, const QImage& fine, double ratio, double tolerance = 6.0) {
    ASSERT_FALSE(fine.isNull());
    ASSERT_EQ(atOne.devicePixelRatio(), 1.0) << "the reference run must be at ratio 1";
    const QSize expected = (QSizeF(atOne.size()) * ratio).toSize();
    ASSERT_LE(std::abs(fine.width() - expected.width()), 1) << "ratio " << ratio;
    ASSERT_LE(std::abs(fine.height() - expected.height()), 1) << "ratio " << ratio;
    const QImage down = fine.scaled(atOne.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_LE(meanDifference(down, atOne), tolerance) << "ratio " << ratio << ": not what ratio 1 shows";
}

// The same, and sharp: not `atOne` stretched.
inline void expectSameAndSharp(const QImage& atOne, const QImage& fine, double ratio,
                               double tolerance = 6.0) {
    ASSERT_NO_FATAL_FAILURE(expectSame(atOne, fine, ratio, tolerance));
    // A picture of one pixel to a logical pixel drawn larger is what Qt's stretch of it gives,
    // plain or smoothed, within a grey level or two; one drawn at the ratio differs from both
    // at every edge of its text and shapes.
    const double plain =
        meanDifference(fine, atOne.scaled(fine.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
    const double smoothed =
        meanDifference(fine, atOne.scaled(fine.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    EXPECT_GT(std::min(plain, smoothed), 2.5) << "ratio " << ratio << ": the picture at ratio 1 stretched ("
                                              << plain << " from it plainly, " << smoothed << " smoothed)";
}

} // namespace PixelRatioGrab
