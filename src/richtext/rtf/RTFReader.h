#pragma once

#include "richtext/rtf/RTFDocumentAttributes.h"
#include "richtext/rtf/RTFFont.h"
#include "richtext/rtf/RTFParagraphAttributes.h"
#include "richtext/rtf/RTFParagraphStyle.h"
#include "richtext/rtf/RTFStyleAttributes.h"
#include "richtext/rtf/RTFTextDecoder.h"
#include "richtext/rtf/RTFUtilities.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class PictureReader;

// Turns an RTF text into a stream of events. It builds no document: a listener (or a
// subclass) follows the events and reads the current attributes while they are raised.
// Every text event is UTF-8: the bytes above 0x7F of a plain run are decoded as a "\'hh"
// escape is (the font's character set, else "\ansicpg", else the document's set), and the
// characters the reader makes itself are UTF-8 already. Every event is optional; an unset
// one costs nothing. One reader belongs to one thread; it keeps no state shared with other readers.
class RTFReader {
public:
    using HandleCommand = void (RTFReader::*)(const QByteArray& command, const QByteArray& parameter);

    explicit RTFReader(bool applyStyles = false);
    virtual ~RTFReader();
    RTFReader(const RTFReader&) = delete;
    RTFReader& operator=(const RTFReader&) = delete;

    virtual void parse(const QByteArray& rtf);
    virtual void addSkipGroup(const QByteArray& word);

    virtual RTFStyleAttributes& getCurrentStyle() { return *currentStyleAttributes; }
    virtual RTFParagraphAttributes& getCurrentParagraphAttributes() { return currentParagraphAttributes; }
    virtual QByteArray getLastText() const { return lastText; }
    virtual qint64 getStackLevel() const { return stackLevel; }
    virtual bool getPictureFlag() const { return pictureFlag; }

    virtual std::shared_ptr<RTFFont> lookUpFont(qint64 number);
    virtual RTFColor lookUpColor(qint64 index) const;
    virtual QByteArray lookUpStyle(const QByteArray& key) const;
    virtual void parseColors(const QByteArray& text);
    // The style sheet of the last parse as records, in the order of the sheet; each call
    // builds new records. Table styles and entries without a style number are in neither.
    virtual QList<std::shared_ptr<RTFCharacterStyle>> getCharacterStyles();
    virtual QList<std::shared_ptr<RTFParagraphStyle>> getParagraphStyles();
    virtual QByteArray dump() const;

    // Runs the handler of a table word; false when the word has none.
    bool processCommand(const QByteArray& command, const QByteArray& parameter);

    // The picture decoder for kinds other than PNG and JPEG; tests put a recording one here.
    // The reader does not own it; it must outlive the reader's parses.
    void setPictureReader(const PictureReader* reader);
    // Asked before a picture of width × height pixels is allocated: for a metafile or bitmap
    // its usable declared frame, then the size its data's headers give; for PNG or JPEG the
    // size its header gives. False leaves the picture out, and data whose headers give no
    // size is never decoded. Unset, every size the decoders take is allowed. A size beyond
    // what one picture may take is never asked about: it goes to PictureRefused.
    std::function<bool(qint64 width, qint64 height)> AllowPictureSize;
    // Told, with the reason in words for the person reading, of a picture whose data is sound
    // but that could not be made: no memory was found for it, or it would take more than one
    // picture may. The picture is left out and the parse goes on. Unset, the failure (a
    // std::bad_alloc) ends the parse. Data that is bad is left out untold.
    std::function<void(const QString& reason)> PictureRefused;

    // Events, in the order of the reader's event table.
    std::function<void(const QImage& picture)> AddPicture;
    std::function<void(const QByteArray& command, const QByteArray& parameter)> CommandSegment;
    std::function<void(const RTFDocumentAttributes& attributes)> EndOfParsing;
    std::function<void(const QByteArray& character)> EscapedCharacter;
    std::function<void()> GroupEnd;
    std::function<void()> GroupStart;
    std::function<void()> HyphenationPoint;
    std::function<void(const QByteArray& group)> InfoGroupSegment;
    std::function<void()> NewParagraph;
    std::function<void()> NonbreakingHyphen;
    std::function<void()> NonbreakingSpace;
    std::function<void(const QByteArray& text)> SkippedGroup;
    std::function<void()> StartOfParsing;
    std::function<void(const QByteArray& text)> TextSegment;

    // Text preparation, reachable for the importer and for tests.
    static QByteArray removeReturns(const QByteArray& text);
    static QByteArray stripCommentGroups(const QByteArray& text);
    static QByteArray stripGroup(const QByteArray& text);
    static QByteArrayView stripGroupView(QByteArrayView text);
    static bool startsWith(QByteArrayView text, QByteArrayView prefix);
    static qint64 scriptValue(qint64 direction, const QByteArray& parameter);
    static bool booleanValue(const QByteArray& parameter);
    static QByteArray convertBinaryCommands(const QByteArray& text);
    static QByteArray makeSubsitutions(const QByteArray& text);
    static qint64 findheaderEnd(const QByteArray& text);
    static QList<QByteArray> findGroups(const QByteArray& text);
    // Bytes taken by `count` fallback characters from 1-based `start`; a count that runs
    // past the end is added in one step.
    static qint64 calculateSkip(const QByteArray& text, qint64 start, qint64 count);
    static void parseCommand(const QByteArray& token, QByteArray& command, QByteArray& parameter);

protected:
    // Maximum depth of attribute copies: deeper groups share the copy of level 1,000.
    static constexpr qsizetype kMaxStyleDepth = 1000;
    static constexpr qint64 kNotSkipping = 10000000;
    // Words a style applies at most, each time it is applied.
    static constexpr int kMaxStyleWords = 256;
    // A line end inside a paragraph ("\line"): LINE SEPARATOR, which Qt's text layout
    // breaks at and which a paragraph's text may hold (a CR would split the paragraph).
    static constexpr char kLineSeparatorCharacter[] = "\xE2\x80\xA8";
    // The characters of "\~", "\_" and "\-" for a listener that follows only the text.
    static constexpr char kNonbreakingSpaceCharacter[] = "\xC2\xA0";
    static constexpr char kNonbreakingHyphenCharacter[] = "\xE2\x80\x91";
    static constexpr char kSoftHyphenCharacter[] = "\xC2\xAD";

    // pipeline
    void reset();
    void parseHeaderAndDocument(QByteArray text);
    void parseHeader();
    void parseDocument();
    // Hands each top-level piece of `text` to `visit` as findGroups would list it, without
    // keeping the list.
    static void forEachTopLevelPiece(const QByteArray& text,
                                     const std::function<void(const QByteArray&)>& visit);
    void processText(const QByteArray& text);
    qint64 processToken(const QByteArray& command, const QByteArray& parameter);
    bool isSkipGroup(const QByteArray& previousToken, const QByteArray& command) const;
    void EmitTextSegment(const QByteArray& text);
    // A plain run with its bytes above 0x7F decoded to UTF-8 (a lead byte of a two-byte set
    // takes the next byte of the run); a run of ASCII alone comes back as it is.
    QByteArray decodePlainRun(const QByteArray& run);
    void processGroupStart();
    void processGroupEnd();
    void pushStyle();
    void popStyle();
    // parseCommand without copies: the word and number refer into the token's bytes.
    static void splitToken(const QByteArray& token, QByteArray& command, QByteArray& parameter);
    void processUnicode(const QByteArray& parameter);
    void flushPendingSurrogate();
    void endFieldInstruction();
    void collectPictureData(const QByteArray& text);

    // control words
    void createCommandDictionary();
    void addCommandItem(const QByteArray& word, HandleCommand handler);
    void addToSkipText(const QByteArray& text);
    RTFEncoding escapeEncoding();
    // The encoding of an escape outside any font with a character set: the document's.
    RTFEncoding documentEncoding();
    // Half-points to whole points, a half rounded away from zero (\fs21 gives 11).
    static qint64 halfPointsToPoints(qint64 halfPoints);
    void processEscapedCharacter(int code, int trail = -1);

    void command_uc(const QByteArray&, const QByteArray& parameter);
    void command_open_brace(const QByteArray&, const QByteArray&);
    void command_close_brace(const QByteArray&, const QByteArray&);
    void command_esc_tidle(const QByteArray&, const QByteArray&);
    void command_esc_underscore(const QByteArray&, const QByteArray&);
    void command_esc_dash(const QByteArray&, const QByteArray&);
    void command_esc_backslash(const QByteArray&, const QByteArray&);
    void command_esc_open_brace(const QByteArray&, const QByteArray&);
    void command_esc_close_brace(const QByteArray&, const QByteArray&);
    void command_f(const QByteArray&, const QByteArray& parameter);
    void command_fs(const QByteArray&, const QByteArray& parameter);
    void command_b(const QByteArray&, const QByteArray& parameter);
    void command_i(const QByteArray&, const QByteArray& parameter);
    void command_ul(const QByteArray&, const QByteArray& parameter);
    void command_ulnone(const QByteArray&, const QByteArray&);
    void command_strike(const QByteArray&, const QByteArray& parameter);
    void command_super(const QByteArray&, const QByteArray& parameter);
    void command_sub(const QByteArray&, const QByteArray& parameter);
    void command_nosupersub(const QByteArray&, const QByteArray&);
    void command_cs(const QByteArray&, const QByteArray& parameter);
    void command_cf(const QByteArray&, const QByteArray& parameter);
    void command_cb(const QByteArray&, const QByteArray& parameter);
    void command_plain(const QByteArray&, const QByteArray&);
    void command_cbpat(const QByteArray&, const QByteArray& parameter);
    void command_fi(const QByteArray&, const QByteArray& parameter);
    void command_li(const QByteArray&, const QByteArray& parameter);
    void command_ql(const QByteArray&, const QByteArray&);
    void command_qc(const QByteArray&, const QByteArray&);
    void command_qr(const QByteArray&, const QByteArray&);
    void command_qf(const QByteArray&, const QByteArray&);
    void command_ri(const QByteArray&, const QByteArray& parameter);
    void command_sa(const QByteArray&, const QByteArray& parameter);
    void command_sb(const QByteArray&, const QByteArray& parameter);
    void command_sl(const QByteArray&, const QByteArray& parameter);
    void command_pagebb(const QByteArray&, const QByteArray&);
    void command_page(const QByteArray&, const QByteArray&);
    void command_tx(const QByteArray&, const QByteArray& parameter);
    void command_par(const QByteArray&, const QByteArray&);
    void command_pard(const QByteArray&, const QByteArray&);
    void command_s(const QByteArray&, const QByteArray& parameter);
    void command_field(const QByteArray&, const QByteArray&);
    void command_fldinst(const QByteArray&, const QByteArray&);
    void command_tab(const QByteArray&, const QByteArray&);
    void command_lquote(const QByteArray&, const QByteArray&);
    void command_rquote(const QByteArray&, const QByteArray&);
    void command_ldblquote(const QByteArray&, const QByteArray&);
    void command_rdblquote(const QByteArray&, const QByteArray&);
    void command_bullet(const QByteArray&, const QByteArray&);
    void command_endash(const QByteArray&, const QByteArray&);
    void command_emdash(const QByteArray&, const QByteArray&);
    void command_emspace(const QByteArray&, const QByteArray&);
    void command_enspace(const QByteArray&, const QByteArray&);
    void command_qmspace(const QByteArray&, const QByteArray&);
    void command_margl(const QByteArray&, const QByteArray& parameter);
    void command_margr(const QByteArray&, const QByteArray& parameter);
    void command_margt(const QByteArray&, const QByteArray& parameter);
    void command_margb(const QByteArray&, const QByteArray& parameter);
    void command_paperw(const QByteArray&, const QByteArray& parameter);
    void command_paperh(const QByteArray&, const QByteArray& parameter);
    void command_pict(const QByteArray&, const QByteArray&);
    void command_picw(const QByteArray&, const QByteArray& parameter);
    void command_pich(const QByteArray&, const QByteArray& parameter);
    void command_pngblip(const QByteArray&, const QByteArray&);
    void command_jpegblip(const QByteArray&, const QByteArray&);
    void command_macpict(const QByteArray&, const QByteArray&);
    void command_emfblip(const QByteArray&, const QByteArray&);
    void command_pmmetafile(const QByteArray&, const QByteArray&);
    void command_wmetafile(const QByteArray&, const QByteArray&);
    void command_dibitmap(const QByteArray&, const QByteArray&);
    void command_wbitmap(const QByteArray&, const QByteArray&);
    void command_line(const QByteArray&, const QByteArray&);
    void command_cell(const QByteArray& command, const QByteArray& parameter);
    void command_row(const QByteArray& command, const QByteArray& parameter);

    // tables
    void parsePreamble(const QByteArray& text);
    void parseFonts(const QByteArray& text);

    // style sheet
    void parseStyles(const QByteArray& text);
    void processStyle(const QByteArray& number);
    template <typename Style> QList<std::shared_ptr<Style>> buildStyleList(bool paragraphStyles);
    void applyStyleWord(RTFCharacterStyle& style, const QByteArray& command, const QByteArray& parameter,
                        bool paragraphStyle);

    // pictures
    QImage openPicture(const QByteArray& data) const;
    // A PNG or JPEG file's picture, within AllowPictureSize.
    QImage decodeFile(const QByteArray& bytes) const;
    bool pictureSizeAllowed(qint64 width, qint64 height) const;
    QImage openMacPicture(const QByteArray& data) const;
    QImage decodePicture();
    // Decodes the closing picture group's data and hands the picture on, or its refusal.
    void takePicture();

    bool applyStyles = false;
    qint64 codePage = 0;
    QList<RTFColor> colors;
    QHash<QByteArray, HandleCommand> commandDictionary;
    RTFParagraphAttributes currentParagraphAttributes;
    std::shared_ptr<RTFStyleAttributes> currentStyleAttributes;
    QByteArray document;
    RTFDocumentAttributes documentAttributes;
    qint64 encoding = 0;
    bool fieldFlag = false;
    qint64 fieldStackLevel = 0;
    bool fldinstFlag = false;
    qint64 fldinstStackLevel = 0;
    QByteArray fldinstText;
    std::map<qint64, std::shared_ptr<RTFFont>> fonts;
    QByteArray header;
    QList<QByteArray> headerGroups;
    QByteArray lastText;
    qint64 pich = 0;
    qint64 picw = 0;
    bool pictureFlag = false;
    qint64 pictureStackLevel = 0;
    qint64 pictureType = 0;
    QByteArray skipGroup;
    QHash<QByteArray, QByteArray> skipGroups;
    qint64 skipLevel = kNotSkipping;
    bool skipping = false;
    qint64 stackLevel = 0;
    std::vector<std::shared_ptr<RTFStyleAttributes>> styleAttributes;
    // The style table in the order of the text; equal keys replace in place.
    QList<std::pair<QByteArray, QByteArray>> styles;
    QHash<QByteArray, qsizetype> styleIndex;

    // The control word of the previous token: a reader member, cleared by every parse.
    QByteArray lastToken;

private:
    // A word of a style with its handler, looked up once.
    struct StyleWord {
        HandleCommand handler;
        QByteArray command;
        QByteArray parameter;
    };

    RTFTextDecoder mDecoder;
    const PictureReader* mPictureReader = nullptr;
    // Groups opened past the depth limit, which took no attribute copy.
    qint64 mUncopiedGroups = 0;
    // A high surrogate half from "\u", waiting for its low half.
    qint64 mPendingHighSurrogate = -1;
    // The hexadecimal data of the open picture: every run at the picture group's level.
    QByteArray mPictureData;
    // The words of each style applied in this parse, read once.
    QHash<QByteArray, QList<StyleWord>> mStyleWords;
    bool mApplyingStyle = false;
    // The converter of the last "\ansicpg" looked up (Unavailable: none by that number).
    qint64 mResolvedCodePage = -1;
    RTFEncoding mCodePageEncoding;
};
