// The control-word table, its handlers and the escape decoding.
#include "richtext/rtf/RTFReader.h"

namespace {

// Maps RTF control words to member functions and carries them out. createCommandDictionary fills
// the table, and each handler then takes the word and its parameter as raw bytes. Most handlers
// change state that later text depends on: character attributes through currentStyleAttributes,
// paragraph attributes in currentParagraphAttributes, page sizes in documentAttributes, and the
// flags that mark a field instruction or a picture. Others send characters out through
// EmitTextSegment or an optional event. Handlers act at once, so the order of words in the
// document decides the result.
qint64 number(const QByteArray& parameter) {
    return RTFUtilities::leadingNumber(parameter);
}

} // namespace

// A new control word needs an entry here as well as its handler. Keys hold the backslash, while
// the group braces stand bare: "{" opens a group and "\{" is a literal brace, so the two must stay
// separate entries.
void RTFReader::createCommandDictionary() {
    // Emptied first, so that a second call rebuilds the table instead of adding to what an earlier
    // one left.
    commandDictionary.clear();
    addCommandItem("\\uc", &RTFReader::command_uc);
    addCommandItem("{", &RTFReader::command_open_brace);
    addCommandItem("}", &RTFReader::command_close_brace);
    addCommandItem("\\~", &RTFReader::command_esc_tidle);
    addCommandItem("\\_", &RTFReader::command_esc_underscore);
    addCommandItem("\\-", &RTFReader::command_esc_dash);
    addCommandItem("\\\\", &RTFReader::command_esc_backslash);
    addCommandItem("\\{", &RTFReader::command_esc_open_brace);
    addCommandItem("\\}", &RTFReader::command_esc_close_brace);
    addCommandItem("\\f", &RTFReader::command_f);
    addCommandItem("\\fs", &RTFReader::command_fs);
    addCommandItem("\\b", &RTFReader::command_b);
    addCommandItem("\\i", &RTFReader::command_i);
    addCommandItem("\\ul", &RTFReader::command_ul);
    addCommandItem("\\ulnone", &RTFReader::command_ulnone);
    addCommandItem("\\strike", &RTFReader::command_strike);
    addCommandItem("\\super", &RTFReader::command_super);
    addCommandItem("\\sub", &RTFReader::command_sub);
    addCommandItem("\\nosupersub", &RTFReader::command_nosupersub);
    addCommandItem("\\cs", &RTFReader::command_cs);
    addCommandItem("\\cf", &RTFReader::command_cf);
    addCommandItem("\\cb", &RTFReader::command_cb);
    addCommandItem("\\plain", &RTFReader::command_plain);
    addCommandItem("\\cbpat", &RTFReader::command_cbpat);
    addCommandItem("\\fi", &RTFReader::command_fi);
    addCommandItem("\\li", &RTFReader::command_li);
    addCommandItem("\\ql", &RTFReader::command_ql);
    addCommandItem("\\qc", &RTFReader::command_qc);
    addCommandItem("\\qr", &RTFReader::command_qr);
    addCommandItem("\\qf", &RTFReader::command_qf);
    addCommandItem("\\ri", &RTFReader::command_ri);
    addCommandItem("\\sa", &RTFReader::command_sa);
    addCommandItem("\\sb", &RTFReader::command_sb);
    addCommandItem("\\sl", &RTFReader::command_sl);
    addCommandItem("\\pagebb", &RTFReader::command_pagebb);
    addCommandItem("\\page", &RTFReader::command_page);
    addCommandItem("\\tx", &RTFReader::command_tx);
    addCommandItem("\\par", &RTFReader::command_par);
    addCommandItem("\\pard", &RTFReader::command_pard);
    addCommandItem("\\s", &RTFReader::command_s);
    addCommandItem("\\field", &RTFReader::command_field);
    // The key includes the "\*" prefix. stripCommentGroups removes other closed "{\*\" groups but
    // keeps this one, so the instruction still reaches its handler.
    addCommandItem("\\*\\fldinst", &RTFReader::command_fldinst);
    addCommandItem("\\tab", &RTFReader::command_tab);
    addCommandItem("\\lquote", &RTFReader::command_lquote);
    addCommandItem("\\rquote", &RTFReader::command_rquote);
    addCommandItem("\\ldblquote", &RTFReader::command_ldblquote);
    addCommandItem("\\rdblquote", &RTFReader::command_rdblquote);
    addCommandItem("\\bullet", &RTFReader::command_bullet);
    addCommandItem("\\endash", &RTFReader::command_endash);
    addCommandItem("\\emdash", &RTFReader::command_emdash);
    addCommandItem("\\emspace", &RTFReader::command_emspace);
    addCommandItem("\\enspace", &RTFReader::command_enspace);
    addCommandItem("\\qmspace", &RTFReader::command_qmspace);
    addCommandItem("\\margl", &RTFReader::command_margl);
    addCommandItem("\\margr", &RTFReader::command_margr);
    addCommandItem("\\margt", &RTFReader::command_margt);
    addCommandItem("\\margb", &RTFReader::command_margb);
    addCommandItem("\\paperw", &RTFReader::command_paperw);
    addCommandItem("\\paperh", &RTFReader::command_paperh);
    addCommandItem("\\pict", &RTFReader::command_pict);
    addCommandItem("\\picw", &RTFReader::command_picw);
    addCommandItem("\\pich", &RTFReader::command_pich);
    addCommandItem("\\pngblip", &RTFReader::command_pngblip);
    addCommandItem("\\jpegblip", &RTFReader::command_jpegblip);
    addCommandItem("\\macpict", &RTFReader::command_macpict);
    addCommandItem("\\emfblip", &RTFReader::command_emfblip);
    addCommandItem("\\pmmetafile", &RTFReader::command_pmmetafile);
    addCommandItem("\\wmetafile", &RTFReader::command_wmetafile);
    addCommandItem("\\dibitmap", &RTFReader::command_dibitmap);
    addCommandItem("\\wbitmap", &RTFReader::command_wbitmap);
    addCommandItem("\\line", &RTFReader::command_line);
    addCommandItem("\\cell", &RTFReader::command_cell);
    addCommandItem("\\row", &RTFReader::command_row);
}

void RTFReader::addCommandItem(const QByteArray& word, HandleCommand handler) {
    commandDictionary.insert(word, handler);
}

// Only the word matters at this point; its value starts out empty.
void RTFReader::addSkipGroup(const QByteArray& word) {
    skipGroups.insert(word, QByteArray());
}

// Does nothing outside a skipped group, so a caller need not test the flag first.
void RTFReader::addToSkipText(const QByteArray& text) {
    // Always a copy: the token may refer into the text being read, which a skipped group
    // can outlive.
    if (skipping)
        skipGroup.append(text.constData(), text.size());
}

// Returns how many bytes `count` characters take up from the 1-based `start`, which must be at
// least 1. A plain byte counts one, a "\'hh" escape four, any other backslash pair two. For
// "a\'e9b" with start 1 and count 2 the result is 1 + 4 = 5. With count 4 the text ends after
// three characters (6 bytes) and the one left over makes it 7, so the result can pass the end of
// the text.
qint64 RTFReader::calculateSkip(const QByteArray& text, qint64 start, qint64 count) {
    // Without this a negative count would skip the loop and come back as a negative length from
    // the final sum.
    if (count <= 0)
        return 0;
    qint64 total = 0;
    qint64 position = start; // 1-based
    // `count` runs down as characters are consumed, so what remains after the loop is the number
    // that did not fit in the text.
    for (; count > 0 && position <= text.size(); --count) {
        // With a 1-based position, index position - 1 is the current byte and index position the
        // one after it; the next test therefore checks the size before it looks for the quote.
        if (text[qsizetype(position - 1)] != '\\') {
            total += 1;
            position += 1;
        } else if (position < text.size() && text[qsizetype(position)] == '\'') {
            total += 4;
            position += 4;
        } else {
            // A backslash with the byte after it, as in "\{". A backslash that is the last byte
            // also counts two.
            total += 2;
            position += 2;
        }
    }
    // Past the end every character left counts one byte; added at once, not one by one.
    return total + count;
}

// A font's own character set takes precedence over the document's encoding, so the same escape can
// decode differently after a \f. No font, or one without a character set, falls back to the
// document.
RTFEncoding RTFReader::escapeEncoding() {
    const auto& font = currentStyleAttributes->font;
    if (font && font->hasCharSet())
        return RTFUtilities::characterSetToEncoding(font->characterSet);
    return documentEncoding();
}

// Rounds halves away from zero, the same way for both signs: 23 gives 24 / 2 = 12, 24 gives 25 / 2
// = 12, and -23 gives -12. Negative values are turned positive first because integer division
// truncates towards zero.
qint64 RTFReader::halfPointsToPoints(qint64 halfPoints) {
    return halfPoints >= 0 ? (halfPoints + 1) / 2 : -((-halfPoints + 1) / 2);
}

// The code page comes first, then the document's `encoding` value. Every path returns a Converter:
// an Unavailable result stays in the cache and is never handed out.
RTFEncoding RTFReader::documentEncoding() {
    // The decoder is asked again only when the code page has changed, since this can run for each
    // escaped character. mResolvedCodePage and mCodePageEncoding belong together and must be
    // updated together.
    if (codePage != mResolvedCodePage) {
        mResolvedCodePage = codePage;
        const QByteArray name = RTFUtilities::codePageName(codePage);
        mCodePageEncoding = {
            mDecoder.knows(name) ? RTFEncoding::Kind::Converter : RTFEncoding::Kind::Unavailable, name};
    }
    if (mCodePageEncoding.kind == RTFEncoding::Kind::Converter)
        return mCodePageEncoding;
    // Reached when the decoder does not know the code page. Any value other than 1 and 2 gives
    // CP1252.
    switch (encoding) {
    case 1:
        return {RTFEncoding::Kind::Converter, QByteArrayLiteral("MACINTOSH")};
    case 2:
        return {RTFEncoding::Kind::Converter, QByteArrayLiteral("CP437")};
    default:
        return {RTFEncoding::Kind::Converter, QByteArrayLiteral("CP1252")};
    }
}

void RTFReader::processEscapedCharacter(int code, int trail) {
    // Tested before the listener, so that an instruction is collected in full even when nobody
    // listens for escaped characters.
    if (fldinstFlag) {
        // Part of the instruction (a character of a link target), never of the text.
        fldinstText += mDecoder.decode(escapeEncoding(), code, trail);
        return;
    }
    // The event is optional; without a listener the character is dropped before any decoding is
    // done.
    if (!EscapedCharacter)
        return;
    EscapedCharacter(mDecoder.decode(escapeEncoding(), code, trail));
}

void RTFReader::command_uc(const QByteArray&, const QByteArray& parameter) {
    currentStyleAttributes->unicodeSkipCount = number(parameter);
}

void RTFReader::command_open_brace(const QByteArray&, const QByteArray&) {
    processGroupStart();
}

void RTFReader::command_close_brace(const QByteArray&, const QByteArray&) {
    processGroupEnd();
}

// A listener of the symbol's own event places it; one that follows only the text still
// gets its character, so that the words on both sides never run together.
void RTFReader::command_esc_tidle(const QByteArray&, const QByteArray&) {
    if (NonbreakingSpace)
        NonbreakingSpace();
    else
        EmitTextSegment(kNonbreakingSpaceCharacter);
}

void RTFReader::command_esc_underscore(const QByteArray&, const QByteArray&) {
    if (NonbreakingHyphen)
        NonbreakingHyphen();
    else
        EmitTextSegment(kNonbreakingHyphenCharacter);
}

void RTFReader::command_esc_dash(const QByteArray&, const QByteArray&) {
    if (HyphenationPoint)
        HyphenationPoint();
    else
        EmitTextSegment(kSoftHyphenCharacter);
}

// This and the two brace escapes below skip the decoder, as their characters are plain ASCII.
// Inside a field instruction they join its text; elsewhere they go only to the EscapedCharacter
// event, with no fallback to EmitTextSegment.
void RTFReader::command_esc_backslash(const QByteArray&, const QByteArray&) {
    if (fldinstFlag)
        fldinstText += '\\';
    else if (EscapedCharacter)
        EscapedCharacter(QByteArrayLiteral("\\"));
}

void RTFReader::command_esc_open_brace(const QByteArray&, const QByteArray&) {
    if (fldinstFlag)
        fldinstText += '{';
    else if (EscapedCharacter)
        EscapedCharacter(QByteArrayLiteral("{"));
}

void RTFReader::command_esc_close_brace(const QByteArray&, const QByteArray&) {
    if (fldinstFlag)
        fldinstText += '}';
    else if (EscapedCharacter)
        EscapedCharacter(QByteArrayLiteral("}"));
}

// The font is looked up immediately, so the font table has to be read before the text that uses
// it. The choice also affects how escapeEncoding decodes the escapes that follow.
void RTFReader::command_f(const QByteArray&, const QByteArray& parameter) {
    currentStyleAttributes->font = lookUpFont(number(parameter));
}

// RTF gives the size in half-points, and an odd one is rounded: \fs23 is stored as 12.
void RTFReader::command_fs(const QByteArray&, const QByteArray& parameter) {
    currentStyleAttributes->fontSize = halfPointsToPoints(number(parameter));
}

void RTFReader::command_b(const QByteArray&, const QByteArray& parameter) {
    currentStyleAttributes->bold = booleanValue(parameter);
}

void RTFReader::command_i(const QByteArray&, const QByteArray& parameter) {
    currentStyleAttributes->italic = booleanValue(parameter);
}

void RTFReader::command_ul(const QByteArray&, const QByteArray& parameter) {
    currentStyleAttributes->underline = booleanValue(parameter);
}

void RTFReader::command_ulnone(const QByteArray&, const QByteArray&) {
    currentStyleAttributes->underline = false;
}

void RTFReader::command_strike(const QByteArray&, const QByteArray& parameter) {
    currentStyleAttributes->strikeThrough = booleanValue(parameter);
}

// A bare \super or a non-zero number gives level 1, and \super0 gives 0; the size of the number is
// not kept. \sub writes -1 to the same field, so the later of the two words wins.
void RTFReader::command_super(const QByteArray&, const QByteArray& parameter) {
    currentStyleAttributes->scriptLevel = scriptValue(1, parameter);
}

void RTFReader::command_sub(const QByteArray&, const QByteArray& parameter) {
    currentStyleAttributes->scriptLevel = scriptValue(-1, parameter);
}

void RTFReader::command_nosupersub(const QByteArray&, const QByteArray&) {
    currentStyleAttributes->scriptLevel = 0;
}

// Only the number is recorded; unlike \s, no style is applied here.
void RTFReader::command_cs(const QByteArray&, const QByteArray& parameter) {
    currentStyleAttributes->characterStyle = number(parameter);
}

// The flag goes up with the colour, whatever index the word carries. The background colour of \cb
// works the same way.
void RTFReader::command_cf(const QByteArray&, const QByteArray& parameter) {
    currentStyleAttributes->textColor = lookUpColor(number(parameter));
    currentStyleAttributes->useForegroundColor = true;
}

void RTFReader::command_cb(const QByteArray&, const QByteArray& parameter) {
    currentStyleAttributes->backgroundColor = lookUpColor(number(parameter));
    currentStyleAttributes->useBackgroundColor = true;
}

// Resets the object in place, so everything that shares this pointer sees the change.
void RTFReader::command_plain(const QByteArray&, const QByteArray&) {
    currentStyleAttributes->reset();
}

// The background of the paragraph, held apart from the character background that \cb sets.
void RTFReader::command_cbpat(const QByteArray&, const QByteArray& parameter) {
    currentParagraphAttributes.backgroundColor = lookUpColor(number(parameter));
}

// Paragraph distances keep the document's own unit, twips (1440 to the inch), with no conversion
// like the one for font sizes: \fi720 is stored as 720.0, half an inch.
void RTFReader::command_fi(const QByteArray&, const QByteArray& parameter) {
    currentParagraphAttributes.firstIndent = double(number(parameter));
}

void RTFReader::command_li(const QByteArray&, const QByteArray& parameter) {
    currentParagraphAttributes.leftMargin = double(number(parameter));
}

void RTFReader::command_ql(const QByteArray&, const QByteArray&) {
    currentParagraphAttributes.alignment = RTFUtilities::RTFAlignment::Left;
}

void RTFReader::command_qc(const QByteArray&, const QByteArray&) {
    currentParagraphAttributes.alignment = RTFUtilities::RTFAlignment::Center;
}

void RTFReader::command_qr(const QByteArray&, const QByteArray&) {
    currentParagraphAttributes.alignment = RTFUtilities::RTFAlignment::Right;
}

void RTFReader::command_qf(const QByteArray&, const QByteArray&) {
    currentParagraphAttributes.alignment = RTFUtilities::RTFAlignment::Full;
}

void RTFReader::command_ri(const QByteArray&, const QByteArray& parameter) {
    currentParagraphAttributes.rightMargin = double(number(parameter));
}

void RTFReader::command_sa(const QByteArray&, const QByteArray& parameter) {
    currentParagraphAttributes.afterspace = double(number(parameter));
}

void RTFReader::command_sb(const QByteArray&, const QByteArray& parameter) {
    currentParagraphAttributes.beforeSpace = double(number(parameter));
}

void RTFReader::command_sl(const QByteArray&, const QByteArray& parameter) {
    currentParagraphAttributes.lineSpacing = double(number(parameter));
}

void RTFReader::command_pagebb(const QByteArray& command, const QByteArray& parameter) {
    command_page(command, parameter);
}

// Only marks the current paragraph; nothing is emitted here. The mark is there when the next \par
// raises its event, and is cleared after it.
void RTFReader::command_page(const QByteArray&, const QByteArray&) {
    currentParagraphAttributes.pageBreak = true;
}

// Stops pile up in the order they are read: \tx720\tx1440 leaves 720, then 1440.
void RTFReader::command_tx(const QByteArray&, const QByteArray& parameter) {
    currentParagraphAttributes.tabStops.append(number(parameter));
}

// Ends a paragraph. The other paragraph attributes are left alone, because in RTF they carry over
// to the next paragraph until a \pard.
void RTFReader::command_par(const QByteArray&, const QByteArray&) {
    if (NewParagraph)
        NewParagraph();
    // Must come after the event, so that a listener reading the attributes still finds the page
    // break of the paragraph just ended. It is cleared even with no listener, so that one \page
    // marks one paragraph.
    currentParagraphAttributes.pageBreak = false;
}

// Takes effect at once, which is why RTF writes it ahead of the paragraph words meant to last, as
// in \pard\qc.
void RTFReader::command_pard(const QByteArray&, const QByteArray&) {
    currentParagraphAttributes.reset();
}

// With applyStyles off the style number is ignored. The parameter is passed on as raw bytes, not
// as a parsed number.
void RTFReader::command_s(const QByteArray&, const QByteArray& parameter) {
    if (applyStyles)
        processStyle(parameter);
}

// The field group needs no state of its own: collecting starts at its \*\fldinst word.
void RTFReader::command_field(const QByteArray&, const QByteArray&) {
}

// From here on escaped characters go to fldinstText instead of the text. The group level is noted
// so that the end of the instruction can be told from the end of a group nested in it, and the
// text is cleared so that nothing of an earlier field remains.
void RTFReader::command_fldinst(const QByteArray&, const QByteArray&) {
    fldinstFlag = true;
    fldinstStackLevel = stackLevel;
    fldinstText.clear();
}

void RTFReader::command_tab(const QByteArray&, const QByteArray&) {
    EmitTextSegment(QByteArrayLiteral("\t"));
}

// A break inside the paragraph: it sends a separator character and raises no NewParagraph, so
// pageBreak stays as it is.
void RTFReader::command_line(const QByteArray&, const QByteArray&) {
    EmitTextSegment(kLineSeparatorCharacter);
}

// A table reads as text: each cell ends with a tab, each row is a paragraph.
void RTFReader::command_cell(const QByteArray& command, const QByteArray& parameter) {
    command_tab(command, parameter);
}

// Going through command_par means that a row also raises NewParagraph and clears a pending page
// break.
void RTFReader::command_row(const QByteArray& command, const QByteArray& parameter) {
    command_par(command, parameter);
}

// Opening and closing quotes both become the straight character, here and for the double quotes
// below, so the text no longer shows which side a quote was on.
void RTFReader::command_lquote(const QByteArray&, const QByteArray&) {
    EmitTextSegment(QByteArrayLiteral("'"));
}

void RTFReader::command_rquote(const QByteArray& command, const QByteArray& parameter) {
    command_lquote(command, parameter);
}

void RTFReader::command_ldblquote(const QByteArray&, const QByteArray&) {
    EmitTextSegment(QByteArrayLiteral("\""));
}

void RTFReader::command_rdblquote(const QByteArray& command, const QByteArray& parameter) {
    command_ldblquote(command, parameter);
}

// Written directly as UTF-8, here U+2022, without the decoder, so the document's code page has no
// influence on it.
void RTFReader::command_bullet(const QByteArray&, const QByteArray&) {
    EmitTextSegment(QByteArrayLiteral("\xE2\x80\xA2"));
}

void RTFReader::command_endash(const QByteArray&, const QByteArray&) {
    EmitTextSegment(QByteArrayLiteral("\xE2\x80\x93"));
}

void RTFReader::command_emdash(const QByteArray&, const QByteArray&) {
    EmitTextSegment(QByteArrayLiteral("\xE2\x80\x94"));
}

void RTFReader::command_emspace(const QByteArray&, const QByteArray&) {
    EmitTextSegment(QByteArrayLiteral("\xE2\x80\x83"));
}

void RTFReader::command_enspace(const QByteArray&, const QByteArray&) {
    EmitTextSegment(QByteArrayLiteral("\xE2\x80\x82"));
}

void RTFReader::command_qmspace(const QByteArray&, const QByteArray&) {
    EmitTextSegment(QByteArrayLiteral("\xE2\x80\x81"));
}

// Page margins and paper sizes apply to the whole document and are kept as the integers read; a
// repeated word replaces the earlier value.
void RTFReader::command_margl(const QByteArray&, const QByteArray& parameter) {
    documentAttributes.leftMargin = number(parameter);
}

void RTFReader::command_margr(const QByteArray&, const QByteArray& parameter) {
    documentAttributes.rightMargin = number(parameter);
}

void RTFReader::command_margt(const QByteArray&, const QByteArray& parameter) {
    documentAttributes.topMargin = number(parameter);
}

void RTFReader::command_margb(const QByteArray&, const QByteArray& parameter) {
    documentAttributes.bottomMargin = number(parameter);
}

void RTFReader::command_paperw(const QByteArray&, const QByteArray& parameter) {
    documentAttributes.pageWidth = number(parameter);
}

void RTFReader::command_paperh(const QByteArray&, const QByteArray& parameter) {
    documentAttributes.pageHeight = number(parameter);
}

// Starts a picture and notes its group level. Size and data are cleared so that a picture without
// \picw or \pich does not take over those of the one before; both words must therefore come after
// \pict, as in "{\pict\pngblip\picw100\pich50".
void RTFReader::command_pict(const QByteArray&, const QByteArray&) {
    pictureFlag = true;
    pictureStackLevel = getStackLevel();
    picw = 0;
    pich = 0;
    mPictureData.clear();
}

void RTFReader::command_picw(const QByteArray&, const QByteArray& parameter) {
    picw = number(parameter);
}

void RTFReader::command_pich(const QByteArray&, const QByteArray& parameter) {
    pich = number(parameter);
}

// The picture words leave a code in pictureType: 1 here, 2 for \jpegblip, 3 for \macpict and -1
// for the formats that share command_dibitmap.
void RTFReader::command_pngblip(const QByteArray&, const QByteArray&) {
    pictureType = 1;
}

void RTFReader::command_jpegblip(const QByteArray&, const QByteArray&) {
    pictureType = 2;
}

void RTFReader::command_macpict(const QByteArray&, const QByteArray&) {
    pictureType = 3;
}

void RTFReader::command_emfblip(const QByteArray& command, const QByteArray& parameter) {
    command_dibitmap(command, parameter);
}

void RTFReader::command_pmmetafile(const QByteArray& command, const QByteArray& parameter) {
    command_dibitmap(command, parameter);
}

void RTFReader::command_wmetafile(const QByteArray& command, const QByteArray& parameter) {
    command_dibitmap(command, parameter);
}

// Also serves \emfblip, \pmmetafile, \wmetafile and \wbitmap, so these formats cannot be told
// apart by pictureType afterwards. A number on the word, as in \wmetafile8, is ignored.
void RTFReader::command_dibitmap(const QByteArray&, const QByteArray&) {
    pictureType = -1;
}

void RTFReader::command_wbitmap(const QByteArray& command, const QByteArray& parameter) {
    command_dibitmap(command, parameter);
}
