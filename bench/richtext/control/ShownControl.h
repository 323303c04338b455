#pragma once

#include "richtext/control/RXCScrollbar.h"
#include "richtext/control/RichText.h"
#include "richtext/model/RXDocument.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

// A rich-text control as a user has it: on a shown (offscreen) window with both scroll
// bars, in page view on US Letter with 1-inch margins, Arial 12 measured with the
// machine's fonts, holding a generated document of a given number of pages. The caret
// stands in the middle of a paragraph on the middle page, scrolled into view.
class ShownControl {
public:
    // The pages are counted after composition: the paragraphs generated are as many as it
    // takes (found once per page count and kept for later controls).
    explicit ShownControl(qint64 pages);
    ~ShownControl();
    ShownControl(const ShownControl&) = delete;
    ShownControl& operator=(const ShownControl&) = delete;

    RichText& control() { return *richText; }
    RXDocument& doc() { return *richText->getDoc(); }
    qint64 pageCount() { return doc().getNumberOfPages(); }
    // The page (from 1) the caret's line is on.
    qint64 caretPage();

    // Runs what the update timer's next firing would, without its wait.
    void tick();

private:
    void setParagraphs(qint64 count);
    void putCaretOnPage(qint64 page);

    std::unique_ptr<QWidget> window;
    RichText* richText = nullptr;
    RXCScrollbar* horizontalBar = nullptr;
    RXCScrollbar* verticalBar = nullptr;
};

// Milliseconds of a list of durations in seconds: the median and the 99th percentile by
// the nearest rank, the worst and the mean.
struct LatencyFigures {
    double median = 0;
    double p99 = 0;
    double worst = 0;
    double mean = 0;
};
LatencyFigures latencyFigures(std::vector<double> seconds);
