#pragma once

#include "richtext/control/RichText.h"
#include "richtext/model/RXSpellCheckWord.h"
#include "richtext/model/RXUtilities.h"
#include "ui/notifications/spellcheck/SpellCheck.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

// The spelling a host gives the rich-text control: the notification windows' dictionary,
// asked word by word for the control's own words (split where RXUtilities::isWordDivider
// says), with every text and word it was asked about kept in order.
class SpellingHost {
public:
    explicit SpellingHost(const QString& dictionary = SpellCheck::defaultDictionary(),
                          SpellCheck::LogLine logLine = {})
        : spelling(dictionary, std::move(logLine)) {}

    // Answers both spelling events of the control.
    void install(RichText& control) {
        control.events.SpellCheckParagraph = [this](const QString& text) {
            paragraphsAsked << text;
            return misspelledWords(text);
        };
        control.events.SpellCheckWord = [this](const QString& word) {
            wordsAsked << word;
            return isMisspelled(word);
        };
    }

    bool isLoaded() const { return spelling.isLoaded(); }
    bool isMisspelled(const QString& word) const { return !word.isEmpty() && spelling.isMisspelt(word); }

    // Positions from 1, in UTF-16 units as the control counts its characters.
    std::vector<std::shared_ptr<RXSpellCheckWord>> misspelledWords(const QString& text) const {
        std::vector<std::shared_ptr<RXSpellCheckWord>> words;
        qsizetype start = -1;
        for (qsizetype i = 0; i <= text.size(); ++i) {
            const bool divider = i == text.size() || RXUtilities::isWordDivider(QString(text.at(i)));
            if (!divider && start < 0)
                start = i;
            if (divider && start >= 0) {
                if (isMisspelled(text.mid(start, i - start)))
                    words.push_back(std::make_shared<RXSpellCheckWord>(start + 1, i));
                start = -1;
            }
        }
        return words;
    }

    QStringList paragraphsAsked;
    QStringList wordsAsked;

private:
    SpellCheck spelling;
};
