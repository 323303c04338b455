#pragma once

#include <cstddef>
#include <cstdint>

// The fuzzed entry points. Each takes one input as libFuzzer hands it over, drives the
// parser with it and checks what must hold for every input; a broken rule goes to
// FuzzFail. The libFuzzer programs and the replay test call the same functions, so an
// input saved from a fuzzing run replays exactly in the ordinary test run.
namespace FuzzTargets {
// A whole delimited text file through the reader (pre-pass, line split, typed cells,
// delimiter detection); the first byte chooses the reader's settings.
void CsvReader(const std::uint8_t* data, std::size_t size);
// A preferences file's text through the XML reader, the value decoder and a save/load
// round trip, and through the store's own load from the data folder.
void PrefsXml(const std::uint8_t* data, std::size_t size);
// Typed text through the field reordering, the e-mail check, the duration text and the
// date-text parser.
void TextHelpers(const std::uint8_t* data, std::size_t size);
// An RTF text through the reader with a listener on every event, applying styles and not.
void RtfReader(const std::uint8_t* data, std::size_t size);
// An RTF text loaded into an emptied document, its RTF written and loaded again, and the
// text inserted in the middle of a paragraph.
void RtfDocument(const std::uint8_t* data, std::size_t size);
// A paragraph element of the editor's XML (a saved document's, an undo snapshot's, the
// clipboard's) read into a paragraph, written again and pasted at a caret.
void ParagraphXml(const std::uint8_t* data, std::size_t size);
// A document's XML (a saved file, the clipboard's) fully loaded, saved and loaded again,
// and merged into a paragraph at a caret.
void DocumentXml(const std::uint8_t* data, std::size_t size);
} // namespace FuzzTargets

// A folder for the files an input is written to, made once per process: on a memory file
// system where there is one, since every input is written and read back.
class QString;
const QString& FuzzScratchFolder();

// Reports a rule that an input broke. The default aborts, which is what libFuzzer
// records as a finding; the replay test replaces it with a test failure.
using FuzzFailHandler = void (*)(const char* rule, const char* detail);
void setFuzzFailHandler(FuzzFailHandler handler);
void FuzzFail(const char* rule, const char* detail = "");

#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition))                                                                                    \
            FuzzFail(#condition);                                                                            \
    } while (false)
