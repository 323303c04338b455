#pragma once

#include "richtext/model/RXDocument.h"
#include "richtext/model/RXParagraphStyle.h"
#include "support/FakeRichTextControl.h"

#include <gtest/gtest.h>

#include <memory>

// The fake control with the document-side host events a test can answer.
class DocumentControl : public FakeRichTextControl {
public:
    quint32 textColor = 0x000000;
    std::shared_ptr<RXParagraphStyle> hostDefaultStyle;

    quint32 DefaultTextColor() const override { return textColor; }
    std::shared_ptr<RXParagraphStyle> callDefaultParagraphStyle() override { return hostDefaultStyle; }
};

// A document on that control.
class DocumentFixture : public ::testing::Test {
protected:
    DocumentFixture() {
        document = std::make_unique<RXDocument>(&control);
        control.doc = document.get();
    }

    DocumentControl control;
    std::unique_ptr<RXDocument> document;
};
