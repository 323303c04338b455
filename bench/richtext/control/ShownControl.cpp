#include "ShownControl.h"

#include "richtext/control/RXUpdateTimer.h"
#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXPage.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXParagraphProxy.h"

#include <QApplication>
#include <QFocusEvent>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <stdexcept>

namespace {

const char* const kShownWords[] = {
    "lightning", "alarm",   "station", "strike",  "distance", "kilometres", "storm",   "cell",
    "the",       "of",      "and",     "a",       "to",       "within",     "sensor",  "field",
    "mill",      "reading", "clear",   "warning", "zone",     "after",      "minutes", "thunder",
    "is",        "was",     "nearby",  "outside", "radius",   "count",      "e-mail",  "operator",
};

// The text of `count` paragraphs of 40 to 140 words in sentences, the same for every run
// (a fixed seed, the engine's raw output).
QString shownText(qint64 count) {
    std::mt19937 engine(28);
    const auto below = [&](std::uint32_t bound) { return engine() % bound; };
    QStringList paragraphs;
    for (qint64 p = 0; p < count; ++p) {
        QString text;
        const std::uint32_t words = 40 + below(101);
        bool sentenceStart = true;
        for (std::uint32_t w = 0; w < words; ++w) {
            QString word = QString::fromLatin1(kShownWords[below(std::size(kShownWords))]);
            if (sentenceStart)
                word[0] = word[0].toUpper();
            sentenceStart = w + 1 == words || below(12) == 0;
            text += word;
            text += sentenceStart ? QStringLiteral(". ") : QStringLiteral(" ");
        }
        paragraphs << text.trimmed();
    }
    return paragraphs.join(QLatin1Char('\r'));
}

// The paragraphs found to make a number of pages, by that number.
std::map<qint64, qint64>& paragraphsForPages() {
    static std::map<qint64, qint64> found;
    return found;
}

// About a page in page view, Arial 12 on Letter with 1-inch margins: the first guess.
constexpr qint64 kParagraphsPerPageGuess = 7;

} // namespace

ShownControl::ShownControl(qint64 pages) {
    window = std::make_unique<QWidget>();
    window->resize(860, 720);
    richText = new RichText(window.get());
    richText->setGeometry(0, 0, 860, 720);
    richText->setDefaultFont(QStringLiteral("Arial"));
    richText->setDefaultFontSize(12);
    richText->setPageWidth(8.5);
    richText->setPageHeight(11.0);
    richText->setLeftMargin(1.0);
    richText->setRightMargin(1.0);
    richText->setTopMargin(1.0);
    richText->setBottomMargin(1.0);
    horizontalBar = new RXCScrollbar(Qt::Horizontal, window.get());
    horizontalBar->resize(100, 16);
    verticalBar = new RXCScrollbar(Qt::Vertical, window.get());
    verticalBar->resize(16, 100);
    richText->events.GetHorizontalScrollbar = [this] { return horizontalBar; };
    richText->events.GetVerticalScrollbar = [this] { return verticalBar; };
    richText->ensurePolished();
    window->show();
    window->activateWindow();
    richText->setFocus();
    QApplication::processEvents();
    // Without a window manager the platform may keep the focus away; the control's own
    // focus is what starts its timers.
    if (!richText->getFocusState()) {
        QFocusEvent in(QEvent::FocusIn);
        QCoreApplication::sendEvent(richText, &in);
    }
    if (!richText->isInitialized() || !richText->getFocusState() || !richText->isVisible())
        throw std::runtime_error("the control is not shown open with the focus");

    auto known = paragraphsForPages().find(pages);
    if (known != paragraphsForPages().end()) {
        setParagraphs(known->second);
    } else {
        // Scaled by the pages a first guess gives, then stepped one paragraph at a time.
        qint64 count = std::max<qint64>(1, pages * kParagraphsPerPageGuess);
        setParagraphs(count);
        count = std::max<qint64>(1, qint64(std::llround(double(count) * (double(pages) - 0.5) /
                                                       double(std::max<qint64>(1, pageCount())))));
        setParagraphs(count);
        while (pageCount() > pages && count > 1)
            setParagraphs(--count);
        while (pageCount() < pages)
            setParagraphs(++count);
        paragraphsForPages()[pages] = count;
    }
    putCaretOnPage((pages + 1) / 2);
    QApplication::processEvents();
    richText->repaint();
}

ShownControl::~ShownControl() {
    // The control closes while its bars still exist.
    window.reset();
}

void ShownControl::setParagraphs(qint64 count) {
    richText->setText(shownText(count));
}

void ShownControl::putCaretOnPage(qint64 page) {
    const auto onPage = doc().getPage(page - 1);
    if (!onPage || onPage->getParagraphCount() == 0)
        throw std::runtime_error("no such page");
    // The middle part of the page, so that the paragraph's lines around the caret stay on
    // it while the typing grows them.
    const auto part = onPage->getParagraph(onPage->getParagraphCount() / 2);
    RXParagraph* paragraph = part->getParent();
    const qint64 length = paragraph->getText(false).size();
    richText->setInsertionPoint(paragraph->getAbsoluteIndex(), length / 2, true);
    richText->scrollToCaret();
    richText->update(true, true);
    if (caretPage() != page)
        throw std::runtime_error("the caret is not on its page");
}

qint64 ShownControl::caretPage() {
    const auto part = doc().getInsertionPoint().getCurrentProxyParagraph();
    return part ? part->getAbsolutePage() + 1 : 0;
}

void ShownControl::tick() {
    richText->getUpdateTimer()->Action();
}

LatencyFigures latencyFigures(std::vector<double> seconds) {
    LatencyFigures figures;
    if (seconds.empty())
        return figures;
    std::sort(seconds.begin(), seconds.end());
    const auto rank = [&](double fraction) {
        const auto index = std::size_t(std::ceil(fraction * double(seconds.size()))) - 1;
        return seconds[std::min(index, seconds.size() - 1)] * 1000.0;
    };
    figures.median = rank(0.5);
    figures.p99 = rank(0.99);
    figures.worst = seconds.back() * 1000.0;
    double total = 0;
    for (const double s : seconds)
        total += s;
    figures.mean = total / double(seconds.size()) * 1000.0;
    return figures;
}
