/*
 * Connects the shared dictionary to Qt's syntax highlighting: attach hangs a highlighter on a text
 * area's document, Qt then calls highlightBlock for each changed block, and that underlines the
 * spans misspeltWords returns.
 */
#include "ui/notifications/spellcheck/SpellCheckHighlighter.h"

#include "app/controls/EventGuard.h"
#include "ui/notifications/spellcheck/SpellCheck.h"

#include <QPlainTextEdit>

SpellCheckHighlighter::SpellCheckHighlighter(QTextDocument* document,
                                             std::shared_ptr<const SpellCheck> spellCheck)
    : QSyntaxHighlighter(document), mSpellCheck(std::move(spellCheck)) {
}

SpellCheckHighlighter::~SpellCheckHighlighter() = default;

SpellCheckHighlighter* SpellCheckHighlighter::attach(QPlainTextEdit* area,
                                                     std::shared_ptr<const SpellCheck> spellCheck) {
    // The document becomes the QObject parent and deletes the highlighter with itself, so a caller
    // need not keep the pointer.
    return new SpellCheckHighlighter(area->document(), std::move(spellCheck));
}

QTextCharFormat SpellCheckHighlighter::misspeltFormat() {
    QTextCharFormat format;
    format.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    format.setUnderlineColor(Qt::red);
    return format;
}

void SpellCheckHighlighter::highlightBlock(const QString& text) {
    // Runs for every keystroke, from the document's change signal.
    EventGuard::run([this, &text] {
        if (!mSpellCheck)
            return;
        const QTextCharFormat format = misspeltFormat();
        // Spans count from the start of the block, as setFormat expects. Qt clears the block's
        // earlier formats before this call, so a corrected word loses its underline.
        for (const SpellCheck::Span& span : mSpellCheck->misspeltWords(text))
            setFormat(span.start, span.length, format);
    });
}
