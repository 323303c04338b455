#pragma once

#include <QtGlobal>

// One misspelled word that the host's spell checker reports for a paragraph's text: its
// first and last character, counted from 1 in the text the host received.
class RXSpellCheckWord {
public:
    RXSpellCheckWord(qint64 wordStart, qint64 wordEnd) : wordStart(wordStart), wordEnd(wordEnd) {}

    qint64 wordStart = 0;
    qint64 wordEnd = 0;
};
