#include "ui/notifications/spellcheck/SpellCheck.h"

#include "core/RuntimeException.h"
#include "core/UnhandledExceptions.h"
#include "app/shell/PXR_clsBugReporter.h"
#include "platform/Clock.h"
#include "platform/DataPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <hunspell.hxx>

namespace {
// One line, appended: the bug reporter's entries would open the log in front of the user
// every time the window opens, for a loss that changes nothing but the underlining.
void writeToErrorLog(const QString& line) {
    try {
        QDir().mkpath(DataPaths::errorLogFolder());
        QFile log(PXR_clsBugReporter::LogFilePath());
        const QByteArray bytes = (Clock::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                                  QLatin1Char(' ') + line + QStringLiteral("\r\n"))
                                     .toUtf8();
        if (!log.open(QIODevice::WriteOnly | QIODevice::Append) || log.write(bytes) != bytes.size())
            throw RuntimeException(QStringLiteral("Cannot write the error log: ") + log.errorString());
    } catch (...) {
        UnhandledExceptions::handleCurrent();
    }
}

// An apostrophe joins the parts of "don't"; at a word's edge it is a quote mark.
bool isWordCharacter(const QString& text, int i) {
    const QChar c = text.at(i);
    if (c.isLetterOrNumber() || c.category() == QChar::Mark_NonSpacing)
        return true;
    if (c != QLatin1Char('\'') && c != QChar(0x2019))
        return false;
    return i > 0 && i + 1 < text.size() && text.at(i - 1).isLetter() && text.at(i + 1).isLetter();
}

bool holdsDigit(QStringView word) {
    for (QChar c : word)
        if (c.isDigit())
            return true;
    return false;
}
} // namespace

QString SpellCheck::defaultDictionary() {
    return QStringLiteral("/usr/share/hunspell/en_US");
}

SpellCheck::SpellCheck(const QString& dictionary, LogLine logLine) {
    const QString aff = dictionary + QStringLiteral(".aff");
    const QString dic = dictionary + QStringLiteral(".dic");
    // Hunspell itself would only complain on stderr and then accept nothing.
    if (QFileInfo(aff).isReadable() && QFileInfo(dic).isReadable()) {
        mHunspell = std::make_unique<Hunspell>(QFile::encodeName(aff).constData(),
                                               QFile::encodeName(dic).constData());
        return;
    }
    const QString line =
        QStringLiteral("Spell-checking is off: the dictionary \"%1\" could not be read.").arg(dictionary);
    if (logLine)
        logLine(line);
    else
        writeToErrorLog(line);
}

SpellCheck::~SpellCheck() = default;

bool SpellCheck::isMisspelt(const QString& word) const {
    // The dictionaries Debian ships are UTF-8.
    return mHunspell && !word.isEmpty() && !mHunspell->spell(word.toStdString());
}

QList<SpellCheck::Span> SpellCheck::misspeltWords(const QString& text) const {
    QList<Span> spans;
    if (!mHunspell)
        return spans;
    int i = 0;
    while (i < text.size()) {
        if (!isWordCharacter(text, i)) {
            ++i;
            continue;
        }
        const int start = i;
        while (i < text.size() && isWordCharacter(text, i))
            ++i;
        const bool placeholder = start > 0 && text.at(start - 1) == QLatin1Char('%');
        const QStringView word = QStringView(text).mid(start, i - start);
        if (!placeholder && !holdsDigit(word) && isMisspelt(word.toString()))
            spans.append({start, i - start});
    }
    return spans;
}
