// Composition of a paragraph into lines, its height, its page parts and its split.
#include "richtext/model/RXParagraph.h"

#include "core/PXR_Debug.h"
#include "core/RuntimeException.h"
#include "richtext/model/IRichTextControl.h"
#include "richtext/model/RXLine.h"
#include "richtext/model/RXObject.h"
#include "richtext/model/RXParagraphProxy.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/RXStyleRun.h"

#include <QStringList>

#include <algorithm>

namespace {

constexpr double kLinesPointsPerInch = 72.0;
// A width of 0 or less would show nothing: each line then takes one character or object.
constexpr double kLeastBreakingWidth = 1.0;

double breakingWidth(double width) {
    return width > 0.0 ? width : kLeastBreakingWidth;
}

// Blanks, tabs and objects only: nothing that a line's end is moved back to.
bool holdsOnlyBreaks(const QString& text, const RXLine& line) {
    const qint64 from = std::max<qint64>(line.getParagraphOffset() - 1, 0);
    const qint64 to = std::min<qint64>(from + line.getLength(), text.size());
    for (qint64 i = from; i < to; ++i) {
        if (text[i].unicode() > 32)
            return false;
    }
    return true;
}

} // namespace

std::shared_ptr<RXLine> RXParagraph::getLine(qint64 index) const {
    if (index < 0 || index >= getLineCount())
        return nullptr;
    return lines[size_t(index)];
}

qint64 RXParagraph::getLineLength(qint64 first, qint64 last) const {
    qint64 total = 0;
    for (qint64 i = std::max<qint64>(first, 0); i <= last && i < getLineCount(); ++i)
        total += lines[size_t(i)]->getLength();
    return total;
}

qint64 RXParagraph::getPosition(qint64 itemIndex, qint64 itemOffset) const {
    const auto item = getItem(itemIndex);
    if (!item)
        throw OutOfBoundsException(QStringLiteral("Item %1 is not in the paragraph").arg(itemIndex));
    return item->getStartPosition() + itemOffset - 1;
}

std::shared_ptr<RXParagraphProxy> RXParagraph::getProxyById(qint64 proxyId) const {
    for (const auto& proxy : proxies) {
        if (proxy->getProxyId() == proxyId)
            return proxy;
    }
    return nullptr;
}

bool RXParagraph::hasLineId(qint64 lineId) const {
    return std::any_of(proxies.begin(), proxies.end(), [&](const auto& proxy) {
        const auto first = getLine(proxy->getLineStart());
        return first && first->getId() == lineId;
    });
}

bool RXParagraph::hasPageProxy(qint64 page) const {
    return std::any_of(proxies.begin(), proxies.end(),
                       [page](const auto& proxy) { return proxy->getPage() == page; });
}

bool RXParagraph::getProxyLines(qint64 height, qint64& firstLine, qint64& lastLine, bool startOver) {
    if (startOver)
        clearProxies(-1);
    const qint64 last = getLineCount() - 1;
    firstLine = proxies.empty() ? 0 : proxies.back()->getLineEnd() + 1;
    if (firstLine > last)
        return false;
    lastLine = last;
    double total = 0.0;
    for (qint64 i = firstLine; i <= last; ++i) {
        total += lines[size_t(i)]->getLineHeight(true, 1.0);
        if (total >= double(height)) {
            if (i == firstLine)
                return false;
            lastLine = i - 1;
            return true;
        }
    }
    return true;
}

std::shared_ptr<RXParagraphProxy> RXParagraph::getProxy(qint64 firstLine, qint64 height, bool withBeforeSpace,
                                                        double composePosition) {
    if (proxies.empty())
        return nullptr;
    const double scale = control().getDisplayScale();
    if (height <= 0)
        return nullptr;
    const auto first = getLine(firstLine);
    if (!first)
        return nullptr;
    double before = first->getHeight(1.0) * scale;
    if (firstLine == 0 && withBeforeSpace)
        before += getBeforeParagraphSpaceLength();
    qint64 y = qint64(before);
    if (height < y)
        return nullptr;
    qint64 lastLine = getLineCount() - 1;
    for (qint64 i = firstLine + 1; i < getLineCount(); ++i) {
        y = qint64(double(y) + lines[size_t(i)]->getHeight(1.0) * scale);
        if (y >= height) {
            lastLine = i - 1;
            break;
        }
    }
    return std::make_shared<RXParagraphProxy>(parentControl, this, -1, firstLine, lastLine, composePosition);
}

std::shared_ptr<RXLine> RXParagraph::placeholderLine() {
    auto line = std::make_shared<RXLine>(parentControl, this, 0, getLineSpacing());
    // The paragraph holds nothing but empty runs, which no line trims or edits: sharing the
    // first keeps a copy per empty paragraph out of memory.
    if (!items.empty())
        line->addObject(items.front());
    line->computeDecent();
    return line;
}

void RXParagraph::composeLines() {
    if (!dirty)
        return;
    optimizeParagraph();
    dirty = false;
    if (spellingDirty) {
        // The check's marks make the paragraph dirty again, so it is composed once more
        // from its start: they are no change at the start of this composition.
        const InsertionScope checking(*this);
        spellCheckParagraph(false);
    }
    clearProxies(-1);

    qint64 restart = 0;
    qint64 position = 1;
    if (characterInsertionPoint != -1) {
        qint64 lineIndex = 0;
        qint64 offsetInLine = 0;
        // An edit at a line's start counts as on the line before: the line above that one
        // may have ended where it did for the character the edit now follows.
        findLine(0, characterInsertionPoint, false, lineIndex, offsetInLine);
        restart = std::max<qint64>(lineIndex - 1, 0);
        // A line's break looks ahead as far as its width reaches, and a line that holds only
        // blanks (right alignment puts those before a word too long for a line on a line of
        // their own) leaves the line before it looking past it, at the edit.
        if (restart > 0) {
            const QString text = getText(true);
            while (restart > 0 && holdsOnlyBreaks(text, *lines[size_t(restart)]))
                --restart;
        }
        // A first line wider than the others looks further ahead than the line after it.
        if (restart == 1 && getFirstLineWidth(1.0) > getWrapWidth())
            restart = 0;
        position = getLineLength(0, restart - 1) + 1;
    }
    clearLines(restart - 1);
    updatePositions(false);
    measureItemsForBreaking();

    if (control().isSingleViewMode()) {
        lines.clear();
        position = 1;
        auto line = parseLine(position, 0.0, true);
        lines.push_back(line ? line : placeholderLine());
    } else {
        const double firstWidth = restart == 0 ? breakingWidth(getFirstLineWidth(1.0)) : breakingWidth(getWrapWidth());
        auto line = parseLine(position, firstWidth, restart == 0);
        if (!line) {
            if (lines.empty())
                lines.push_back(placeholderLine());
        } else {
            const double wrapWidth = breakingWidth(getWrapWidth());
            while (line) {
                lines.push_back(line);
                line = parseLine(position, wrapWidth, false);
            }
        }
    }

    const double before = getBeforeParagraphSpace();
    const double after = getAfterParagraphSpace();
    if (lines.size() == 1) {
        lines.front()->setLineType(RXLine::kOnlyLine, before, after);
    } else {
        lines.front()->setLineType(RXLine::kFirstLine, before, 0.0);
        lines.back()->setLineType(RXLine::kLastLine, 0.0, after);
    }
    trimLines();
    // A placeholder line numbers the run it shares from its offset 0; the paragraph counts
    // from 1.
    if (lines.size() == 1 && lines.front()->getParagraphOffset() == 0 && lines.front()->getLength() == 0)
        updatePositions(true);
    computeHeight();
    characterInsertionPoint = -1;

    qint64 expected = lines.front()->getParagraphOffset() == 0 ? 0 : 1;
    for (const auto& line : lines) {
        if (line->getParagraphOffset() != 0)
            PXR_Debug::Assert(line->getParagraphOffset() == expected, QStringLiteral("lines of paragraph %1 leave a gap").arg(id));
        expected = line->getParagraphOffset() + line->getLength();
    }
    PXR_Debug::Assert(getLineLength(0, getLineCount() - 1) == getLength(),
                      QStringLiteral("lines of paragraph %1 do not cover it").arg(id));
}

void RXParagraph::computeHeight() {
    double sum = getBeforeParagraphSpaceLength() + getAfterParagraphSpaceLength();
    for (const auto& line : lines)
        sum += line->getHeight(1.0);
    height = sum;
}

double RXParagraph::getHeight(bool includeBeforeSpace) {
    return includeBeforeSpace ? height : height - getBeforeParagraphSpaceLength();
}

double RXParagraph::getHeight(bool includeBeforeSpace, qint64 firstLine, qint64 lastLine, double scale) {
    if (lastLine < firstLine)
        return 0.0;
    double sum = includeBeforeSpace ? pa.beforeSpace * kLinesPointsPerInch : 0.0;
    for (qint64 i = std::max<qint64>(firstLine, 0); i <= lastLine && i < getLineCount(); ++i)
        sum += lines[size_t(i)]->getHeight(1.0);
    if (lastLine == getLineCount() - 1)
        sum += pa.afterSpace * kLinesPointsPerInch;
    return sum * scale;
}

void RXParagraph::addFullProxy(qint64 page, double composePosition) {
    clearProxies(-1);
    proxies.push_back(
        std::make_shared<RXParagraphProxy>(parentControl, this, page, 0, getLineCount() - 1, composePosition));
}

void RXParagraph::addPartialProxy(qint64 page, qint64 firstLine, qint64 lastLine, double composePosition) {
    proxies.push_back(std::make_shared<RXParagraphProxy>(parentControl, this, page, firstLine, lastLine, composePosition));
}

RXParagraph::ItemList RXParagraph::getLeftOvers(qint64 position) {
    updatePositions(false);
    qint64 index = -1;
    qint64 offset = -1;
    findRunItem(std::max<qint64>(position, 1), index, offset);
    ItemList result;
    if (index < 0 || index >= getItemCount()) {
        auto* lastRun = items.empty() ? nullptr : dynamic_cast<RXStyleRun*>(items.back().get());
        if (lastRun) {
            auto empty = std::static_pointer_cast<RXStyleRun>(lastRun->clone());
            empty->setText(QString(), 0);
            result.push_back(empty);
        } else {
            result.push_back(std::make_shared<RXStyleRun>(parentControl, true));
        }
        return result;
    }

    qint64 lastKept = index - 1;
    const auto cut = items[size_t(index)];
    if (auto* run = dynamic_cast<RXStyleRun*>(cut.get())) {
        if (offset <= 1 && index > 0) {
            if (auto* previous = dynamic_cast<RXStyleRun*>(items[size_t(index - 1)].get())) {
                // The new paragraph starts in the style of the text before the cut.
                auto styled = std::static_pointer_cast<RXStyleRun>(previous->clone());
                styled->setText(QString(), 0);
                result.push_back(styled);
            }
        }
        auto tail = std::static_pointer_cast<RXStyleRun>(run->clone());
        run->deleteRight(offset - 1);
        tail->deleteLeft(offset);
        result.push_back(tail);
        lastKept = index;
    } else {
        result.push_back(cut);
    }
    for (qint64 i = index + 1; i < getItemCount(); ++i)
        result.push_back(items[size_t(i)]);
    clearItems(lastKept);
    makeDirty();
    return result;
}

QString RXParagraph::dumpLines() const {
    const QString longRule(39, QLatin1Char('-'));
    const QString shortRule(16, QLatin1Char('-'));
    QStringList out;
    out << longRule << QStringLiteral("Paragraph index: %1").arg(absoluteIndex) << longRule << QString();
    for (qint64 i = 0; i < getLineCount(); ++i) {
        out << shortRule << QStringLiteral("Line index: %1").arg(i) << shortRule << QString();
        lines[size_t(i)]->dumpRuns(out);
    }
    out << QString();
    return out.join(QLatin1Char('\n'));
}
