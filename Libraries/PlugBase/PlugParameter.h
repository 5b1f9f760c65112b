#pragma once
// One parameter's record (each product has a static table of them) and one
// program or A/B slot: a name and a normalised value per parameter.

#include <cstdint>
#include <vector>

struct PlugParameter {
    char name[32];   // given to the host
    char label[32];  // unit text; chooses the display rule ("Hz", "dB", "%", other)
    float value;     // plain value: the default in a product's table, else the current value
    float minimum;
    float maximum;
    int64_t curve;     // PlugCurve
    float normalised;  // 0..1: filled in from the default by the effect's constructor
    int32_t unit;      // parameter group: index into the effect's unit names
};

class PlugProgram {
public:
    static constexpr int kNameSize = 64;

    // Named "None", with the normalised default of every parameter of the table.
    PlugProgram(const PlugParameter* table, int32_t numParams);

    char name[kNameSize];
    std::vector<float> values;
};

// Copies at most size - 1 characters and always ends the copy with a NUL.
void copyName(char* destination, const char* source, int size);
