// Copies of a paragraph, whole or cut to a range, the comparison of two paragraphs, and
// the diagnostics.
#include "richtext/model/RXParagraph.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXParagraphProxy.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/RXStyleRun.h"
#include "richtext/model/RXTab.h"

#include <typeinfo>

namespace {

// A copy of an item for another paragraph. Runs, pictures and markers copy themselves; a
// tab or a plain object answers its own clone with itself (a line shares them with its
// paragraph), so a paragraph's copy gets new ones with the same attributes: formatting
// one paragraph never reaches into the other.
std::shared_ptr<RXObject> copyForParagraph(RXObject& item) {
    if (typeid(item) == typeid(RXTab)) {
        auto tab = std::make_shared<RXTab>(item.parentControl, false);
        item.copy(static_cast<RXObject*>(tab.get()));
        tab->setTabPosition(static_cast<RXTab&>(item).getTabPosition());
        return tab;
    }
    if (typeid(item) == typeid(RXObject)) {
        auto object = std::make_shared<RXObject>(item.parentControl, false);
        item.copy(static_cast<RXObject*>(object.get()));
        return object;
    }
    return item.clone();
}

} // namespace

std::shared_ptr<RXParagraph> RXParagraph::copyOfItems(bool sharePictures) {
    auto copy = std::make_shared<RXParagraph>(parentControl, -1, this);
    copy->clearItems(-1);
    RXBase::copy(copy.get());
    for (const auto& item : items) {
        if (sharePictures && dynamic_cast<RXPicture*>(item.get())) {
            copy->items.push_back(item);
            continue;
        }
        const auto itemCopy = copyForParagraph(*item);
        // An item a host's kind shares instead of copying stays this paragraph's.
        if (itemCopy != item)
            itemCopy->setParagraph(copy.get());
        copy->items.push_back(itemCopy);
    }
    copy->length = -1;
    return copy;
}

std::shared_ptr<RXParagraph> RXParagraph::clone() {
    return copyOfItems(false);
}

std::shared_ptr<RXParagraph> RXParagraph::keptCopy() {
    return copyOfItems(true);
}

std::shared_ptr<RXParagraph> RXParagraph::clone(qint64 first, qint64 last) {
    auto copy = clone();
    const qint64 paragraphLength = getLength();
    // The tail first, so that both numbers count in this paragraph.
    if (last < paragraphLength)
        copy->deleteSegment(last + 1, paragraphLength);
    if (first >= 2)
        copy->deleteSegment(0, first - 1);
    return copy;
}

std::shared_ptr<RXObject> RXParagraph::cloneItem(const std::shared_ptr<RXObject>& item) {
    // A line shows the very picture of its paragraph: resizing it there resizes it here.
    if (dynamic_cast<RXPicture*>(checked(item.get(), "item")))
        return item;
    return item->clone();
}

int RXParagraph::operator_compare(RXParagraph* other) {
    optimizeParagraph();
    checked(other, "paragraph")->optimizeParagraph();
    if (getLength() != other->getLength())
        return -1;
    if (getText(true).compare(other->getText(true), Qt::CaseInsensitive) != 0)
        return -1;
    if (getItemCount() != other->getItemCount())
        return -1;
    for (qint64 i = 0; i < getItemCount(); ++i) {
        if (!getItem(i)->isSame(other->getItem(i).get()))
            return -1;
    }
    return 0;
}

void RXParagraph::audit() {
    // Each value read here is one a consistency check would look at; nothing is reported.
    if (!proxies.empty()) {
        [[maybe_unused]] qint64 page = proxies.front()->getPage();
        for (const auto& proxy : proxies) {
            proxy->audit();
            page = proxy->getPage();
        }
        [[maybe_unused]] const qint64 lineEnd = proxies.back()->getLineEnd();
    }
    for (size_t i = 0; i + 1 < items.size(); ++i) {
        [[maybe_unused]] const bool contiguous =
            items[i]->getEndPosition() + 1 == items[i + 1]->getStartPosition();
    }
}

QString RXParagraph::dump() const {
    const QString rule(39, QLatin1Char('-'));
    QStringList lines;
    lines << rule << QStringLiteral("Paragraph index: %1").arg(absoluteIndex) << rule << QString();
    for (const auto& item : items)
        item->dump(lines);
    lines << QString();
    return lines.join(QLatin1Char('\n'));
}

void RXParagraph::addTestItems(bool plainText, const QString& prefix, qint64 count) {
    const QString s1 = QStringLiteral("This is some test text for testing purposes. ");
    const QString s2 = QStringLiteral("This is some test text for testing purposes.");
    const QString s3 = QStringLiteral(" This is some test text for testing purposes.");
    if (plainText) {
        if (count < 1)
            count = 6;
        QString text = prefix;
        for (qint64 i = 0; i < count; ++i)
            text += s1;
        text += s2;
        addText(text, text.size());
        return;
    }
    struct TestRun {
        QString text;
        qint64 size;
        bool bold, italic, underline;
    };
    const TestRun runs[] = {
        {prefix.isEmpty() ? s1 : prefix + s1, 12, false, false, false},
        {s1, 20, true, false, false},
        {s1, 12, false, true, false},
        {s2, 12, false, false, true},
        {QStringLiteral(" "), 12, false, false, false},
        {s2, 12, true, true, false},
        {QStringLiteral(" "), 12, false, false, false},
        {s2, 12, false, true, true},
        {s3, 12, false, false, false},
    };
    for (const TestRun& spec : runs) {
        auto run = std::make_shared<RXStyleRun>(parentControl, spec.text, true, -1);
        run->setFont(QStringLiteral("arial"));
        run->setFontSize(spec.size);
        run->bold = spec.bold;
        run->italic = spec.italic;
        run->underline = spec.underline;
        addObject(run);
    }
}
