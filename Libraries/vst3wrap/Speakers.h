#pragma once
// Names of the speakers of a VST3 arrangement, as the effect receives them.

#include <string>
#include <vector>

#include "Libraries/PlugBase/PlugBase.h"
#include "Platform/vst3/Base.h"

// The name (or the mid/side alternative) of the index-th speaker of the
// arrangement, speakers counted from the lowest set bit; "" past the end.
std::string speakerName(vst3::uint64 arrangement, int index, bool alternative);

// One record per speaker, in the channel order of the arrangement (the
// surround layouts name their centre after the side pairs).
std::vector<ChannelName> channelNames(vst3::uint64 arrangement);
