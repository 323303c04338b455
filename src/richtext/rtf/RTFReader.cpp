/*
 * Sets up the reader, dispatches control words and prints the gathered tables. The constructor has
 * the dictionary filled that processCommand searches. A word found there runs as a member function
 * on this reader, so it can change the parse state directly.
 */
#include "richtext/rtf/RTFReader.h"

RTFReader::RTFReader(bool applyStylesArgument)
    : applyStyles(applyStylesArgument), currentStyleAttributes(std::make_shared<RTFStyleAttributes>()) {
    createCommandDictionary();
    // The bottom of the stack is the current record itself, not a copy.
    styleAttributes.push_back(currentStyleAttributes);
    for (const char* word : {"\\header", "\\footer", "\\headerl", "\\headerr", "\\headerf", "\\footerl",
                             "\\footerr", "\\footerf"})
        addSkipGroup(word);
}

RTFReader::~RTFReader() = default;

bool RTFReader::processCommand(const QByteArray& command, const QByteArray& parameter) {
    const auto handler = commandDictionary.constFind(command);
    if (handler == commandDictionary.constEnd())
        return false;
    (this->*handler.value())(command, parameter);
    return true;
}

QByteArray RTFReader::dump() const {
    QList<QByteArray> lines;
    lines.append("Fonts");
    // Fonts come out by ascending number, not in table order; -1 in parentheses means no character
    // set.
    for (const auto& [number, font] : fonts) {
        lines.append("  " + QByteArray::number(number) + ": " + font->font + " (" +
                     QByteArray::number(font->characterSet) + ")");
    }
    lines.append(QByteArray());
    lines.append("Colors");
    for (qsizetype i = 0; i < colors.size(); ++i)
        lines.append("  " + QByteArray::number(i) + ": " + RTFUtilities::colorToString(colors[i]));
    lines.append(QByteArray());
    lines.append("Styles");
    for (const auto& [key, definition] : styles)
        lines.append("  " + key + ": " + definition);
    return lines.join('\n');
}
