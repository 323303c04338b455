#pragma once

#include "richtext/model/RXBase.h"

#include <memory>
#include <vector>

class RXObject;
class RXParagraphProxy;

// A paragraph of the document: an ordered list of inline items whose characters it
// numbers from 1. This holds the item list and its numbering; editing, formatting and the
// paragraph's XML and RTF build on it.
class RXParagraph : public RXBase {
public:
    RXParagraph(IRichTextControl* parent, qint64 index);

    qint64 getAbsoluteIndex() const { return absoluteIndex; }
    void setAbsoluteIndex(qint64 index) { absoluteIndex = index; }

    // Appends the item and points it back at this paragraph; nothing is renumbered.
    void addObjectFast(const std::shared_ptr<RXObject>& item);
    qint64 getItemCount() const { return qint64(items.size()); }
    // Null outside 0 .. getItemCount() - 1.
    std::shared_ptr<RXObject> getItem(qint64 index) const;
    // The sum of the items' lengths, counted again after a change.
    qint64 getLength();
    // Numbers the items from 1; without `force` only after a change.
    void updatePositions(bool force);
    // Marks the items' positions and the length as changed.
    void makeDirty();

    // Composed lines: none until the layout composes the paragraph.
    qint64 getLineCount() const { return 0; }
    // The paragraph's parts on pages.
    qint64 getProxyItemCount() const { return qint64(proxies.size()); }
    // Null outside 0 .. getProxyItemCount() - 1.
    std::shared_ptr<RXParagraphProxy> getProxyItem(qint64 index) const;
    // Drops the part with that id; nothing when none has it.
    void removeProxy(qint64 id);

    qint64 absoluteIndex = 0;
    std::vector<std::shared_ptr<RXParagraphProxy>> proxies;
    std::vector<std::shared_ptr<RXObject>> items;
    qint64 length = -1;
    bool positionsChanged = false;
    bool dirty = false;
};
