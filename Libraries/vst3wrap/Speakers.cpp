/*
 * Maps a VST3 speaker bitmask to names. speakerName finds the index-th set bit and reads its pair
 * from speakerNames, which is indexed by bit position. channelNames lists one record per set bit,
 * taking the speaker indices from a per-arrangement order table where one is listed and in bit
 * order otherwise.
 */
#include "Libraries/vst3wrap/Speakers.h"

#include "Platform/vst3/Processor.h"

namespace {

struct NamePair {
    const char* name;
    const char* alternative;
};

// Entry n names the speaker of bit n; bits from 50 on have no entry and get an empty name.
const NamePair speakerNames[50] = {
    {"Left", "Mid"},    {"Right", "Side"}, {"Center", "Center"}, {"LFE", "LFE"},    {"Ls", "Mid s"},
    {"Rs", "Side s"},   {"Lc", "Mid c"},   {"Rc", "Side c"},     {"Surr", "Surr"},  {"Sl", "S Mid"},
    {"Sr", "S Side"},   {"Tc", "Tc"},      {"Tfl", "Tf Mid"},    {"Tfc", "Tfc"},    {"Tfr", "Tf Side"},
    {"Trl", "Tr Mid"},  {"Trc", "Trc"},    {"Trr", "Tr Side"},   {"LFE2", "LFE2"},  {"Mono", "Mono"},
    {"0", "0"},         {"1", "1"},        {"2", "2"},           {"3", "3"},        {"Tsl", "Ts Mid"},
    {"Tsr", "Ts Side"}, {"Lcs", "Mid cs"}, {"Rcs", "Side cs"},   {"Bfl", "Bf Mid"}, {"Bfc", "Bfc"},
    {"Bfr", "Bf Side"}, {"Pl", "P Mid"},   {"Pr", "P Side"},     {"Bsl", "Bs Mid"}, {"Bsr", "Bs Side"},
    {"Brl", "Br Mid"},  {"Brc", "Brc"},    {"Brr", "Br Side"},   {"4", "4"},        {"5", "5"},
    {"6", "6"},         {"7", "7"},        {"8", "8"},           {"9", "9"},        {"10", "10"},
    {"11", "11"},       {"12", "12"},      {"13", "13"},         {"14", "14"},      {"15", "15"},
};

struct ChannelOrder {
    vst3::uint64 arrangement;
    std::vector<int> order;
};

const std::vector<ChannelOrder>& channelOrders()
{
    using namespace vst3::Speakers;
    // Each order lists speaker indices for an arrangement's channels and must be as long as the
    // arrangement has set bits, since channelNames indexes it by channel. For k50, channel 2 takes
    // speaker index 3.
    static const std::vector<ChannelOrder> table = {
        {k41Music, {0, 1, 3, 4, 2}},         {k50, {0, 1, 3, 4, 2}},
        {k60Cine, {0, 1, 3, 4, 2, 5}},       {k61Music, {0, 1, 3, 4, 5, 6, 2}},
        {k70Cine, {0, 1, 3, 4, 5, 6, 2}},    {k70Music, {0, 1, 3, 4, 5, 6, 2}},
        {k80Cine, {0, 1, 3, 4, 5, 6, 2, 7}}, {k80Music, {0, 1, 3, 4, 6, 7, 2, 5}},
    };
    return table;
}

}  // namespace

std::string speakerName(vst3::uint64 arrangement, int index, bool alternative)
{
    if (index < 0) return "";
    int seen = 0;
    for (int bit = 0; bit < 64; ++bit) {
        if (!(arrangement & (1ull << bit))) continue;
        // seen counts the set bits passed, so index 0 stops at the lowest set bit.
        if (seen++ != index) continue;
        if (bit >= 50) return "";
        return alternative ? speakerNames[bit].alternative : speakerNames[bit].name;
    }
    return "";
}

std::vector<ChannelName> channelNames(vst3::uint64 arrangement)
{
    const std::vector<int>* order = nullptr;
    // There is no break: if an arrangement appeared twice, the last row would win.
    for (const ChannelOrder& row : channelOrders())
        if (row.arrangement == arrangement) order = &row.order;
    int count = __builtin_popcountll(arrangement);
    std::vector<ChannelName> names;
    for (int i = 0; i < count; ++i) {
        int s = order ? (*order)[size_t(i)] : i;
        names.push_back({s, speakerName(arrangement, s, false), speakerName(arrangement, s, true)});
    }
    return names;
}
