/*
 * Inserts and assigns text in a line edit limited to 50 UTF-16 units and checks that a character
 * made of two units is kept whole or dropped whole at the limit. Field supplies the edit with its
 * validator, and hasLoneSurrogate looks for a split pair in the result. The same fitting is
 * expected of insert, setText and the static Fit, while below the limit a lone first half may stay
 * until its partner arrives.
 */
#include "ui/dialogs/LocationNameValidator.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

const QString kFace = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two UTF-16 units

// A high half directly followed by a low one is stepped over as one character; a high half without
// that, or a low half met on its own, counts as lone.
bool hasLoneSurrogate(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate()) {
            if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate())
                return true;
            ++i;
        } else if (text.at(i).isLowSurrogate()) {
            return true;
        }
    }
    return false;
}

struct Field {
    Field() {
        edit.setMaxLength(50);
        // Parented to the edit, which thereby deletes it: setValidator takes no ownership.
        edit.setValidator(new LocationNameValidator(50, &edit));
    }
    QLineEdit edit;
};

TEST(LocationNameValidatorTest, FiftiethUnitNeverHoldsHalfAPair) {
    struct Case {
        QString start;
        int cursor;
        QString typed;
        QString expected;
    };
    const QString a48(48, QLatin1Char('a'));
    const QString a49(49, QLatin1Char('a'));
    // In the last row 30 + 11 units and four pairs make 49; the fifth pair would need a 51st unit,
    // so one unit stays unused.
    const QList<Case> cases = {
        {a48, 48, kFace, a48 + kFace},         // fits exactly
        {a49, 49, kFace, a49},                 // would need a 51st unit
        {a49, 10, kFace, a49},                 // the same in the middle
        {a48, 48, kFace + kFace, a48 + kFace}, // a paste cut between two pairs
        {QString(), 0,
         QString(30, QLatin1Char('b')) + QString(11, QChar(0x0416)) + kFace + kFace + kFace + kFace + kFace,
         QString(30, QLatin1Char('b')) + QString(11, QChar(0x0416)) + kFace + kFace + kFace + kFace},
    };
    for (const Case& c : cases) {
        Field f;
        f.edit.setText(c.start);
        f.edit.setCursorPosition(c.cursor);
        f.edit.insert(c.typed);
        EXPECT_FALSE(hasLoneSurrogate(f.edit.text())) << c.expected.size();
        EXPECT_LE(f.edit.text().size(), 50);
        EXPECT_EQ(f.edit.text(), c.expected.size() <= 50 ? c.expected : c.expected.left(50));
    }
}

TEST(LocationNameValidatorTest, AssignedTextIsFittedTheSameWay) {
    Field f;
    f.edit.setText(QString(49, QLatin1Char('a')) + kFace);
    EXPECT_EQ(f.edit.text(), QString(49, QLatin1Char('a')));
    EXPECT_EQ(LocationNameValidator::Fit(QString(49, QLatin1Char('a')) + kFace, 50),
              QString(49, QLatin1Char('a')));
    EXPECT_EQ(LocationNameValidator::Fit(QString(48, QLatin1Char('a')) + kFace, 50),
              QString(48, QLatin1Char('a')) + kFace);
    EXPECT_EQ(LocationNameValidator::Fit(QString(60, QLatin1Char('x')), 50), QString(50, QLatin1Char('x')));
}

TEST(LocationNameValidatorTest, HighHalfTypedLastBelowTheLimitWaitsForItsPartner) {
    Field f;
    f.edit.insert(QStringLiteral("ab"));
    f.edit.insert(QString(kFace.at(0)));
    EXPECT_EQ(f.edit.text().size(), 3);
    f.edit.insert(QString(kFace.at(1)));
    EXPECT_EQ(f.edit.text(), QStringLiteral("ab") + kFace);
}

} // namespace
