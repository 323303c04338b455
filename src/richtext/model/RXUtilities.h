#pragma once

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <limits>

class RXStyleRun;

// The editor's shared operations: the text forms of values in its XML, word boundaries,
// ids, lengths, text measuring, and the preparation of plain text for a document.
// Colours are the system's 32-bit values (&hRRGGBB, alpha byte above, 0 = opaque).
namespace RXUtilities {

// The attributes of one paragraph.
struct ParagraphAttributes {
    qint64 alignment = 1;
    double lineSpacing = 1.0;
    qint64 paragraphStyle = 0;
    double afterSpace = 0.0;
    double beforeSpace = 0.0;
    double firstIndent = 0.0;
    double leftMargin = 0.0;
    double rightMargin = 0.0;
    quint32 backgroundColor = 0xFFFFFF;
    bool pageBreak = false;
};

// The document's four display margins, in inches.
struct DisplayMargins {
    double top = 0.0;
    double bottom = 0.0;
    double left = 0.0;
    double right = 0.0;
};

// Despite the name, the page size in inches.
struct DocumentMargins {
    double pageWidth = 0.0;
    double pageHeight = 0.0;
};

// Offsets in inches that printing adds to the margins.
struct PrintMarginOffset {
    double left = 0.0;
    double right = 0.0;
    double top = 0.0;
    double bottom = 0.0;
};

// The Edit menu's auto-enable states saved while the control has the focus.
struct AutoEnableData {
    bool EditUndo = false;
    bool unused = false;
    bool EditCut = false;
    bool EditCopy = false;
    bool EditPaste = false;
    bool EditClear = false;
};

// Conversions of the XML attribute values.
QString booleanToString(bool b);
// True only for "true" in any letter case.
bool stringToBoolean(const QString& s);
// "R G B" in decimal; the alpha byte is dropped.
QString colorToString(quint32 c);
// The first three blank-separated fields as red, green and blue, each held to 0..255;
// `defaultColor` when the first field is empty.
quint32 stringToColor(const QString& s, quint32 defaultColor);

// Words.
bool isWordDivider(const QString& ch);
// Whether the character at a 1-based position of a text divides words; outside the text
// nothing does, so a scan walks on through it.
bool isWordDividerAt(const QString& text, qint64 position);
// Positions count from 1.
qint64 findEndOfWord(const QString& text, qint64 start, bool forward);

// The new script level after toggling subscript (or superscript).
qint64 flipScriptLevel(qint64 level, bool subscript);

// 1 .. 2147483647, then 1 again.
qint64 getNewID();
// Sets the counter (tests reach the wrap-around with it).
void setLastID(qint64 id);

double getScaledLength(double length, double scale, double resolution);
// The nearest whole number, an exact half away from zero: the one rounding of the
// layout's alignment offsets and hit tests.
qint64 roundToNearest(double value);

// Measuring. A style run's ascent and height are measured at its own size and scaled;
// its widths are measured at the scaled size. Font sizes are pixel sizes: one point at
// scale 1 is one pixel. A run without a control or a missing run raises NilObjectException.
qint64 getStringAscent(const RXStyleRun* run, double scale);
double getStringHeight(const RXStyleRun* run, double scale);
double getStringWidth(const RXStyleRun* run, qint64 startPos, qint64 endPos, double scale);
qint64 getStringAscent(const QString& fontName, double size, double scale);
qint64 getStringHeight(const QString& fontName, double size, double scale);
// The width of a plain text (neither bold nor italic) at size × scale pixels.
double getStringWidth(const QString& fontName, double size, double scale, const QString& text);
// What a line's end in a style run was found from: the last index whose width from the
// line's start (at scale 1) is within the width (see SeekPrecision), start - 1 when none
// is, and that width.
struct RunFit {
    qint64 last = -1;
    double width = 0.0;
    bool found = false;
};
// How closely a run's line end is sought. `Exact`: `last` is the last character within
// the width. `Break`, for a paragraph breaking its lines: where the width runs out in a
// word, or in the blanks before it, that follows a blank on the line after other text,
// `last` may be an earlier character of that word or those blanks (still within the
// width): the paragraph breaks the line before the word either way, so the rest of the
// word is not measured. `last` is the run's last character only when that is the last
// within the width.
enum class SeekPrecision { Exact, Break };
// RXStyleRun::seekEndPosition, measuring only about as far as `width` reaches; `fit`, when
// given, receives where the width ran out.
qint64 seekRunEnd(RXStyleRun& run, qint64 start, qint64 width, RunFit* fit,
                  SeekPrecision precision = SeekPrecision::Exact);

// The text after the last "."; empty without one.
QString getSuffix(const QString& name);
// The whole file as text: UTF-8 when the bytes are valid UTF-8 (a byte-order mark
// dropped), else Latin-1. False for an empty path; a file that cannot be read raises
// RuntimeException.
bool readTextFile(const QString& path, QString& text);
// Line ends become CR; every run of control characters other than tab and CR goes.
QString prepareText(const QString& text);
// The text as it is measured and drawn: a line or paragraph separator held inside a run
// (read from outside XML) stands apart from its words as a blank does; shaping would give
// it no width.
QString shownText(QString text);
// Text as the XML form stores it in an attribute (the Base64 of its UTF-8), and back.
QString toStoredText(const QString& text);
QString fromStoredText(const QString& stored);
// The double-click interval in ticks of 1/60 second.
qint64 getDoubleClickTime();
// The program's clock in ticks of 1/60 second, rounded down.
qint64 ticks();
// Sets up the shared measuring state; measuring and prepareText raise NilObjectException
// until it has run once. Later calls do nothing.
void initialize();
// Raises NilObjectException until initialize has run.
void requireInitialized();

// A pixel or page number kept in a narrow field, held at the field's limits: a drawing at
// an absurd scale lands at the edge instead of wrapping round.
inline qint32 narrowed(qint64 value) {
    return qint32(std::clamp<qint64>(value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

} // namespace RXUtilities
