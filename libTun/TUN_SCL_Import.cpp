#include "TUN_SCL_Import.h"

#include "TUN_Number.h"
#include "TUN_StringParser.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace TUN {

namespace {

const char* const kDefaultDescription = "Equal tempered (Default)";

bool isCommentOrEmpty(const std::string& line) { return line.empty() || line[0] == '!'; }

// atol without its undefined behaviour on overflow.
long toLong(const std::string& text)
{
    long value = 0;
    ParseLong(text.c_str(), value);
    return value;
}

const char* const kOutOfRange = "Value out of range.";
const char* const kNoNumber = "Value is no number.";

}  // namespace

CSCL_Import::CSCL_Import() : description(kDefaultDescription), keyboardMapName("MIDI (Default)")
{
    // Entries above the note count are never read: only entry 0 needs a value
    // (filling all of them would cost more than a whole small import).
    numerators[0] = denominators[0] = 1.0;
    ResetKeyboardMap();
}

void CSCL_Import::ResetKeyboardMap()
{
    keyboardMapName = "MIDI (Default)";
    mapSize = 12;
    firstNote = 0;
    lastNote = 127;
    middleNote = 60;
    referenceNote = 60;
    referenceFrequency = 261.6255653005986;
    formalOctaveDegree = 12;
    for (long i = 0; i < 128; ++i) mapping[i] = i;
}

void CSCL_Import::UseDefaultKeyboardMap()
{
    ResetKeyboardMap();
    MapLinearly();
}

void CSCL_Import::FallBackToLinearMap()
{
    const long middle = middleNote;
    const long reference = referenceNote;
    const double frequency = referenceFrequency;
    ResetKeyboardMap();
    middleNote = middle;
    referenceNote = reference;
    referenceFrequency = frequency;
    MapLinearly();
}

void CSCL_Import::MapLinearly()
{
    // One key per pitch. A scale of more than 128 pitches fills the whole
    // keyboard, and the keys below the middle note count down through the
    // whole scale: key middle - 1 plays the last pitch one period down.
    mapSize = std::min(noteCount, 128L);
    formalOctaveDegree = noteCount;
    for (long i = 0; i < 128; ++i) mapping[i] = noteCount > 128 && i >= 128 - middleNote ? i + noteCount - 128 : i;
}

bool CSCL_Import::ReadSCLFile(const std::string& path)
{
    CStringParser parser(path);
    if (!parser.IsOpen()) return err.SetError("Error opening the file.", -1);
    return ReadSCL(parser);
}

bool CSCL_Import::ReadPitch(const std::string& line, long index)
{
    double numerator = 0.0;
    double denominator = 1.0;
    const size_t firstOther = line.find_first_not_of("+-0123456789");
    // A pitch whose value (or denominator) is no number ("abc", "3/x") is
    // reported as such, not as a value out of range.
    const auto readNumber = [](const char* text, double& value) {
        const char* after = ParseDouble(text, value);
        return after != text && !std::isnan(value) ? after : nullptr;
    };
    if (firstOther != std::string::npos && line[firstOther] == '.') {
        double cents = 0.0;
        if (!readNumber(line.c_str(), cents)) return err.SetError(kNoNumber, lineNumber);
        numerator = std::pow(2.0, cents / 1200.0);
    } else {
        const char* p = readNumber(line.c_str(), numerator);
        if (!p) return err.SetError(kNoNumber, lineNumber);
        while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p))) ++p;
        if (*p == '/') {
            if (!readNumber(p + 1, denominator)) return err.SetError(kNoNumber, lineNumber);
            if (denominator == 0.0) return err.SetError("Division by zero.", lineNumber);
        }
    }
    // Pitches go into logarithms and gcds: only finite positive parts.
    if (!(std::isfinite(numerator) && numerator > 0.0 && std::isfinite(denominator) && denominator > 0.0))
        return err.SetError(kOutOfRange, lineNumber);
    numerators[index] = numerator;
    denominators[index] = denominator;
    return true;
}

bool CSCL_Import::ReadSCL(CStringParser& parser)
{
    description = kDefaultDescription;
    noteCount = -1;
    lineNumber = 0;
    if (!parser.ReadLine(lineNumber)) return err.SetError("No data in file.", lineNumber);
    bool descriptionFound = false;
    long pitchesRead = 0;
    do {
        const std::string& line = parser.Line();
        if (isCommentOrEmpty(line)) continue;
        if (!descriptionFound) {
            descriptionFound = true;
            // A first line of digits only is the count: the file has no description.
            if (line.find_first_not_of("0123456789") != std::string::npos) {
                description = line;
                continue;
            }
        }
        if (noteCount < 0) {
            const long count = toLong(line);
            if (count < 1 || count > kMaxNotes)
                return err.SetError(std::string("Scale size not allowed. Must be within [1;")
                                        .append(std::to_string(kMaxNotes))
                                        .append("].\n"),
                                    lineNumber);
            noteCount = count;
            numerators[0] = denominators[0] = 1.0;
            continue;
        }
        if (pitchesRead >= noteCount) return err.SetError("End of file expected, but further data found.", lineNumber);
        if (!ReadPitch(line, pitchesRead + 1)) return false;
        ++pitchesRead;
    } while (parser.ReadLine(lineNumber));

    if (!descriptionFound || noteCount < 0) return err.SetError("No data in file.", lineNumber);
    if (pitchesRead < noteCount) return err.SetError("Less tuning entries found than expected.", lineNumber);
    return true;
}

bool CSCL_Import::ReadKBM(CStringParser& parser)
{
    ResetKeyboardMap();
    lineNumber = 0;
    std::string line;
    const auto nextValueLine = [&] {
        while (parser.ReadLine(lineNumber)) {
            if (!isCommentOrEmpty(parser.Line())) {
                line = parser.Line();
                return true;
            }
        }
        return false;
    };
    // Each value is the number the line starts with, as the format's own
    // readers take it ("60.0" is 60, "440Hz" is 440; a line without one reads
    // as 0); one outside its range is brought to the nearest end of it.
    const auto readWhole = [&](long low, long high, long& value) {
        if (!nextValueLine()) return err.SetError("Premature end of file.", lineNumber);
        long number = 0;
        ParseLong(line.c_str(), number);
        value = std::clamp(number, low, high);
        return true;
    };

    // A map of all 128 keys is kept; a larger one covers 127.
    long size = 0;
    if (!readWhole(0, 129, size)) return false;
    mapSize = size > 128 ? 127 : size;
    if (!readWhole(0, 127, firstNote) || !readWhole(0, 127, lastNote) || !readWhole(0, 127, middleNote) ||
        !readWhole(0, 127, referenceNote))
        return false;
    if (!nextValueLine()) return err.SetError("Premature end of file.", lineNumber);
    double frequency = 0.0;
    ParseDouble(line.c_str(), frequency);
    if (std::isnan(frequency)) return err.SetError(kOutOfRange, lineNumber);
    referenceFrequency = std::clamp(frequency, 0.001, 100000.0);
    if (!readWhole(0, kMaxNotes, formalOctaveDegree)) return false;

    const bool linear = mapSize == 0;
    if (linear) MapLinearly();
    if (firstNote >= lastNote) return err.SetError("Setting out of range. Last note exceeds First note.", -1);

    if (!linear) {
        // Entries the file leaves out at its end are unmapped keys, as the
        // format reads them: such maps are common.
        std::fill(std::begin(mapping), std::end(mapping), -1);
        for (long entry = 0; entry < mapSize && nextValueLine(); ++entry) {
            if (line[0] == 'x' || line[0] == 'X') continue;
            long degree = 0;
            ParseLong(line.c_str(), degree);
            mapping[entry] = std::clamp(degree, 0L, kMaxNotes);
        }
    }
    while (parser.ReadLine(lineNumber))
        if (!isCommentOrEmpty(parser.Line()))
            return err.SetError("End of file expected, but additional data found.", lineNumber);
    // A reference note on an unmapped key is kept as it is.
    return true;
}

}  // namespace TUN
