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
    // The outer braces, whatever the first and last bytes are (the front moves, no copy).
    if (text.size() >= 2) {
        text.truncate(text.size() - 1);
        text.remove(0, 1);
    } else {
        text.clear();
    }
    text = stripCommentGroups(text);
    parseHeaderAndDocument(std::move(text));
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

void RTFReader::parseHeaderAndDocument(QByteArray text) {
    const qint64 n = findheaderEnd(text);
    header = text.left(n);
    // The document keeps the text's bytes: only its front moves past the header.
    document = std::move(text);
    document.remove(0, n);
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

void RTFReader::forEachTopLevelPiece(const QByteArray& text,
                                     const std::function<void(const QByteArray&)>& visit) {
    // Pieces refer into `text` where they are one run of it; only text gathered from runs
    // that unmatched braces separate is copied, once, into a text that grows at its end: a
    // run is appended to it, never the gathered text copied again (which made "x}{" repeated
    // take time in the square of its length).
    const auto view = [&text](qsizetype start, qsizetype size) {
        return QByteArray::fromRawData(text.constData() + start, size);
    };
    // The pending text: one run [pendingStart, pendingEnd) of `text` while it is one run,
    // then `gathered`.
    qsizetype pendingStart = -1;
    qsizetype pendingEnd = -1;
    QByteArray gathered;
    bool isGathered = false;
    qint64 depth = 0;
    qsizetype groupStart = 0;
    qsizetype restStart = 0;
    qsizetype runStart = -1; // an open run of bytes that joins the pending text
    const auto closeRun = [&](qsizetype end) {
        if (runStart < 0)
            return;
        if (isGathered) {
            gathered.append(text.constData() + runStart, end - runStart);
        } else if (pendingStart < 0) {
            pendingStart = runStart;
            pendingEnd = end;
        } else {
            gathered = QByteArray(text.constData() + pendingStart, pendingEnd - pendingStart);
            gathered.append(text.constData() + runStart, end - runStart);
            isGathered = true;
        }
        runStart = -1;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if ((c == '{' || c == '}') && !isEscaped(text, i)) {
            closeRun(i);
            if (c == '{') {
                if (depth == 0) {
                    if (isGathered)
                        visit(gathered);
                    else if (pendingStart >= 0)
                        visit(view(pendingStart, pendingEnd - pendingStart));
                    pendingStart = pendingEnd = -1;
                    gathered.clear();
                    isGathered = false;
                    groupStart = i;
                    // The text before is taken: a group never closed must not bring it again.
                    restStart = i;
                }
                ++depth;
            } else {
                if (depth == 1) {
                    const QByteArray group = view(groupStart, i - groupStart + 1);
                    if (!group.startsWith("{\\*\\"))
                        visit(group);
                    restStart = i + 1;
                }
                --depth;
            }
        } else if (depth == 0 && runStart < 0) {
            runStart = i;
        }
    }
    visit(view(restStart, text.size() - restStart));
}

QList<QByteArray> RTFReader::findGroups(const QByteArray& text) {
    QList<QByteArray> result;
    forEachTopLevelPiece(text, [&result](const QByteArray& piece) {
        result.append(QByteArray(piece.constData(), piece.size()));
    });
    return result;
}

void RTFReader::parseHeader() {
    // The pieces are handled as they are found; none is kept.
    headerGroups.clear();
    forEachTopLevelPiece(header, [this](const QByteArray& piece) {
        const QByteArray g = stripGroupView(piece).toByteArray();
        if (startsWith(g, "\\rtf"))
            parsePreamble(g);
        else if (startsWith(g, "\\fonttbl"))
            parseFonts(g);
        else if (startsWith(g, "\\colortbl"))
            parseColors(g);
        else if (startsWith(g, "\\stylesheet"))
            parseStyles(g);
    });
}

void RTFReader::parseDocument() {
    // The top-level pieces, with "\info" groups raised as events (from the last to the first)
    // and headers and footers dropped, joined into the text the token loop reads.
    // While every piece kept follows the one before in the document, the document itself is
    // the joined text; the first piece dropped starts a copy.
    QByteArray joined;
    qsizetype contiguousEnd = 0;
    bool copying = false;
    // An info group is kept as its place in the document (start, size); text gathered
    // across unmatched braces as a copy, its place then -1 - the copy's index.
    std::vector<std::pair<qsizetype, qsizetype>> infoGroups;
    QList<QByteArray> gatheredInfoGroups;
    const char* begin = document.constData();
    forEachTopLevelPiece(document, [&](const QByteArray& piece) {
        const QByteArrayView g = stripGroupView(piece);
        if (startsWith(g, "\\info")) {
            if (piece.constData() >= begin && piece.constData() < begin + document.size()) {
                infoGroups.emplace_back(piece.constData() - begin, piece.size());
            } else {
                infoGroups.emplace_back(-1 - gatheredInfoGroups.size(), 0);
                gatheredInfoGroups.append(QByteArray(piece.constData(), piece.size()));
            }
        } else if (!startsWith(g, "\\footer") && !startsWith(g, "\\header")) {
            if (!copying && piece.constData() == begin + contiguousEnd) {
                contiguousEnd += piece.size();
                return;
            }
            if (!copying) {
                joined = document.left(contiguousEnd);
                joined.reserve(document.size());
                copying = true;
            }
            joined += piece;
        }
    });
    if (!copying)
        joined = contiguousEnd == document.size() ? document : document.left(contiguousEnd);
    for (auto group = infoGroups.rbegin(); group != infoGroups.rend() && InfoGroupSegment; ++group)
        InfoGroupSegment(group->first >= 0 ? document.mid(group->first, group->second)
                                           : gatheredInfoGroups[-1 - group->first]);
    infoGroups.clear();
    processText(joined);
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
                EmitTextSegment(decodePlainRun(lastText));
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
            EmitTextSegment(decodePlainRun(lastText));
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
    // A writer puts "\uc0" before each half of a character beyond U+FFFF, so a count word
    // between the halves keeps the pair together.
    if (!unicode && command != QByteArrayView("\\uc"))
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

QByteArray RTFReader::decodePlainRun(const QByteArray& run) {
    qsizetype i = 0;
    while (i < run.size() && uchar(run[i]) < 0x80)
        ++i;
    if (i == run.size())
        return run;
    // Events carry UTF-8 alone, also beside the characters the reader makes itself, so a
    // raw byte of the code page reads as its "\'hh" escape would.
    const RTFEncoding encoding = escapeEncoding();
    QByteArray out;
    out.reserve(run.size() + run.size() / 2);
    out.append(run.constData(), i);
    while (i < run.size()) {
        const int code = uchar(run[i++]);
        if (code < 0x80) {
            out += char(code);
            continue;
        }
        int trail = -1;
        if (i < run.size() && mDecoder.isLeadByte(encoding, code))
            trail = uchar(run[i++]);
        out += mDecoder.decode(encoding, code, trail);
    }
    return out;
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
        takePicture();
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
