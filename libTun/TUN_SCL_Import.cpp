#include "TUN_SCL_Import.h"

#include "TUN_StringParser.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace TUN {

namespace {

const char* const kDefaultDescription = "Equal tempered (Default)";

bool isCommentOrEmpty(const std::string& line) { return line.empty() || line[0] == '!'; }

// atol without its undefined behaviour on overflow.
long toLong(const std::string& text) { return std::strtol(text.c_str(), nullptr, 10); }

}  // namespace

CSCL_Import::CSCL_Import() : description(kDefaultDescription), keyboardMapName("MIDI (Default)")
{
    std::fill(std::begin(numerators), std::end(numerators), 1.0);
    std::fill(std::begin(denominators), std::end(denominators), 1.0);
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

bool CSCL_Import::ReadSCLFile(const std::string& path)
{
    CStringParser parser(path);
    if (!parser.IsOpen()) return err.SetError("Error opening the file.", -1);
    return ReadSCL(parser);
}

bool CSCL_Import::ReadKBMFile(const std::string& path)
{
    CStringParser parser(path);
    if (!parser.IsOpen()) return err.SetError("Error opening the file.", -1);
    return ReadKBM(parser);
}

bool CSCL_Import::ReadPitch(const std::string& line, long index)
{
    double numerator = 0.0;
    double denominator = 1.0;
    const size_t firstOther = line.find_first_not_of("+-0123456789");
    if (firstOther != std::string::npos && line[firstOther] == '.') {
        numerator = std::pow(2.0, std::atof(line.c_str()) / 1200.0);
    } else {
        const char* p = line.c_str();
        char* end = nullptr;
        numerator = std::strtod(p, &end);
        p = end;
        while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p))) ++p;
        if (*p == '/') {
            denominator = std::strtod(p + 1, nullptr);
            if (denominator == 0.0) return err.SetError("Division by zero.", lineNumber);
        }
    }
    // Pitches go into logarithms and gcds: only finite positive parts.
    if (!(std::isfinite(numerator) && numerator > 0.0 && std::isfinite(denominator) && denominator > 0.0))
        return err.SetError("Value out of range.", lineNumber);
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
    const auto nextValueLine = [&](std::string& line) {
        while (parser.ReadLine(lineNumber)) {
            if (!isCommentOrEmpty(parser.Line())) {
                line = parser.Line();
                return true;
            }
        }
        return false;
    };

    long* const notes[] = {&mapSize, &firstNote, &lastNote, &middleNote, &referenceNote};
    std::string line;
    for (long* note : notes) {
        if (!nextValueLine(line)) return err.SetError("Premature end of file.", lineNumber);
        *note = std::clamp(toLong(line), 0L, 127L);
    }
    if (!nextValueLine(line)) return err.SetError("Premature end of file.", lineNumber);
    const double frequency = std::atof(line.c_str());
    // The clamp below would let a NaN through.
    if (std::isnan(frequency)) return err.SetError("Value out of range.", lineNumber);
    referenceFrequency = std::clamp(frequency, 0.001, 100000.0);
    if (!nextValueLine(line)) return err.SetError("Premature end of file.", lineNumber);
    formalOctaveDegree = std::clamp(toLong(line), 0L, 2047L);

    const bool linear = mapSize == 0;
    if (linear) {
        mapSize = std::min(noteCount, 128L);
        formalOctaveDegree = noteCount;
        for (long i = 0; i < mapSize; ++i) mapping[i] = i;
    }
    if (firstNote >= lastNote) return err.SetError("Setting out of range. Last note exceeds First note.", -1);

    if (!linear) {
        for (long entry = 0; entry < mapSize; ++entry) {
            mapping[entry] = -1;
            if (!nextValueLine(line)) continue;
            if (line[0] == 'x' || line[0] == 'X') continue;
            mapping[entry] = std::clamp(toLong(line), 0L, 2047L);
        }
    }
    while (parser.ReadLine(lineNumber))
        if (!isCommentOrEmpty(parser.Line()))
            return err.SetError("End of file expected, but additional data found.", lineNumber);
    return true;
}

}  // namespace TUN
