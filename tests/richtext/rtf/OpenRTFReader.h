#pragma once

#include "richtext/rtf/RTFReader.h"

// The reader with its protected state in reach of the tests.
class OpenRTFReader : public RTFReader {
public:
    using RTFReader::codePage;
    using RTFReader::colors;
    using RTFReader::commandDictionary;
    using RTFReader::documentAttributes;
    using RTFReader::encoding;
    using RTFReader::fonts;
    using RTFReader::parseStyles;
    using RTFReader::pich;
    using RTFReader::pictureType;
    using RTFReader::picw;
    using RTFReader::RTFReader;
    using RTFReader::skipGroups;
    using RTFReader::styleAttributes;
    using RTFReader::styles;
};
