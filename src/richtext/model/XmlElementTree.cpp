#include "richtext/model/XmlElementTree.h"

#include <QLocale>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace XmlElementTree {
namespace {

bool isXmlChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

bool isAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Names are the program's constants or a host's element names; only ASCII name characters
// are kept, which every XML reader accepts.
QString xmlSafeName(QStringView name) {
    QString out;
    out.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        const bool startChar = isAsciiLetter(c) || c == u'_';
        const bool laterChar = startChar || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
        out += (i == 0 ? startChar : laterChar) ? c : QChar(u'_');
    }
    if (out.isEmpty())
        out = QStringLiteral("_");
    return out;
}

// Base64 or hexadecimal digits: text that is written as it stands, needing neither a
// character dropped nor one escaped.
bool isPlainText(const QByteArray& text) {
    return std::all_of(text.cbegin(), text.cend(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
               c == '/' || c == '=';
    });
}

// `out` is the text the writer writes to, which it appends to as it goes: a large plain
// Latin-1 value is appended there directly, as the writer would write it, rather than
// copied twice more on its way.
void writeOpening(QXmlStreamWriter& writer, QString& out, const XmlElement& element) {
    writer.writeStartElement(xmlSafeName(element.name()));
    for (const auto& [name, value] : element.attributes()) {
        const QByteArray* latin1 = value.isEmpty() ? element.latin1Attribute(name) : nullptr;
        if (latin1 && isPlainText(*latin1)) {
            out += u' ';
            out += xmlSafeName(name);
            out += QLatin1StringView("=\"");
            out += QLatin1StringView(*latin1);
            out += u'"';
        } else {
            writer.writeAttribute(xmlSafeName(name),
                                  xmlSafeText(latin1 ? QString::fromLatin1(*latin1) : value));
        }
    }
    if (element.text().isEmpty())
        return;
    // A reader turns a raw carriage return in text into a line feed; as a character
    // reference it comes back as written.
    const QStringList parts = xmlSafeText(element.text()).split(u'\r');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            writer.writeEntityReference(QStringLiteral("#13"));
        if (!parts[i].isEmpty())
            writer.writeCharacters(parts[i]);
    }
}

// Values up to this many characters are shared between elements.
constexpr qsizetype kLongestSharedValue = 16;

[[noreturn]] void refuse(const QXmlStreamReader& reader, const QString& why) {
    throw XmlException(QStringLiteral("Malformed XML at line %1, column %2: %3")
                           .arg(reader.lineNumber())
                           .arg(reader.columnNumber())
                           .arg(why));
}

// The longest prefix of `text` from `start` that has the form of a decimal number.
qsizetype numberEnd(QStringView text, qsizetype start) {
    auto isDigit = [&](qsizetype i) {
        return i < text.size() && text[i] >= u'0' && text[i] <= u'9';
    };
    qsizetype i = start;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    const qsizetype mantissaStart = i;
    while (isDigit(i))
        ++i;
    qsizetype digits = i - mantissaStart;
    if (i < text.size() && text[i] == u'.') {
        const qsizetype fractionStart = i + 1;
        qsizetype j = fractionStart;
        while (isDigit(j))
            ++j;
        if (digits > 0 || j > fractionStart) {
            digits += j - fractionStart;
            i = j;
        }
    }
    if (digits == 0)
        return start;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < text.size() && (text[j] == u'+' || text[j] == u'-'))
            ++j;
        if (isDigit(j)) {
            while (isDigit(j))
                ++j;
            i = j;
        }
    }
    return i;
}

} // namespace

QString xmlSafeText(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            const char32_t code = QChar::surrogateToUcs4(c, text[i + 1]);
            if (isXmlChar(code)) {
                out += c;
                out += text[i + 1];
            }
            ++i;
            continue;
        }
        if (isXmlChar(c.unicode()) && !c.isSurrogate())
            out += c;
    }
    return out;
}

namespace {

// The characters of the Latin-1 values in the tree, which make most of a document of
// large pictures.
qsizetype latin1Length(const XmlElement& root) {
    qsizetype length = 0;
    std::vector<const XmlElement*> pending{&root};
    while (!pending.empty()) {
        const XmlElement* element = pending.back();
        pending.pop_back();
        for (const auto& [name, value] : element->attributes()) {
            if (const QByteArray* latin1 = value.isEmpty() ? element->latin1Attribute(name) : nullptr)
                length += latin1->size();
        }
        for (qsizetype i = 0; i < element->childCount(); ++i)
            pending.push_back(element->child(i));
    }
    return length;
}

} // namespace

QString write(const XmlElement& root) {
    QString out;
    // Room for the large values and a sixteenth more, so that the text of a document of
    // large pictures is not grown to twice its size on the way.
    if (const qsizetype large = latin1Length(root); large > 0)
        out.reserve(large + large / 16 + 64 * 1024);
    QXmlStreamWriter writer(&out);
    writer.setAutoFormatting(false);
    writer.writeStartDocument();
    // Depth-first without recursion: a tree built in code may nest deeper than any stack.
    struct Frame {
        const XmlElement* element;
        qsizetype next;
    };
    std::vector<Frame> stack;
    writeOpening(writer, out, root);
    stack.push_back({&root, 0});
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next < frame.element->childCount()) {
            const XmlElement* child = frame.element->child(frame.next++);
            writeOpening(writer, out, *child);
            stack.push_back({child, 0});
        } else {
            writer.writeEndElement();
            stack.pop_back();
        }
    }
    writer.writeEndDocument();
    return out;
}

namespace {

// A long attribute value of Base64 characters only, as a picture's pixels are written: the
// reader is never given it (it would hold it twice over as it reads, and once more in the
// element), and the element takes it as Latin-1 text straight from the caller's text.
struct PlainValue {
    QString name;
    // The value's first character and its closing quote.
    qsizetype start;
    qsizetype end;
};

// Values shorter than this are read by Qt's reader as any other.
constexpr qsizetype kShortestPlainValue = 4096;

bool isBase64Char(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'+' ||
           u == u'/' || u == u'=';
}

// The name before the "=" that precedes the quote at `quote`, or the empty text.
QString attributeNameBefore(QStringView text, qsizetype quote) {
    qsizetype i = quote - 1;
    const auto isBlank = [](QChar c) {
        return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
    };
    while (i >= 0 && isBlank(text[i]))
        --i;
    if (i < 0 || text[i] != u'=')
        return {};
    --i;
    while (i >= 0 && isBlank(text[i]))
        --i;
    const qsizetype end = i + 1;
    while (i >= 0 && !isBlank(text[i]) && text[i] != u'<' && text[i] != u'"' && text[i] != u'\'')
        --i;
    return text.sliced(i + 1, end - i - 1).toString();
}

// Qt's reader checks each attribute of a start tag against every one before it, so a tag of
// n attributes costs n² comparisons: one tag of 100,000 attributes on the clipboard would
// hold the program for minutes. The attributes of each tag are counted before Qt reads
// the text, in one pass: outside quotes, every "=" of a tag starts a value. The same pass
// finds the long plain values. True when a tag has too many attributes.
bool scanTags(QStringView text, std::vector<PlainValue>& plainValues) {
    enum class State { Text, Tag, Skipped };
    State state = State::Text;
    QStringView end;
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (state) {
        case State::Text:
            if (c != u'<')
                break;
            for (const auto& [open, close] : {std::pair<QStringView, QStringView>{u"<!--", u"-->"},
                                              {u"<![CDATA[", u"]]>"},
                                              {u"<?", u"?>"}}) {
                if (text.mid(i).startsWith(open)) {
                    state = State::Skipped;
                    end = close;
                    i += open.size() - 1;
                    break;
                }
            }
            if (state == State::Text) {
                state = State::Tag;
                count = 0;
            }
            break;
        case State::Tag:
            if (c == u'"' || c == u'\'') {
                const qsizetype start = i + 1;
                qsizetype j = start;
                bool plain = true;
                for (; j < text.size() && text[j] != c; ++j)
                    plain = plain && isBase64Char(text[j]);
                if (plain && j < text.size() && j - start >= kShortestPlainValue) {
                    if (QString name = attributeNameBefore(text, i); !name.isEmpty())
                        plainValues.push_back({std::move(name), start, j});
                }
                i = j;
            } else if (c == u'=' && ++count > kMaxAttributes) {
                return true;
            } else if (c == u'>') {
                state = State::Text;
            }
            break;
        case State::Skipped:
            if (text.mid(i).startsWith(end)) {
                i += end.size() - 1;
                state = State::Text;
            }
            break;
        }
    }
    return false;
}

} // namespace

namespace {

// The reader's one walk over the text. Without handlers it builds the whole tree; with
// them each element is offered to `handler` as its end tag is read and leaves the tree
// when the handler takes it. The long plain values are passed over, the reader seeing them
// empty; with `keepValues` each element takes its own from the text.
XmlElement walk(const QString& text, const std::vector<PlainValue>& plainValues, bool keepValues,
                const RootHandler* onRoot, const ElementHandler* handler) {
    // Fed a slice at a time: the reader keeps its own copy of whatever it is given, and
    // a copy of a large text would cost as much as a document made from it.
    constexpr qsizetype kSlice = 64 * 1024;
    QXmlStreamReader reader;
    qsizetype fed = 0;
    // Where each value passed over would stand in what the reader was given.
    std::vector<qsizetype> passedAt;
    passedAt.reserve(plainValues.size());
    qsizetype passedLength = 0;
    const auto feed = [&] {
        const PlainValue* next =
            passedAt.size() < plainValues.size() ? &plainValues[passedAt.size()] : nullptr;
        qsizetype end = std::min(text.size(), fed + kSlice);
        if (next && next->start < end)
            end = next->start;
        // A slice never ends between the halves of a pair.
        if (end < text.size() && end > fed + 1 && text[end - 1].isHighSurrogate())
            --end;
        if (end > fed)
            reader.addData(QStringView(text).sliced(fed, end - fed).toString());
        fed = end;
        if (next && fed == next->start) {
            passedAt.push_back(fed - passedLength);
            passedLength += next->end - next->start;
            fed = next->end;
        }
    };
    // The values passed over that went to elements already read.
    size_t taken = 0;
    feed();
    // Names, and the short values that repeat in every paragraph ("Arial", "1", "True"),
    // are held once and shared by every element: a document of many small paragraphs
    // would otherwise hold each of them again in every one.
    QSet<QString> shared;
    const auto share = [&shared](QStringView view) {
        QString value = view.toString();
        if (view.size() > kLongestSharedValue)
            return value;
        const auto found = shared.constFind(value);
        if (found != shared.cend())
            return *found;
        shared.insert(value);
        return value;
    };
    // Names stay as written: the editor's elements carry no namespaces, and a prefix
    // without a declaration is no reason to refuse a text.
    reader.setNamespaceProcessing(false);
    XmlElement root;
    bool haveRoot = false;
    std::vector<XmlElement*> open;
    while (true) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (reader.error() == QXmlStreamReader::PrematureEndOfDocumentError && fed < text.size()) {
            feed();
            continue;
        }
        if (token == QXmlStreamReader::Invalid || reader.atEnd())
            break;
        switch (token) {
        case QXmlStreamReader::StartElement: {
            if (open.size() >= size_t(kMaxDepth))
                refuse(reader, QStringLiteral("elements nested deeper than %1 levels").arg(kMaxDepth));
            XmlElement* element;
            const bool isRoot = !haveRoot;
            if (isRoot) {
                root.setName(share(reader.qualifiedName()));
                element = &root;
                haveRoot = true;
            } else {
                element = &open.back()->appendChild(share(reader.qualifiedName()));
            }
            const QXmlStreamAttributes attributes = reader.attributes();
            for (const QXmlStreamAttribute& attribute : attributes)
                element->setAttribute(share(attribute.qualifiedName()), share(attribute.value()));
            // The values passed over before this tag's end are its own: each earlier tag took
            // its own when it was read.
            for (; taken < passedAt.size() && passedAt[taken] < reader.characterOffset(); ++taken) {
                const PlainValue& value = plainValues[taken];
                if (keepValues && element->hasAttribute(value.name))
                    element->setLatin1Attribute(
                        value.name,
                        QStringView(text).sliced(value.start, value.end - value.start).toLatin1());
            }
            open.push_back(element);
            if (isRoot && onRoot && *onRoot)
                (*onRoot)(root);
            break;
        }
        case QXmlStreamReader::EndElement: {
            XmlElement* element = open.back();
            open.pop_back();
            // An element that ends is its parent's last child.
            if (!open.empty() && handler && *handler && (*handler)(*open.back(), *element, qsizetype(open.size())))
                open.back()->removeLastChild();
            break;
        }
        case QXmlStreamReader::Characters:
            if (!open.empty())
                open.back()->appendText(reader.text());
            break;
        case QXmlStreamReader::DTD:
            refuse(reader, QStringLiteral("document type declarations are not accepted"));
        case QXmlStreamReader::EntityReference:
            refuse(reader, QStringLiteral("unresolved entity \"%1\"").arg(reader.name()));
        default:
            break;
        }
    }
    if (reader.hasError())
        refuse(reader, reader.errorString());
    if (!haveRoot)
        refuse(reader, QStringLiteral("no element"));
    return root;
}

std::vector<PlainValue> checkedPlainValues(QStringView text) {
    std::vector<PlainValue> plainValues;
    if (scanTags(text, plainValues))
        throw XmlException(
            QStringLiteral("XML text with an element of more than %1 attributes").arg(kMaxAttributes));
    return plainValues;
}

} // namespace

XmlElement read(QStringView text) {
    return read(text.toString());
}

XmlElement read(const QString& text) {
    return walk(text, checkedPlainValues(text), true, nullptr, nullptr);
}

XmlElement read(const QString& text, const RootHandler& onRoot, const ElementHandler& handler) {
    const std::vector<PlainValue> plainValues = checkedPlainValues(text);
    // Checked whole first, keeping nothing: a text refused reaches no handler.
    const ElementHandler dropEverything = [](XmlElement&, XmlElement&, qsizetype) { return true; };
    walk(text, plainValues, false, nullptr, &dropEverything);
    return walk(text, plainValues, true, &onRoot, &handler);
}

double toNumber(QStringView text) {
    qsizetype start = 0;
    while (start < text.size() && (text[start] == u' ' || text[start] == u'\t'))
        ++start;
    const qsizetype end = numberEnd(text, start);
    if (end == start)
        return 0.0;
    // from_chars reads no leading "+" and is independent of the process locale.
    QStringView number = text.mid(start, end - start);
    bool negative = false;
    if (number.front() == u'+' || number.front() == u'-') {
        negative = number.front() == u'-';
        number = number.mid(1);
    }
    const QByteArray latin = number.toLatin1();
    double value = 0.0;
    const auto result = std::from_chars(latin.constData(), latin.constData() + latin.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Out of range is either an overflow or an underflow; the exponent's sign tells.
        const qsizetype exponent = latin.indexOf('e') >= 0 ? latin.indexOf('e') : latin.indexOf('E');
        const bool underflow = exponent >= 0 && exponent + 1 < latin.size() && latin[exponent + 1] == '-';
        value = underflow ? 0.0 : std::numeric_limits<double>::max();
    } else if (!std::isfinite(value)) {
        value = std::numeric_limits<double>::max();
    }
    return negative ? -value : value;
}

qint64 toInteger(QStringView text) {
    const double value = std::trunc(toNumber(text));
    // 2^63 is exactly representable; everything from it up does not fit.
    constexpr double kLimit = 9223372036854775808.0;
    if (value >= kLimit)
        return std::numeric_limits<qint64>::max();
    if (value < -kLimit)
        return std::numeric_limits<qint64>::min();
    return qint64(value);
}

QString fromNumber(double value) {
    if (std::isnan(value))
        return QStringLiteral("0");
    if (std::isinf(value))
        value = value > 0 ? std::numeric_limits<double>::max() : -std::numeric_limits<double>::max();
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace XmlElementTree
