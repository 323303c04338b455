/*
 * Carries the rows of four history tables out to XML text and back in. Outbound, Write runs a
 * query and streams each row as an element with one child per column. Inbound, Read first parses
 * the whole packet into Row objects that hold raw text, and only then does StoreAll open a
 * transaction and hand the rows one by one to the lambda of the table concerned. The getters of
 * Row convert a text when the lambda asks for it, so an unreadable value raises in the middle of
 * the transaction, before Commit is reached.
 */
#include "datafile/HistoryXml.h"

#include "core/RuntimeException.h"
#include "datafile/clsT_Comm.h"
#include "datafile/clsT_Comm_shared.h"
#include "datafile/clsT_Log.h"
#include "datafile/clsT_Mode.h"
#include "datafile/clsT_Transition.h"
#include "platform/Clock.h"
#include "records/PXR_ActiveRecord_Context.h"
#include "records/PXR_ActiveRecord_DatabaseAdapter.h"
#include "records/SqlDateText.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace gDataFile {
namespace HistoryXml {

namespace {
// XML 1.0 cannot carry most control characters nor a lone surrogate: such a unit becomes
// U+FFFD, so that one odd log line cannot make a whole packet unwritable.
QString XmlSafe(const QString& text) {
    QString safe = text;
    for (qsizetype i = 0; i < safe.size(); ++i) {
        const char16_t unit = safe.at(i).unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < safe.size() &&
            QChar::isLowSurrogate(safe.at(i + 1).unicode())) {
            // Steps over the low half of a valid pair. Looked at on its own in the next round, it
            // would fail the range test below and be replaced, which would break the character.
            ++i;
            continue;
        }
        // The gap between the two ranges is the surrogate block, so a half that found no partner
        // above ends up replaced. One unit is exchanged for one unit, so the length and the index
        // stay right.
        const bool allowed = unit == 0x9 || unit == 0xA || unit == 0xD || (unit >= 0x20 && unit < 0xD800) ||
                             (unit >= 0xE000 && unit <= 0xFFFD);
        if (!allowed)
            safe[i] = QChar(QChar::ReplacementCharacter);
    }
    return safe;
}

// A reader turns a raw CR (and CR LF) into LF; written as a character reference it stays.
void WriteText(QXmlStreamWriter& xml, const QString& text) {
    // Splitting keeps empty pieces, so a CR at either end, or two in a row, still gets one
    // reference each. "a\r\nb" gives the pieces "a" and "\nb" and is written as a, the reference,
    // a plain LF and b.
    const QStringList pieces = text.split(QLatin1Char('\r'));
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            xml.writeEntityReference(QStringLiteral("#xD"));
        if (!pieces[i].isEmpty())
            xml.writeCharacters(pieces[i]);
    }
}
} // namespace

QString Write(const QString& rowName, const QString& sql, const QVariantList& values,
              const QString& skipColumn) {
    auto db = History::Connection();
    RecordSet rs = History::Select(*db, sql, values);
    QString packet;
    QXmlStreamWriter xml(&packet);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("root"));
    for (; !rs.AfterLastRow(); rs.MoveNext()) {
        xml.writeStartElement(rowName);
        for (int column = 1; column <= rs.FieldCount(); ++column) {
            const QString name = rs.FieldName(column);
            if (!skipColumn.isEmpty() && name.compare(skipColumn, Qt::CaseInsensitive) == 0)
                continue;
            // NULL and an empty text both end up as an empty element, so the reading side cannot
            // tell them apart: there the field is present but empty, which Date turns into its
            // `missing` value and Number into 0.
            const QString text = rs.IsNull(column) ? QString() : XmlSafe(rs.StringValue(column));
            if (text.isEmpty())
                xml.writeEmptyElement(name);
            else {
                xml.writeStartElement(name);
                WriteText(xml, text);
                xml.writeEndElement();
            }
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    // The writer remembers a failure instead of throwing, so one check after the last write covers
    // the whole packet, and the throw discards the partial text.
    if (xml.hasError())
        throw UnsupportedFormatException(QStringLiteral("A value cannot be written as XML."));
    return packet;
}

// Keeps an absent field (nullopt) apart from one that is present but empty. String drops that
// difference, while the import of modes depends on it for the stop date.
std::optional<QString> Row::Text(const QString& name) const {
    const auto found = mFields.constFind(name.toLower());
    if (found == mFields.constEnd())
        return std::nullopt;
    return *found;
}

bool Row::Flag(const QString& name) const {
    const QString text = String(name);
    return text == QLatin1String("1") || text.compare(QLatin1String("T"), Qt::CaseInsensitive) == 0 ||
           text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

namespace {
// Captures the digits with their fraction (1) and the exponent (3).
QRegularExpressionMatch LeadingNumber(const QString& text) {
    // Anchored at the start only, so whatever follows the number is ignored: "12.5 min" matches
    // "12.5", ".5" matches whole, and "1e" matches just "1" because an exponent needs digits. A
    // text such as "min" does not match.
    static const QRegularExpression leading(
        QStringLiteral("^\\s*[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?"));
    return leading.match(text);
}

[[noreturn]] void RefuseNumber(const QString& name) {
    throw UnsupportedFormatException(QStringLiteral("The XML packet holds a number in ") + name +
                                     QStringLiteral(" that does not fit in 64 bits."));
}

// 2^63, exactly representable: the 64-bit integers are the doubles in [-2^63, 2^63).
constexpr double kIntegerLimit = 9223372036854775808.0;
} // namespace

double Row::Number(const QString& name) const {
    const QRegularExpressionMatch match = LeadingNumber(String(name));
    if (!match.hasMatch())
        return 0;
    bool ok = false;
    const double value = match.captured(0).trimmed().toDouble(&ok);
    // A failed conversion of matched digits is an exponent past the double range.
    if (!ok || !(value >= -kIntegerLimit && value < kIntegerLimit))
        RefuseNumber(name);
    return value;
}

qint64 Row::Integer(const QString& name) const {
    const QRegularExpressionMatch match = LeadingNumber(String(name));
    if (!match.hasMatch())
        return 0;
    // With an exponent, the digits before the point are not the whole part: "1.5e3" is 1500, but
    // cutting at the point would give 1. Number has already refused values outside the range, so
    // the cast cannot overflow.
    if (!match.captured(3).isEmpty())
        return static_cast<qint64>(std::trunc(Number(name)));
    // Without an exponent the whole part is read as digits: through a double, a text just
    // below -2^63 would round onto the limit and pass.
    const QString number = match.captured(0).trimmed();
    // Cutting at the point drops the fraction without rounding, so "-12.9" becomes "-12". From
    // "-.5" only the sign is left, and from ".5" nothing, which the next test turns into 0.
    const qsizetype point = number.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? number : number.left(point);
    if (whole.isEmpty() || whole == QLatin1String("+") || whole == QLatin1String("-"))
        return 0;
    bool ok = false;
    // Only an optional sign and digits are left here, so a failure means the value is too big:
    // "9223372036854775807" passes and "9223372036854775808" is refused.
    const qint64 value = whole.toLongLong(&ok, 10);
    if (!ok)
        RefuseNumber(name);
    return value;
}

QString Row::String(const QString& name) const {
    return Text(name).value_or(QString());
}

QDateTime Row::Date(const QString& name, const QDateTime& missing) const {
    const QString text = String(name).trimmed();
    // The text was trimmed, so a field of blanks alone counts as empty. Any other text must parse;
    // it never falls back to `missing`.
    if (text.isEmpty())
        return missing;
    const QDateTime moment = SqlDateText::Parse(text);
    if (!moment.isValid())
        throw UnsupportedFormatException(
            QStringLiteral("The XML packet holds a date that cannot be read in ") + name +
            QStringLiteral("."));
    return moment;
}

std::vector<Row> Read(const QString& packet, const QString& rowName) {
    // Tested before the parser sees the text. The size counts UTF-16 units, not bytes.
    if (packet.size() > kMaxPacketChars)
        throw UnsupportedFormatException(QStringLiteral("The XML packet is too large."));
    QXmlStreamReader xml(packet);
    std::vector<Row> rows;
    // 1 is the root, 2 a row element of the root, 3 a field of a row.
    int depth = 0;
    // True while the reader is inside a row element of the wanted name. Fields below any other
    // child of the root are passed over without being collected.
    bool inRow = false;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            // Declared entities are the one way a small packet can grow without bound.
            throw UnsupportedFormatException(QStringLiteral("The XML packet may not carry a document type."));
        case QXmlStreamReader::StartElement:
            ++depth;
            if (depth == 2 && xml.name().compare(rowName, Qt::CaseInsensitive) == 0) {
                rows.emplace_back();
                inRow = true;
            } else if (depth == 3 && inRow) {
                const QString name = xml.name().toString();
                // Leaves the reader on the field's end element.
                rows.back().Set(name, xml.readElementText(QXmlStreamReader::SkipChildElements));
                // The field's end tag has been consumed, so the EndElement branch will not count
                // it. For root, row, field the depth goes 1, 2, 3 and back to 2 here; without this
                // step the next field would be at depth 4 and be lost.
                --depth;
            }
            break;
        case QXmlStreamReader::EndElement:
            // Closes the row, so the fields of a differently named element after it are not added
            // to the last row collected.
            if (depth == 2)
                inRow = false;
            --depth;
            break;
        default:
            break;
        }
    }
    // A parse error also ends the loop, so this is where a packet cut off in the middle is
    // noticed. The throw drops the rows gathered up to then.
    if (xml.hasError())
        throw UnsupportedFormatException(QStringLiteral("The XML packet is not well-formed: ") +
                                         xml.errorString() +
                                         QStringLiteral(" (line %1)").arg(xml.lineNumber()));
    return rows;
}

namespace {
// A packet is stored whole or not at all, and in one commit rather than one per row.
template <class Store> void StoreAll(const std::vector<Row>& rows, Store store) {
    auto adapter = PXR_ActiveRecord::GetContext().ConnectionAdapter_Get(&clsActiveRecord::StaticType());
    PXR_ActiveRecord::TransactionGuard level(*checked(adapter.get(), "database adapter"));
    for (const Row& row : rows)
        store(row);
    // Reached only when `store` has returned for each row. An exception from it leaves the
    // function with the level uncommitted.
    level.Commit();
}

QString SinceText(const QDateTime& since) {
    return History::DateText(since, "Date object");
}
} // namespace
} // namespace HistoryXml

using HistoryXml::Row;

// The limit is inclusive: a line logged exactly at `since` is in the packet, so packets that meet
// at the same moment can both hold it.
QString clsT_Log::WriteXMLPacket(const QDateTime& since) {
    return HistoryXml::Write(QStringLiteral("t_log"),
                             QStringLiteral("SELECT * FROM t_log WHERE logdate >= ?"),
                             {HistoryXml::SinceText(since)});
}

void clsT_Log::ReadXMLPacket(const QString& packet, const QString& location) {
    const auto rows = HistoryXml::Read(packet, QStringLiteral("t_log"));
    // Taken once before the loop, so all rows of a packet that lack a date get the same moment.
    const QDateTime readAt = Clock::currentDateTime();
    HistoryXml::StoreAll(rows, [&](const Row& row) {
        clsT_Log record;
        record.dtmLogDate = row.Date(QStringLiteral("LogDate"), readAt);
        record.sLogMessage = row.String(QStringLiteral("LogMessage"));
        record.bIsTest = row.Flag(QStringLiteral("isTest"));
        // The location is the caller's. A location field in the packet is not looked at, here or
        // in the other three readers.
        record.sLocation = location;
        record.Save();
    });
}

// `since` has no effect here: the packet holds the rows the fixed condition selects, whatever
// their age. The location column is left out, as the reading side supplies its own.
QString clsT_Comm::WriteXMLPacket(const QDateTime& since) {
    Q_UNUSED(since);
    return HistoryXml::Write(QStringLiteral("t_comm"),
                             QStringLiteral("SELECT * FROM t_comm WHERE location = ''"), {},
                             QStringLiteral("location"));
}

void clsT_Comm::ReadXMLPacket(const QString& packet, const QString& location) {
    const auto rows = HistoryXml::Read(packet, QStringLiteral("t_comm"));
    const QDateTime readAt = Clock::currentDateTime();
    HistoryXml::StoreAll(rows, [&](const Row& row) {
        const QDateTime occurred = row.Date(QStringLiteral("occurred"), readAt);
        // Trimmed before both calls below, so the lookup and the new record use the same text. A
        // row is added only when Find reports no match, so one that is already stored is not added
        // again.
        const QString code = row.String(QStringLiteral("msg")).trimmed();
        const bool isTest = row.Flag(QStringLiteral("isTest"));
        if (!Find(location, occurred, isTest, code))
            AddComm(location, code, occurred, isTest);
    });
}

// The limit looks at the start alone: a period that began before `since` is not in the packet,
// even if it ended later.
QString clsT_Mode::WriteXMLPacket(const QDateTime& since) {
    return HistoryXml::Write(QStringLiteral("t_mode"),
                             QStringLiteral("SELECT * FROM t_mode WHERE start >= ?"),
                             {HistoryXml::SinceText(since)});
}

void clsT_Mode::ReadXMLPacket(const QString& packet, const QString& location) {
    const auto rows = HistoryXml::Read(packet, QStringLiteral("t_mode"));
    const QDateTime readAt = Clock::currentDateTime();
    HistoryXml::StoreAll(rows, [&](const Row& row) {
        const QDateTime start = row.Date(QStringLiteral("start"), readAt);
        // An empty stop is a period still open where the packet was written; a row without
        // a stop field takes the time of reading, as every missing date does.
        const QDateTime stop =
            row.Text(QStringLiteral("stop")) ? row.Date(QStringLiteral("stop"), QDateTime()) : readAt;
        const double duration = row.Number(QStringLiteral("duration"));
        auto period =
            Find(location, start, row.Integer(QStringLiteral("mode")), row.Flag(QStringLiteral("isTest")));
        // Find hands back a record in either case, and IsNew tells whether it was stored before. A
        // new one starts as changed, so it is saved even when the packet adds neither a stop nor a
        // duration.
        bool changed = period->IsNew();
        // An open period in the packet never reopens one stored as closed.
        if (stop.isValid() && (!period->dtmstop.isValid() || period->dtmstop.secsTo(stop) != 0)) {
            // secsTo counts whole seconds, so stops less than a second apart, such as 10:00:00.000
            // and 10:00:00.400, count as equal and do not cause a save.
            period->dtmstop = stop;
            changed = true;
        }
        // Judged separately from the stop, so an open period can still bring a new duration. A row
        // without the field reads as 0.
        if (period->dDuration != duration) {
            period->dDuration = duration;
            changed = true;
        }
        // A period that matches the stored one is not written again, so rereading an unchanged
        // packet saves nothing here.
        if (changed)
            period->Save();
    });
}

QString clsT_Transition::WriteXMLPacket(const QDateTime& since) {
    return HistoryXml::Write(QStringLiteral("t_transition"),
                             QStringLiteral("SELECT * FROM t_transition WHERE occurred >= ?"),
                             {HistoryXml::SinceText(since)});
}

void clsT_Transition::ReadXMLPacket(const QString& packet, const QString& location) {
    const auto rows = HistoryXml::Read(packet, QStringLiteral("t_transition"));
    const QDateTime readAt = Clock::currentDateTime();
    // The lambda only passes the row's values to Find and ignores the result. Unlike a mode, a
    // transition has no further field to update afterwards.
    HistoryXml::StoreAll(rows, [&](const Row& row) {
        Find(location, row.Date(QStringLiteral("occurred"), readAt), row.Flag(QStringLiteral("isTest")),
             row.String(QStringLiteral("description")));
    });
}

} // namespace gDataFile
