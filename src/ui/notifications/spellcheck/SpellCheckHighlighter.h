#pragma once

#include <QSyntaxHighlighter>

#include <memory>

class QPlainTextEdit;
class SpellCheck;

// Underlines the misspelt words of a text area as they are typed. It offers nothing else:
// no suggestions, no menu. Several areas share one dictionary.
class SpellCheckHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    SpellCheckHighlighter(QTextDocument* document, std::shared_ptr<const SpellCheck> spellCheck);
    ~SpellCheckHighlighter() override;

    // Makes a highlighter owned by the area's document.
    static SpellCheckHighlighter* attach(QPlainTextEdit* area, std::shared_ptr<const SpellCheck> spellCheck);

    // How a misspelt word is marked.
    static QTextCharFormat misspeltFormat();

protected:
    void highlightBlock(const QString& text) override;

private:
    std::shared_ptr<const SpellCheck> mSpellCheck;
};
