#include "prefs/PrefsXmlReader.h"

#include <QDomDocument>
#include <QStringDecoder>
#include <QXmlStreamReader>

namespace {
bool HoldsText(const QDomNode& element) {
    static const char* const kTextElements[] = {"string", "integer", "double", "boolean",
                                                "color",  "file",    "key"};
    const QString name = element.nodeName();
    for (const char* candidate : kTextElements) {
        if (name.compare(QLatin1String(candidate), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool IsBlank(QStringView text) {
    for (QChar c : text) {
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
            return false;
    }
    return true;
}

void AppendText(QDomDocument& doc, QDomNode& parent, QStringView text) {
    if (parent.isDocument())
        return; // text outside the root element is layout only
    QDomNode last = parent.lastChild();
    if (last.isText()) {
        last.toText().appendData(text.toString());
        return;
    }
    parent.appendChild(doc.createTextNode(text.toString()));
}

// Drops the whitespace-only text that stands between the children of a container.
void DropLayoutText(QDomNode& element) {
    if (HoldsText(element))
        return;
    QDomNode child = element.firstChild();
    while (!child.isNull()) {
        QDomNode next = child.nextSibling();
        if (child.isText() && IsBlank(child.nodeValue()))
            element.removeChild(child);
        child = next;
    }
}
} // namespace

QString PrefsXmlReader::DecodeUtf8(const QByteArray& bytes, bool* damaged) {
    // Each invalid byte becomes U+FFFD; so does a sequence cut short at the end.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (damaged)
        *damaged = decoder.hasError();
    if (!decoder.hasError())
        return text;
    // Where XML allows a replacement character, it stands for the damaged bytes; in markup
    // and outside the root element it would make the whole file malformed, so it goes.
    // "<" and ">" are never part of a multi-byte sequence, so they are found as they were.
    QString out;
    out.reserve(text.size());
    bool markup = false;
    int depth = 0;
    qsizetype tagStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!markup && c == u'<') {
            markup = true;
            tagStart = out.size();
        }
        if (c == QChar::ReplacementCharacter && (markup || depth == 0))
            continue;
        out += c;
        if (markup && c == u'>') {
            markup = false;
            const QStringView tag = QStringView(out).sliced(tagStart);
            if (tag.startsWith(u"</"))
                --depth;
            else if (!tag.startsWith(u"<?") && !tag.startsWith(u"<!") && !tag.endsWith(u"/>"))
                ++depth;
        }
    }
    return out;
}

QDomDocument PrefsXmlReader::Parse(const QString& text, QString* error) {
    QXmlStreamReader reader(text);
    reader.setNamespaceProcessing(false);
    // A default-constructed document is a null node that ignores appendChild(); the
    // named constructor makes a real, empty one.
    QDomDocument doc{QString()};
    QDomNode current = doc;
    int depth = 0;
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return QDomDocument();
    };

    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (++depth > kMaxDepth)
                return fail(QStringLiteral("elements nested too deeply"));
            QDomElement element = doc.createElement(reader.qualifiedName().toString());
            current.appendChild(element);
            current = element;
            break;
        }
        case QXmlStreamReader::EndElement:
            DropLayoutText(current);
            current = current.parentNode();
            --depth;
            break;
        case QXmlStreamReader::Characters:
            AppendText(doc, current, reader.text());
            break;
        default:
            // Declaration, DTD, comments, processing instructions and unresolved entity
            // references carry nothing a value reader may see.
            break;
        }
    }
    if (reader.hasError())
        return fail(reader.errorString());
    if (doc.documentElement().isNull())
        return fail(QStringLiteral("no root element"));
    return doc;
}
