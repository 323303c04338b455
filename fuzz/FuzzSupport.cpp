/*
 * Gives the fuzz targets and the replay tests their shared support: the handler a broken rule is
 * reported to, the installed text measurer, checks on paragraphs and merged text, and a scratch
 * folder. The checks either return a verdict for the caller to report or report through FuzzFail
 * themselves. Composing and drawing come after a FuzzMeasuring is made, and the callers declare it
 * ahead of their documents so that it is destroyed last.
 */
#include "FuzzTargets.h"

#include "FuzzRichTextControl.h"
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXTabStop.h"
#include "richtext/model/RXUtilities.h"

#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {
void abortOnFailure(const char* rule, const char* detail) {
    std::fprintf(stderr, "fuzz rule broken: %s %s\n", rule, detail);
    std::abort();
}

FuzzFailHandler gHandler = abortOnFailure;
} // namespace

void setFuzzFailHandler(FuzzFailHandler handler) {
    // Null restores the default, so the handler is never null and FuzzFail can call it unchecked.
    gHandler = handler ? handler : abortOnFailure;
}

// Comes back when the handler does, as the replay tests' handlers do, so a caller that cannot go
// on must return itself.
void FuzzFail(const char* rule, const char* detail) {
    gHandler(rule, detail);
}

FuzzMeasuring::FuzzMeasuring() {
    RXUtilities::initialize();
    TextMeasurer::install(&measurer);
}

FuzzMeasuring::~FuzzMeasuring() {
    TextMeasurer::install(nullptr);
}

bool FuzzParagraphLengthsHeld(RXParagraph& paragraph) {
    const auto within = [](double value, double low) {
        // A NaN fails both comparisons and so counts as out of range.
        return value >= low && value <= 100.0;
    };
    for (const auto& stop : paragraph.getTabStops()) {
        if (!within(stop->getTabStop(), -100.0))
            return false;
    }
    return within(paragraph.getLeftMargin(), 0.0) && within(paragraph.getRightMargin(), 0.0) &&
           within(paragraph.getFirstIndent(), -100.0) && within(paragraph.getBeforeParagraphSpace(), 0.0) &&
           within(paragraph.getAfterParagraphSpace(), 0.0) && paragraph.getLineSpacing() > 0.0 &&
           paragraph.getLineSpacing() <= 100.0;
}

void FuzzComposeAndDraw(RXDocument& document) {
    document.compose();
    IRichTextControl& control = *document.parentControl;
    document.draw(0, 0, control.getDisplayHeight());
}

void FuzzComposeAndCheckMerged(RXDocument& document, const QString& before, const QString& after) {
    const qint64 paragraphsBefore = document.getParagraphCount();
    // Read before composing, which may put another paragraph first.
    const bool startsPage = paragraphsBefore > 0 && document.getParagraph(0)->getPageBreak();
    FuzzComposeAndDraw(document);
    QString whole = document.getText();
    if (startsPage) {
        const auto first = document.getParagraph(0);
        const auto second = document.getParagraph(1);
        // A lone "paste here" with a page break must become two paragraphs, the empty one without
        // the break.
        const bool oneEmptyInFront = document.getParagraphCount() == paragraphsBefore + 1 && first &&
                                     first->getLength() == 0 && !first->getPageBreak() && second &&
                                     second->getPageBreak();
        // Returning here keeps one bad merge to one report, which the merge tests count.
        if (!oneEmptyInFront)
            return FuzzFail("composing puts one empty paragraph in front of a first paragraph that starts a page",
                            qPrintable(whole));
        // The empty paragraph's end.
        whole.remove(0, 1);
    }
    if (!whole.startsWith(before) || !whole.endsWith(after))
        FuzzFail("inserted content stands between the halves of the text at the caret", qPrintable(whole));
}

const QString& FuzzScratchFolder() {
    // Made on the first call and removed with its contents when the process exits normally.
    static const QTemporaryDir folder = [] {
        const QString shm = QStringLiteral("/dev/shm");
        if (QFileInfo(shm).isDir() && QFileInfo(shm).isWritable())
            return QTemporaryDir(shm + QStringLiteral("/fulgara-fuzz-XXXXXX"));
        return QTemporaryDir();
    }();
    static const QString path = folder.path();
    return path;
}
