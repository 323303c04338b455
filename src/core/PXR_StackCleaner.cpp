/*
 * Filters a stack's frames and rewrites the mangled ones as signatures. CleanStack sends each
 * frame down one of two paths, chosen by whether it contains an opening parenthesis: such frames
 * are kept or dropped whole, the others are split at '%' and rebuilt. ParseParams decodes the type
 * codes of both the result and the parameters, and marks in the name then decide the keywords
 * around them. On both paths an empty string means "drop this frame", and CleanStack leaves those
 * out while keeping the order of the rest.
 */
#include "core/PXR_StackCleaner.h"

#include "core/RuntimeException.h"

#include <QRegularExpression>

namespace {
// What ParseParams expects next. Normal reads a type code; the two name states collect characters
// up to '>'; each of the others consumes exactly one character, normally a digit, and returns to
// Normal.
enum class State { Normal, ClassName, EnumName, Signed, Unsigned, Floating, Array };

struct ArrayRecord {
    // Index that the next decoded form will take, since the array code comes before its element
    // type.
    qsizetype position;
    int dimensions;
};

// A character that is not a digit counts as 0 instead of failing, so a malformed size code still
// yields a form such as "int0".
int digitValue(QChar c) {
    return c.isDigit() ? c.digitValue() : 0;
}

// One comma fewer than there are dimensions: 1 gives "string()", 3 gives "string(,,)". The lower
// bound of 0 keeps the repeat count from going negative when the digit was 0 or unreadable.
QString withDimensions(const QString& form, int dimensions) {
    return form + QLatin1Char('(') + QString(std::max(dimensions - 1, 0), QLatin1Char(',')) +
           QLatin1Char(')');
}

bool isStartupFrame(const QString& frame) {
    if (frame == QLatin1String("_NewAppInstance") || frame == QLatin1String("_Main") ||
        frame == QLatin1String("% main"))
        return true;
    // The runtime's own frames: its namespace name, a period, and the member.
    static const QRegularExpression runtime(
        QStringLiteral(R"(\A[^.%]+\.(_RuntimeRegisterAppObject%%o<Application>|_RuntimeRun)\z)"));
    // Matched against the whole raw frame before it is split: the registration frame has three
    // sections and would otherwise be printed as an ordinary method.
    return runtime.match(frame).hasMatch();
}

void prefixFirst(QStringList& params, const QString& prefix) {
    if (!params.isEmpty())
        params.first().prepend(prefix);
}

void prefixLast(QStringList& params, const QString& prefix) {
    if (!params.isEmpty())
        params.last().prepend(prefix);
}

// Removes every `mark` from the name; true when there was one.
bool takeMark(QString& name, QChar mark) {
    if (!name.contains(mark))
        return false;
    name.remove(mark);
    return true;
}

// C++ frames that tell the reader nothing: the C runtime's start-up and the threads library,
// which have no parameter list because they are C functions; frames that could not be named,
// which are a module and an address ("./fulgara-simulator(+0x1a2b) [0x55d0c0de1a2b]"); and the
// exception's construction, which lies above the frame that threw.
bool isNoiseFrame(const QString& frame) {
    // CleanStack never brings such a frame here, as it routes names without a parenthesis to the
    // mangled path; the test serves direct callers of CleanNativeFrame.
    if (!frame.contains(QLatin1Char('(')))
        return true;
    static const QRegularExpression unnamed(QStringLiteral(R"(\[0x[0-9a-fA-F]+\]\z)"));
    if (unnamed.match(frame).hasMatch())
        return true;
    // "NilObjectException::RuntimeException(QString)" is an inherited constructor.
    static const QRegularExpression construction(
        QStringLiteral(R"(\A(?:[\w:]*::)?(\w*Exception)::(?:\1|RuntimeException)\()"));
    // The \1 in the pattern requires the function name to repeat the class name, so an exception's
    // constructor is dropped while its other methods stay.
    return construction.match(frame).hasMatch() || frame.startsWith(QLatin1String("StackTrace::capture("));
}

// Mangled frames carry no parameter list in parentheses; C++ frames always do.
bool isNativeFrame(const QString& frame) {
    return frame.contains(QLatin1Char('('));
}
} // namespace

// A single pass over the codes, one character at a time. "i4o<Window>f8" gives "int32", "Window",
// "double". Input that ends inside a name or before a size digit adds nothing for that last code.
QStringList PXR_StackCleaner::ParseParams(const QString& codes) {
    QStringList forms;
    QList<ArrayRecord> arrays;
    QList<qsizetype> byRef;
    QString collected;
    State state = State::Normal;

    for (const QChar c : codes) {
        switch (state) {
        case State::Normal:
            // Codes are matched without regard to case, so 'A' and 'a' both open an array.
            switch (c.toLower().unicode()) {
            case 'b':
                forms << QStringLiteral("boolean");
                break;
            case 's':
                forms << QStringLiteral("string");
                break;
            case 'c':
                forms << QStringLiteral("color");
                break;
            case 'i':
                state = State::Signed;
                break;
            case 'u':
                state = State::Unsigned;
                break;
            case 'f':
                state = State::Floating;
                break;
            case 'o':
                state = State::ClassName;
                break;
            case 'a':
                state = State::Array;
                break;
            case '&':
                // Like an array, this only notes the index of the form to come. Marks are applied
                // after the loop because an enumeration name replaces its whole form: in
                // "&i4<Color>" a "byref " added at once would be lost with "int32".
                byRef << forms.size();
                break;
            // An enumeration follows its integer code as a name in angle brackets: the name
            // stands for the type.
            case '<':
                state = State::EnumName;
                break;
            default:
                break;
            }
            break;
        case State::ClassName:
        case State::EnumName:
            if (c == QLatin1Char('>')) {
                // The integer form just added is overwritten, so "i4<Color>" yields one entry,
                // "Color". A class name, or an enumeration name with no form before it, is
                // appended instead.
                if (state == State::EnumName && !forms.isEmpty())
                    forms.last() = collected;
                else
                    forms << collected;
                collected.clear();
                state = State::Normal;
            } else if (c != QLatin1Char('<')) {
                collected += c;
            }
            break;
        case State::Signed:
            // The digit is a size in bytes and the form shows bits: "i4" becomes "int32".
            forms << QStringLiteral("int%1").arg(8 * digitValue(c));
            state = State::Normal;
            break;
        case State::Unsigned:
            forms << QStringLiteral("uint%1").arg(8 * digitValue(c));
            state = State::Normal;
            break;
        case State::Floating:
            if (c == QLatin1Char('4'))
                forms << QStringLiteral("single");
            else if (c == QLatin1Char('8'))
                forms << QStringLiteral("double");
            state = State::Normal;
            break;
        case State::Array:
            arrays << ArrayRecord{forms.size(), digitValue(c)};
            state = State::Normal;
            break;
        }
    }

    // A record whose element had an unlisted code points past the end: nothing to mark.
    for (const ArrayRecord& array : arrays) {
        if (array.position < forms.size())
            forms[array.position] = withDimensions(forms[array.position], array.dimensions);
    }
    for (const qsizetype position : byRef) {
        if (position < forms.size())
            forms[position].prepend(QLatin1String("byref "));
    }
    return forms;
}

// Traced example: "Shape.Area%f8%o<Shape>b" splits into name, result and parameters; the leading
// "Shape" matches the name's first part and is removed, giving "Function Shape.Area( boolean ) as
// double".
QString PXR_StackCleaner::CleanMangledFunction(const QString& frame) {
    if (isStartupFrame(frame))
        return {};
    const QStringList sections = frame.split(QLatin1Char('%'));
    // Fewer than two '%' means no result and parameter sections, which also drops plain C function
    // names that CleanStack sends this way.
    if (sections.size() < 3)
        return {};

    QString name = sections.at(0);
    QString resultType;
    if (!sections.at(1).isEmpty()) {
        const QStringList result = ParseParams(sections.at(1));
        if (!result.isEmpty())
            resultType = result.last();
    }
    QStringList params = ParseParams(sections.at(2));

    // Must run before the prefixes below: if the receiver were the only parameter, "assigns "
    // would be put on it and the comparison with the class name would fail. The marks are also
    // stripped here so that they don't show in the printed name.
    if (takeMark(name, QLatin1Char('$'))) {
        prefixFirst(params, QStringLiteral("extends "));
    } else if (!params.isEmpty() &&
               name.section(QLatin1Char('.'), 0, 0).compare(params.first(), Qt::CaseInsensitive) == 0) {
        params.removeFirst(); // the object the method was called on
    }
    if (takeMark(name, QLatin1Char('=')))
        prefixLast(params, QStringLiteral("assigns "));
    if (takeMark(name, QLatin1Char('*')))
        prefixLast(params, QStringLiteral("paramarray "));

    QString kind;
    // The event mark wins over the result type, yet an event with a result still gets its "as"
    // part below.
    if (takeMark(name, QLatin1Char('#')))
        kind = QStringLiteral("Event");
    else
        kind = resultType.isEmpty() ? QStringLiteral("Sub") : QStringLiteral("Function");

    QString text = kind + QLatin1Char(' ') + name;
    text += params.isEmpty() ? QStringLiteral("()")
                             : QLatin1String("( ") + params.join(QLatin1String(", ")) + QLatin1String(" )");
    if (!resultType.isEmpty())
        text += QLatin1String(" as ") + resultType;
    return text;
}

QString PXR_StackCleaner::CleanNativeFrame(const QString& frame) {
    return isNoiseFrame(frame) ? QString() : frame;
}

QStringList PXR_StackCleaner::CleanStack(const QStringList& frames) {
    QStringList out;
    for (const QString& frame : frames) {
        const QString readable = isNativeFrame(frame) ? CleanNativeFrame(frame) : CleanMangledFunction(frame);
        if (!readable.isEmpty())
            out << readable;
    }
    return out;
}

QStringList PXR_StackCleaner::CleanStack(const RuntimeException& error) {
    return CleanStack(error.Stack());
}
