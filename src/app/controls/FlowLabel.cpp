/*
 * Measures a label's text so that a flow layout can size it.
 */
#include "app/controls/FlowLabel.h"

#include "platform/gui/TextMeasurer.h"

namespace {
constexpr double kTextPadding = 6.0;
}

FlowLabel::FlowLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
}

FlowLabel::FlowLabel(const QString& text, QWidget* parent) : FlowLabel(parent) {
    setText(text);
}

FlowLabel::~FlowLabel() = default;

int FlowLabel::GetOptimalWidth() const {
    // The cast drops the fraction after the padding is added: 40.7 gives 46.
    return int(TextMeasurer::instance().width(font(), text()) + kTextPadding);
}
