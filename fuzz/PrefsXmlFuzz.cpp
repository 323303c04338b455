#include "FuzzTargets.h"

#include "core/RuntimeException.h"
#include "prefs/Preferences.h"
#include "prefs/PrefsXmlReader.h"
#include "prefs/TransportManager.h"
#include "prefs/TransportableItem.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QStringDecoder>

namespace {

// Decodes the document as the store's load does; null when any step refuses it.
TransportableItemPtr decode(const QString& text) {
    QString why;
    const QDomDocument doc = PrefsXmlReader::Parse(text, &why);
    if (doc.isNull()) {
        FUZZ_CHECK(!why.isEmpty());
        return nullptr;
    }
    try {
        return TransportManager::DecodeTransportableItem(doc);
    } catch (const RuntimeException&) {
        return nullptr;
    }
}

// What the store writes, it must read back as the same value: the second save gives the
// text of the first.
void checkSavedTextReadsBack(const TransportableItemPtr& item) {
    const QString saved = TransportManager::Save(item);
    QString why;
    const QDomDocument again = PrefsXmlReader::Parse(saved, &why);
    if (again.isNull())
        return FuzzFail("a saved document parses", qPrintable(why + QLatin1Char('\n') + saved));
    TransportableItemPtr reread;
    try {
        reread = TransportManager::DecodeTransportableItem(again);
    } catch (const RuntimeException& e) {
        return FuzzFail("a saved document decodes", qPrintable(e.Message() + QLatin1Char('\n') + saved));
    }
    if (!reread || reread->Type() != item->Type())
        return FuzzFail("a saved value reads back as its own kind", qPrintable(saved));
    const QString savedAgain = TransportManager::Save(reread);
    if (savedAgain != saved)
        FuzzFail("a saved value saves again unchanged", qPrintable(saved + QLatin1Char('\n') + savedAgain));
}

void writeFile(const QString& path, const std::uint8_t* data, std::size_t size) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        FuzzFail("the preferences file can be written", qPrintable(path));
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
}

QString readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The store's own load of the file, then its save: a file that holds a dictionary must be
// saved back as that dictionary's text; any other well-formed text leaves the store empty.
// The store reads a byte that is not UTF-8 as a replacement character, spoiling only the
// text that holds it, so such a file may load: it must then save as what it loaded.
void checkStoreLoadsTheFile(const std::uint8_t* data, std::size_t size, const TransportableItemPtr& item,
                            bool validUtf8) {
    qputenv("FULGARA_DATA_HOME", QFile::encodeName(FuzzScratchFolder()));
    const QString prefsPath = Preferences::GetPreferenceFile();
    if (prefsPath.isEmpty())
        return FuzzFail("the data folder can be made", qPrintable(FuzzScratchFolder()));
    // The backup would stand in for a file the load refuses.
    QFile::remove(Preferences::GetBackupFile());
    QFile::remove(Preferences::GetTempPreferenceFile());
    writeFile(prefsPath, data, size);

    Preferences::Reset();
    Preferences::Load();
    Preferences::Save();
    if (item && item->Type() == TransportableItem::kDictionary) {
        FUZZ_CHECK(Preferences::pLastError() == Preferences::kNoError);
        if (readFile(prefsPath) != TransportManager::Save(item))
            FuzzFail("a loaded dictionary saves as itself", qPrintable(readFile(prefsPath)));
    } else if (validUtf8) {
        FUZZ_CHECK(Preferences::pLastError() == Preferences::kNoFile);
    } else if (Preferences::pLastError() == Preferences::kNoError) {
        const QString saved = readFile(prefsPath);
        Preferences::Reset();
        Preferences::Load();
        Preferences::Save();
        FUZZ_CHECK(Preferences::pLastError() == Preferences::kNoError);
        if (readFile(prefsPath) != saved)
            FuzzFail("a file loaded despite a stray byte saves as what it loaded", qPrintable(saved));
    } else {
        FUZZ_CHECK(Preferences::pLastError() == Preferences::kNoFile);
    }
}

} // namespace

void FuzzTargets::PrefsXml(const std::uint8_t* data, std::size_t size) {
    // Stateless: a sequence cut off at the end of the input is an error too, not a byte
    // held back for input that never comes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    const TransportableItemPtr item = decoder.hasError() ? nullptr : decode(text);
    if (item)
        checkSavedTextReadsBack(item);
    // The store's save writes, syncs and renames real files: done for every input it would
    // take most of the fuzzing time. Its steps are the ones above, so a sample of the inputs
    // is enough (the seeds are chosen to be among it).
    if (size % 8 == 0)
        checkStoreLoadsTheFile(data, size, item, !decoder.hasError());
}
