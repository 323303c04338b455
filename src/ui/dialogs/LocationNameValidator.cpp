/*
 * Repairs the text in place instead of refusing it, so validate answers Acceptable for every
 * input.
 */
#include "ui/dialogs/LocationNameValidator.h"

LocationNameValidator::LocationNameValidator(int maxLength, QObject* parent)
    : QValidator(parent), mMaxLength(maxLength) {
}

QValidator::State LocationNameValidator::validate(QString& input, int& pos) const {
    for (qsizetype i = 0; i < input.size(); ++i) {
        if (!input.at(i).isHighSurrogate())
            continue;
        const bool paired = i + 1 < input.size() && input.at(i + 1).isLowSurrogate();
        const bool stillTyping = i + 1 == input.size() && input.size() < mMaxLength;
        if (paired) {
            ++i;
        } else if (!stillTyping) {
            input.remove(i, 1);
            if (pos > i)
                --pos;
            // The next unit has moved into i; stepping back lets the loop's increment examine it.
            --i;
        }
    }
    return Acceptable;
}

QString LocationNameValidator::Fit(const QString& text, int maxLength) {
    QString fitted = text.left(maxLength);
    // Only a cut can split a pair: at limit 3, "ab" and an emoji (4 units) come back as "ab".
    if (fitted.size() < text.size() && !fitted.isEmpty() && fitted.back().isHighSurrogate())
        fitted.chop(1);
    return fitted;
}
