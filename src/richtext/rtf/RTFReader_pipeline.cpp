// The reader's pipeline: the header/document split, the token loop and the group handling.
#include "richtext/rtf/RTFReader.h"
#include "richtext/rtf/RTFTokenScanner.h"

namespace {

const QByteArray kUtf8ByteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");
const QByteArray kReplacementCharacter = QByteArrayLiteral("\xEF\xBF\xBD");

bool isEscaped(const QByteArray& text, qsizetype pos) {
    qsizetype count = 0;
    for (qsizetype i = pos - 1; i >= 0 && text[i] == '\\'; --i)
        ++count;
    return count % 2 == 1;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// One argument of a field instruction: a quoted text or a blank-delimited word.
struct FieldArgument {
    QByteArray text;
    bool quoted = false;
};

QList<FieldArgument> fieldArguments(const QByteArray& instruction) {
    QList<FieldArgument> arguments;
    qsizetype i = 0;
    const qsizetype n = instruction.size();
    while (i < n) {
        while (i < n && isBlank(instruction[i]))
            ++i;
        if (i >= n)
            break;
        if (instruction[i] == '"') {
            const qsizetype close = instruction.indexOf('"', i + 1);
            const qsizetype end = close < 0 ? n : close;
            arguments.append({instruction.mid(i + 1, end - i - 1), true});
            i = end + 1;
        } else {
            qsizetype end = i;
            while (end < n && !isBlank(instruction[end]))
                ++end;
            arguments.append({instruction.mid(i, end - i), false});
            i = end;
        }
    }
    return arguments;
}

// The target of a HYPERLINK instruction: its first argument that is neither a switch nor
// the text of a switch that takes one (a tip, a frame name).
QByteArray hyperlinkTarget(const QByteArray& arguments) {
    bool switchArgumentNext = false;
    for (const FieldArgument& argument : fieldArguments(arguments)) {
        if (!argument.quoted && argument.text.startsWith('\\')) {
            const QByteArray name = argument.text.mid(1).toLower();
            switchArgumentNext = name == "o" || name == "t" || name == "m";
            continue;
        }
        if (switchArgumentNext) {
            switchArgumentNext = false;
            continue;
        }
        return argument.text;
    }
    return {};
}

} // namespace

void RTFReader::parse(const QByteArray& rtf) {
    reset();
    lastToken.clear();
    mPendingHighSurrogate = -1;
    mPictureData.clear();
    mStyleWords.clear();
    QByteArray text = rtf.startsWith(kUtf8ByteOrderMark) ? rtf.mid(kUtf8ByteOrderMark.size()) : rtf;
    text = convertBinaryCommands(text);
    text = text.trimmed();
    text = makeSubsitutions(text);
    text = removeReturns(text);
    if (StartOfParsing)
        StartOfParsing();
    // The outer braces, whatever the first and last bytes are.
    text = text.size() >= 2 ? text.mid(1, text.size() - 2) : QByteArray();
    text = stripCommentGroups(text);
    parseHeaderAndDocument(text);
    text = QByteArray(); // the header and the document hold it now
    parseHeader();
    parseDocument();
    if (EndOfParsing)
        EndOfParsing(documentAttributes);
}

void RTFReader::reset() {
    header.clear();
    document.clear();
    colors.clear();
    headerGroups.clear();
    fonts.clear();
    styles.clear();
    styleIndex.clear();
}

void RTFReader::parseHeaderAndDocument(const QByteArray& text) {
    const qint64 n = findheaderEnd(text);
    header = text.left(n);
    document = text.mid(n);
}

qint64 RTFReader::findheaderEnd(const QByteArray& text) {
    static const char* const kWords[] = {"\\*\\generator", "\\*\\rsidtbl", "\\*\\revtbl", "\\*\\listtable",
                                         "\\stylesheet",   "\\colortbl",   "\\filetbl",   "\\fonttbl"};
    qsizetype found = -1;
    for (const char* word : kWords) {
        found = RTFTokenScanner::find(text, word);
        if (found >= 0)
            break;
    }
    if (found < 0)
        return 0;
    qint64 depth = 1;
    for (qsizetype i = found; i < text.size(); ++i) {
        if (text[i] == '{') {
            ++depth;
        } else if (text[i] == '}') {
            if (depth == 1)
                return i + 1;
            --depth;
        }
    }
    return text.size();
}

QList<QByteArray> RTFReader::findGroups(const QByteArray& text) {
    QList<QByteArray> result;
    QByteArray pending;
    qint64 depth = 0;
    qsizetype groupStart = 0;
    qsizetype restStart = 0;
    qsizetype runStart = -1; // an open run of bytes that joins the pending text
    const auto closeRun = [&](qsizetype end) {
        if (runStart >= 0)
            pending += QByteArrayView(text).sliced(runStart, end - runStart);
        runStart = -1;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if ((c == '{' || c == '}') && !isEscaped(text, i)) {
            closeRun(i);
            if (c == '{') {
                if (depth == 0) {
                    if (!pending.isEmpty())
                        result.append(pending);
                    pending.clear();
                    groupStart = i;
                    // The text before is taken: a group never closed must not bring it again.
                    restStart = i;
                }
                ++depth;
            } else {
                if (depth == 1) {
                    const QByteArray group = text.mid(groupStart, i - groupStart + 1);
                    if (!group.isEmpty() && !group.startsWith("{\\*\\"))
                        result.append(group);
                    restStart = i + 1;
                }
                --depth;
            }
        } else if (depth == 0 && runStart < 0) {
            runStart = i;
        }
    }
    result.append(text.mid(restStart));
    return result;
}

void RTFReader::parseHeader() {
    headerGroups = findGroups(header);
    for (const QByteArray& piece : std::as_const(headerGroups)) {
        const QByteArray g = stripGroup(piece);
        if (startsWith(g, "\\rtf"))
            parsePreamble(g);
        else if (startsWith(g, "\\fonttbl"))
            parseFonts(g);
        else if (startsWith(g, "\\colortbl"))
            parseColors(g);
        else if (startsWith(g, "\\stylesheet"))
            parseStyles(g);
    }
}

void RTFReader::parseDocument() {
    QList<QByteArray> pieces = findGroups(document);
    if (pieces.isEmpty())
        pieces.append(document);
    pieces = processGroups(pieces);
    qsizetype total = 0;
    for (const QByteArray& piece : std::as_const(pieces))
        total += piece.size();
    QByteArray joined;
    joined.reserve(total);
    for (const QByteArray& piece : std::as_const(pieces))
        joined += piece;
    pieces.clear();
    processText(joined);
}

QList<QByteArray> RTFReader::processGroups(const QList<QByteArray>& pieces) {
    // Walked from the last piece to the first, as the events are raised in that order.
    std::vector<bool> keep(size_t(pieces.size()), true);
    for (qsizetype i = pieces.size() - 1; i >= 0; --i) {
        const QByteArrayView g = stripGroupView(pieces[i]);
        if (startsWith(g, "\\info")) {
            if (InfoGroupSegment)
                InfoGroupSegment(pieces[i]);
            keep[size_t(i)] = false;
        } else if (startsWith(g, "\\footer") || startsWith(g, "\\header")) {
            keep[size_t(i)] = false;
        }
    }
    QList<QByteArray> kept;
    kept.reserve(pieces.size());
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (keep[size_t(i)])
            kept.append(pieces[i]);
    }
    return kept;
}

void RTFReader::processText(const QByteArray& text) {
    using RTFTokenScanner::Kind;
    const qint64 size = text.size();
    qint64 lastPos = 0;
    RTFTokenScanner::Token token;
    while (lastPos < size && RTFTokenScanner::next(text, qsizetype(lastPos), true, token)) {
        if (token.start > lastPos) {
            lastText = text.mid(qsizetype(lastPos), qsizetype(token.start - lastPos));
            addToSkipText(lastText);
            flushPendingSurrogate();
            collectPictureData(lastText);
            if (!skipping)
                EmitTextSegment(lastText);
        }
        qint64 scanEnd = token.end;
        if (token.kind == Kind::FieldStart) {
            flushPendingSurrogate();
            fieldFlag = true;
            processGroupStart();
            fieldStackLevel = stackLevel;
        } else if (token.kind == Kind::HexEscape) {
            const int code = RTFUtilities::readHexPair(QByteArrayView(text).sliced(token.start + 2, 2));
            lastToken = text.mid(token.start, 4);
            int trail = -1;
            if (mDecoder.isLeadByte(escapeEncoding(), code)) {
                // A lead byte of a two-byte set takes the next escape or the next plain byte.
                if (scanEnd + 3 < size && text[scanEnd] == '\\' && text[scanEnd + 1] == '\'' &&
                    RTFTokenScanner::isHexDigit(text[scanEnd + 2]) &&
                    RTFTokenScanner::isHexDigit(text[scanEnd + 3])) {
                    trail = RTFUtilities::readHexPair(QByteArrayView(text).sliced(qsizetype(scanEnd + 2), 2));
                    scanEnd += 4;
                } else if (scanEnd < size && text[scanEnd] != '\\' && text[scanEnd] != '{' &&
                           text[scanEnd] != '}') {
                    trail = uchar(text[scanEnd]);
                    scanEnd += 1;
                }
            }
            addToSkipText(text.mid(token.start, qsizetype(scanEnd - token.start)));
            flushPendingSurrogate();
            processEscapedCharacter(code, trail);
        } else {
            // The word and its number refer into `text` without a copy; what outlives this
            // loop (events, the skip text, lastToken) takes its own.
            const QByteArray tokenText =
                QByteArray::fromRawData(text.constData() + token.start, token.end - token.start);
            addToSkipText(tokenText);
            QByteArray command;
            QByteArray parameter;
            splitToken(tokenText, command, parameter);
            const qint64 count = processToken(command, parameter);
            scanEnd += calculateSkip(text, scanEnd + 1, count);
        }
        lastPos = scanEnd;
    }
    if (lastPos <= size) {
        lastText = text.mid(qsizetype(lastPos));
        if (!lastText.isEmpty()) {
            flushPendingSurrogate();
            EmitTextSegment(lastText);
        }
    }
    flushPendingSurrogate();
    lastToken = QByteArray(lastToken.constData(), lastToken.size());
}

namespace {

// Where the word and its number lie in a token; false when it holds no control word.
bool commandBounds(QByteArrayView token, qsizetype& start, qsizetype& end, qsizetype& parameterEnd) {
    using RTFTokenScanner::isDigit;
    using RTFTokenScanner::isLetter;
    qsizetype letters = -1;
    for (qsizetype i = 0; i + 1 < token.size(); ++i) {
        if (token[i] == '\\' && isLetter(token[i + 1])) {
            letters = i + 1;
            break;
        }
    }
    if (letters < 0)
        return false;
    start = letters - 1;
    if (start >= 2 && token[start - 1] == '*' && token[start - 2] == '\\')
        start -= 2;
    end = letters;
    while (end < token.size() && isLetter(token[end]))
        ++end;
    qsizetype p = end;
    // The number: sign, digits and decimal points, then at most one blank.
    if (p + 1 < token.size() && token[p] == '-' && (isDigit(token[p + 1]) || token[p + 1] == '.'))
        ++p;
    while (p < token.size() && (isDigit(token[p]) || token[p] == '.'))
        ++p;
    if (p < token.size() && token[p] == ' ')
        ++p;
    parameterEnd = p;
    return true;
}

} // namespace

void RTFReader::parseCommand(const QByteArray& token, QByteArray& command, QByteArray& parameter) {
    qsizetype start = 0, end = 0, parameterEnd = 0;
    if (!commandBounds(token, start, end, parameterEnd)) {
        command = token;
        parameter.clear();
        return;
    }
    command = token.mid(start, end - start);
    parameter = token.mid(end, parameterEnd - end);
}

void RTFReader::splitToken(const QByteArray& token, QByteArray& command, QByteArray& parameter) {
    qsizetype start = 0, end = 0, parameterEnd = 0;
    if (!commandBounds(token, start, end, parameterEnd)) {
        command = token;
        parameter.clear();
        return;
    }
    command = QByteArray::fromRawData(token.constData() + start, end - start);
    parameter = QByteArray::fromRawData(token.constData() + end, parameterEnd - end);
}

qint64 RTFReader::processToken(const QByteArray& command, const QByteArray& parameter) {
    const bool unicode =
        command.size() == 2 && command[0] == '\\' && RTFTokenScanner::lower(command[1]) == 'u';
    if (!unicode)
        flushPendingSurrogate();
    qint64 skip = 0;
    const auto handler = commandDictionary.constFind(command);
    if (handler != commandDictionary.constEnd()) {
        (this->*handler.value())(command, parameter);
    } else if (unicode) {
        processUnicode(parameter);
        skip = currentStyleAttributes->unicodeSkipCount;
    } else if (command.startsWith("\\'")) {
        processEscapedCharacter(RTFUtilities::readHexPair(QByteArrayView(command).sliced(2)));
    } else if (stackLevel >= skipLevel) {
        // inside a skipped group: nothing
    } else if (isSkipGroup(lastToken, command)) {
        skipping = true;
        skipGroup = QByteArray(command.constData(), command.size());
        skipGroup.append(parameter.constData(), parameter.size());
        skipLevel = stackLevel;
    } else if (CommandSegment) {
        CommandSegment(QByteArray(command.constData(), command.size()),
                       QByteArray(parameter.constData(), parameter.size()));
    }
    lastToken = command;
    return skip;
}

void RTFReader::processUnicode(const QByteArray& parameter) {
    qint64 value = RTFUtilities::leadingNumber(parameter);
    if (value < 0)
        value += 65536;
    if (value >= 0xD800 && value <= 0xDBFF) {
        flushPendingSurrogate();
        mPendingHighSurrogate = value;
        return;
    }
    if (value >= 0xDC00 && value <= 0xDFFF) {
        if (mPendingHighSurrogate < 0) {
            EmitTextSegment(kReplacementCharacter);
            return;
        }
        const qint64 codePoint = 0x10000 + ((mPendingHighSurrogate - 0xD800) << 10) + (value - 0xDC00);
        mPendingHighSurrogate = -1;
        EmitTextSegment(utf8OfCodePoint(codePoint));
        return;
    }
    flushPendingSurrogate();
    EmitTextSegment(utf8OfCodePoint(value));
}

void RTFReader::flushPendingSurrogate() {
    if (mPendingHighSurrogate < 0)
        return;
    mPendingHighSurrogate = -1;
    EmitTextSegment(kReplacementCharacter);
}

bool RTFReader::isSkipGroup(const QByteArray& previousToken, const QByteArray& command) const {
    if (previousToken != "{")
        return false;
    if (command.startsWith("\\*"))
        return true;
    return skipGroups.contains(command);
}

void RTFReader::EmitTextSegment(const QByteArray& text) {
    if (fldinstFlag)
        fldinstText.append(text.constData(), text.size());
    else if (TextSegment)
        TextSegment(text);
}

void RTFReader::collectPictureData(const QByteArray& text) {
    if (!pictureFlag || stackLevel != pictureStackLevel)
        return;
    const qsizetype before = mPictureData.size();
    mPictureData.resize(before + text.size());
    char* target = mPictureData.data() + before;
    for (const char c : text) {
        if (!isBlank(c))
            *target++ = c;
    }
    mPictureData.truncate(target - mPictureData.constData());
}

void RTFReader::processGroupStart() {
    pushStyle();
    if (GroupStart)
        GroupStart();
    ++stackLevel;
}

void RTFReader::processGroupEnd() {
    if (stackLevel <= skipLevel) {
        if (SkippedGroup)
            SkippedGroup(skipGroup);
        skipGroup.clear();
        skipping = false;
        skipLevel = kNotSkipping;
    }
    if (pictureFlag && stackLevel == pictureStackLevel) {
        const QImage picture = decodePicture();
        if (!picture.isNull() && AddPicture)
            AddPicture(picture);
        pictureFlag = false;
        pictureType = 0;
        mPictureData.clear();
    }
    if (fieldFlag && stackLevel == fieldStackLevel) {
        fieldFlag = false;
        fieldStackLevel = 0;
    }
    if (GroupEnd)
        GroupEnd();
    lastText.clear();
    popStyle();
    if (fldinstFlag && stackLevel == fldinstStackLevel)
        endFieldInstruction();
    --stackLevel;
}

void RTFReader::endFieldInstruction() {
    fldinstFlag = false;
    fldinstStackLevel = -1;
    const QByteArray instruction = fldinstText.trimmed();
    fldinstText.clear();
    // Case matters: only the upper-case word makes a link.
    if (instruction.startsWith("HYPERLINK"))
        currentStyleAttributes->hyperlink = hyperlinkTarget(instruction.mid(9));
}

void RTFReader::pushStyle() {
    if (qsizetype(styleAttributes.size()) > kMaxStyleDepth) {
        ++mUncopiedGroups;
        return;
    }
    styleAttributes.push_back(currentStyleAttributes);
    currentStyleAttributes = std::make_shared<RTFStyleAttributes>(currentStyleAttributes.get());
}

void RTFReader::popStyle() {
    if (mUncopiedGroups > 0) {
        --mUncopiedGroups;
        return;
    }
    if (styleAttributes.empty())
        return;
    currentStyleAttributes = styleAttributes.back();
    styleAttributes.pop_back();
}
