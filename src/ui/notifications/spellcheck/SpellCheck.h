#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class Hunspell;

// The dictionary behind the notification texts' spell-checking. The window loads one when it
// opens and its two text areas share it. Without a dictionary it marks nothing, so the areas
// still work; the loss is reported once, as one line for the error log.
class SpellCheck {
public:
    // The error log's writer; tests hand in their own.
    using LogLine = std::function<void(const QString& line)>;

    struct Span {
        int start = 0;
        int length = 0;
        friend bool operator==(const Span&, const Span&) = default;
    };

    // Debian's US English dictionary.
    static QString defaultDictionary();

    // `dictionary` is the path without ".aff"/".dic". An empty `logLine` writes the line
    // into the program's error log.
    explicit SpellCheck(const QString& dictionary = defaultDictionary(), LogLine logLine = {});
    ~SpellCheck();
    SpellCheck(const SpellCheck&) = delete;
    SpellCheck& operator=(const SpellCheck&) = delete;

    bool isLoaded() const { return mHunspell != nullptr; }
    bool isMisspelt(const QString& word) const;
    // The misspelt words of one line of text, in order. Placeholders such as "%T" are not
    // words, nor are runs that hold a digit.
    QList<Span> misspeltWords(const QString& text) const;

private:
    std::unique_ptr<Hunspell> mHunspell;
};
