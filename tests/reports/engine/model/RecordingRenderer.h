/*
 * Stands in for a real renderer in tests and logs the traversal instead of drawing. Each
 * overridden operation passes its name, the address of its object and the address of the view to
 * record(), which appends them to one list in call order. Tests then compare that list, or just
 * the names from ops(). One recorder can serve several renders, and its list keeps growing across
 * them.
 */
#pragma once

#include "reports/engine/model/IRenderer.h"
#include "reports/engine/model/View.h"

#include <QString>

#include <functional>
#include <vector>

// Records every call of a traversal: the operation, the object and the view it was given.
// `onCall` may throw, to stop a traversal where a test wants.
class RecordingRenderer : public PXR_Pagrin::IRenderer {
public:
    struct Call {
        QString op;
        // Compared by address and not owned. For pages this is the address of the IPage part, so
        // compare it with an IPage pointer.
        const void* object;
        const PXR_Pagrin::View* view;
        // Compares the name by value and both pointers by identity; an equal but separate view
        // does not match.
        friend bool operator==(const Call&, const Call&) = default;
    };

    std::vector<Call> calls;
    // Leaving this empty is fine, as record() tests it before calling.
    std::function<void(const Call&)> onCall;

    std::vector<QString> ops() const {
        std::vector<QString> names;
        for (const Call& c : calls)
            names.push_back(c.op);
        return names;
    }

    void BeginDocument(PXR_Pagrin::Document& d, const PXR_Pagrin::View& v) override {
        record("BeginDocument", &d, v);
    }
    void BeginGroup(PXR_Pagrin::GroupItem& g, const PXR_Pagrin::View& v) override {
        record("BeginGroup", &g, v);
    }
    void BeginPage(PXR_Pagrin::IPage& p, const PXR_Pagrin::View& v) override { record("BeginPage", &p, v); }
    void EndDocument(PXR_Pagrin::Document& d, const PXR_Pagrin::View& v) override {
        record("EndDocument", &d, v);
    }
    void EndGroup(PXR_Pagrin::GroupItem& g, const PXR_Pagrin::View& v) override { record("EndGroup", &g, v); }
    void EndPage(PXR_Pagrin::IPage& p, const PXR_Pagrin::View& v) override { record("EndPage", &p, v); }
    void Image(PXR_Pagrin::ImageItem& i, const PXR_Pagrin::View& v) override { record("Image", &i, v); }
    void Line(PXR_Pagrin::LineItem& i, const PXR_Pagrin::View& v) override { record("Line", &i, v); }
    void Oval(PXR_Pagrin::OvalItem& i, const PXR_Pagrin::View& v) override { record("Oval", &i, v); }
    void Rect(PXR_Pagrin::RectItem& i, const PXR_Pagrin::View& v) override { record("Rect", &i, v); }
    void RoundRect(PXR_Pagrin::RoundRectItem& i, const PXR_Pagrin::View& v) override {
        record("RoundRect", &i, v);
    }
    void RTFText(PXR_Pagrin::RTFTextItem& i, const PXR_Pagrin::View& v) override { record("RTFText", &i, v); }
    void Text(PXR_Pagrin::TextItem& i, const PXR_Pagrin::View& v) override { record("Text", &i, v); }

private:
    void record(const char* op, const void* object, const PXR_Pagrin::View& view) {
        // Stored before onCall runs, so a call that throws is still the last entry in the list.
        calls.push_back({QString::fromLatin1(op), object, &view});
        if (onCall)
            onCall(calls.back());
    }
};
