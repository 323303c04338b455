#pragma once

#include <QValidator>

// Keeps a length-limited line edit from holding half a character. QLineEdit cuts inserted
// and assigned text at its maximum length in UTF-16 units, which can leave the first half of
// a surrogate pair behind; such a unit is dropped, so the limit takes one unit less there.
// A high surrogate typed last below the limit stays: its other half may be on its way.
class LocationNameValidator : public QValidator {
    Q_OBJECT
public:
    explicit LocationNameValidator(int maxLength, QObject* parent = nullptr);

    State validate(QString& input, int& pos) const override;

    // The text as the field would keep it: at most the limit, never half a pair.
    static QString Fit(const QString& text, int maxLength);

private:
    int mMaxLength;
};
