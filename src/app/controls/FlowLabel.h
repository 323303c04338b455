#pragma once

#include "platform/gui/FlowLayout.h"

#include <QLabel>

// A label that tells a FlowLayout the width its text needs. Its text is shown as plain
// text.
class FlowLabel : public QLabel, public FlowSizedItem {
    Q_OBJECT
public:
    explicit FlowLabel(QWidget* parent = nullptr);
    explicit FlowLabel(const QString& text, QWidget* parent = nullptr);
    ~FlowLabel() override;

    // Read by FlowLayout; each layout sets them per label.
    bool AutoWidth = false;
    int MinWidth = 0;
    int MaxWidth = 0;

    // The width the text needs in the label's font, plus 6, truncated.
    int GetOptimalWidth() const;

    bool flowAutoWidth() const override { return AutoWidth; }
    int flowMinWidth() const override { return MinWidth; }
    int flowMaxWidth() const override { return MaxWidth; }
    int flowOptimalWidth() const override { return GetOptimalWidth(); }
};
