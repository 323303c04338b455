#include "monitor/cSystemSettings.h"

#include "core/RuntimeException.h"
#include "datafile/clsT_Settings.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <optional>
#include <vector>

namespace {
constexpr QLatin1String kRoot{"root"};
constexpr QLatin1String kSettings{"settings"};
constexpr QLatin1String kModeChangeTimer{"iModeChangeTimer"};
constexpr QLatin1String kAlarmModeThreshold{"iAlarmModeThreshold"};
constexpr QLatin1String kAlarmRangeSetting{"iAlarmRangeSetting"};

// The three values of one "settings" element, or the reason it cannot be applied.
struct SettingsElement {
    qint64 modeChangeTimer = 0;
    qint64 alarmModeThreshold = 0;
    qint64 alarmRangeSetting = 0;
    // Set when one of the three elements had no content: applying it fails.
    QString missingValueOf;
};

bool NameIs(QStringView name, QLatin1String wanted) {
    return name.compare(wanted, Qt::CaseInsensitive) == 0;
}

// The value element's leading text (its first child), read as a number truncated toward
// zero. Nothing is returned when the element has no child at all.
std::optional<qint64> ReadValue(QXmlStreamReader& xml) {
    bool sawChild = false;
    QString firstText;
    bool firstIsText = false;
    int depth = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            if (depth == 0)
                break;
            --depth;
        } else if (token == QXmlStreamReader::StartElement) {
            sawChild = true;
            ++depth;
        } else if (token == QXmlStreamReader::Characters || token == QXmlStreamReader::EntityReference) {
            if (depth == 0 && (!sawChild || firstIsText)) {
                firstIsText = true;
                firstText += xml.text();
            }
            sawChild = true;
        } else if (token == QXmlStreamReader::Comment || token == QXmlStreamReader::ProcessingInstruction) {
            sawChild = true;
        }
    }
    if (!sawChild)
        return std::nullopt;
    return gDataFile::clsT_Settings::IntegerFromText(firstText.trimmed());
}

SettingsElement ReadSettingsElement(QXmlStreamReader& xml) {
    SettingsElement element;
    while (xml.readNextStartElement()) {
        const QStringView name = xml.name();
        qint64* target = nullptr;
        if (NameIs(name, kModeChangeTimer))
            target = &element.modeChangeTimer;
        else if (NameIs(name, kAlarmModeThreshold))
            target = &element.alarmModeThreshold;
        else if (NameIs(name, kAlarmRangeSetting))
            target = &element.alarmRangeSetting;
        if (!target) {
            xml.skipCurrentElement();
            continue;
        }
        const QString elementName = name.toString();
        if (auto value = ReadValue(xml))
            *target = *value;
        else if (element.missingValueOf.isEmpty())
            element.missingValueOf = elementName;
    }
    return element;
}

// Every "settings" child of the document element, in order. The whole text is parsed first,
// so text that is not well-formed changes nothing.
std::vector<SettingsElement> ParseSettings(const QString& text) {
    QXmlStreamReader xml(text);
    std::vector<SettingsElement> found;
    // Settings text never needs a document type; refusing one keeps entity tricks (external
    // files, expansion bombs) out whatever the parser would make of them.
    bool atRoot = false;
    while (!atRoot && !xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::DTD)
            throw UnsupportedFormatException(QStringLiteral("The settings text declares a document type."));
        atRoot = token == QXmlStreamReader::StartElement;
    }
    if (atRoot) {
        while (xml.readNextStartElement()) {
            if (NameIs(xml.name(), kSettings))
                found.push_back(ReadSettingsElement(xml));
            else
                xml.skipCurrentElement();
        }
        // Reads to the end, so trailing garbage is found too.
        while (!xml.atEnd())
            xml.readNext();
    }
    if (xml.hasError())
        throw UnsupportedFormatException(QStringLiteral("The settings text is not valid XML: ") +
                                         xml.errorString());
    return found;
}
} // namespace

QString cSystemSettings::WriteXMLSettings() const {
    QString text;
    QXmlStreamWriter xml(&text);
    xml.writeStartDocument();
    xml.writeStartElement(kRoot);
    xml.writeStartElement(kSettings);
    xml.writeTextElement(kModeChangeTimer, QString::number(iModeChangeTimer));
    xml.writeTextElement(kAlarmModeThreshold, QString::number(iAlarmModeThreshold));
    xml.writeTextElement(kAlarmRangeSetting, QString::number(iAlarmRangeSetting));
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return text;
}

void cSystemSettings::ReadXMLSettings(const QString& text) {
    for (const SettingsElement& element : ParseSettings(text)) {
        if (!element.missingValueOf.isEmpty())
            throw NilObjectException(QStringLiteral("The settings element ") + element.missingValueOf +
                                     QStringLiteral(" has no value."));
        iModeChangeTimer = element.modeChangeTimer;
        iAlarmModeThreshold = element.alarmModeThreshold;
        iAlarmRangeSetting = element.alarmRangeSetting;
        SavePrefs();
    }
}
