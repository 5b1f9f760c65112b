/*
 * Builds a program from a parameter table's normalised defaults, and copies names into fixed-size
 * buffers, cutting them to fit.
 */
#include "Libraries/PlugBase/PlugParameter.h"

#include <cstring>

#include "Libraries/PlugBase/PlugBaseRelaxed.h"

PlugProgram::PlugProgram(const PlugParameter* table, int32_t numParams) : name{}
{
    copyName(name, "None", kNameSize);
    // A negative or zero count reserves nothing and leaves the values empty.
    values.reserve(static_cast<size_t>(numParams > 0 ? numParams : 0));
    // Read as one atomic value: other instances may be filling the shared table.
    for (int32_t i = 0; i < numParams; ++i)
        values.push_back(table != nullptr ? relaxedLoad(const_cast<float&>(table[i].normalised)) : 0.0f);
}

void copyName(char* destination, const char* source, int size)
{
    if (destination == nullptr || size <= 0) return;
    if (source == nullptr) source = "";
    // With size 64, at most 63 characters are kept, so the NUL always fits.
    const size_t length = strnlen(source, static_cast<size_t>(size - 1));
    std::memcpy(destination, source, length);
    destination[length] = 0;
}
