// Parsing an editor layout of 2,000 elements: pages of sections of controls,
// one element per line with attributes, as the bundle layouts are written.
// Target: under 2 ms.

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

#include "Libraries/UI/Layout/Xml.h"

namespace {

std::string makeLayout()
{
    std::string text = "<?xml version=\"1.0\"?>\n<vstgui>\n";
    int elements = 1;
    for (int page = 0; elements < 2000; page++) {
        text += "  <!-- page " + std::to_string(page) + " -->\n";
        text +=
            "  <nPage _x=\"0\" y=\"40\" width=\"900\" height=\"560\" pageNumber=\"" + std::to_string(page) + "\">\n";
        elements++;
        for (int section = 0; section < 4 && elements < 2000; section++) {
            text += "    <nSection _x=\"8\" y=\"8\" width=\"420\" height=\"260\" txt=\"Section &amp; " +
                    std::to_string(section) + "\">\n";
            elements++;
            for (int control = 0; control < 24 && elements < 2000; control++, elements++) {
                text += "      <nVaneControlText _x=\"4\" y=\"" + std::to_string(control * 10) +
                        "\" width=\"200\" height=\"18\" tag=\"kMacroAmount\" label=\"Amount " +
                        std::to_string(control) + "\" kind=\"3\" text=\"One\\nTwo\\nThree\"/>\n";
            }
            text += "    </nSection>\n";
        }
        text += "  </nPage>\n";
    }
    return text + "</vstgui>\n";
}

// Each round parses a fresh copy: the reader changes its text in place.
void parseRepeatedly(benchmark::State& state, const std::string& layout)
{
    std::vector<char> buffer(layout.size());
    for (auto _ : state) {
        state.PauseTiming();
        buffer.assign(layout.begin(), layout.end());
        state.ResumeTiming();
        XmlNode* root = xmlParseText(buffer.data(), buffer.size());
        benchmark::DoNotOptimize(root->child);
        xmlFree(root);
    }
}

void ParseLayout(benchmark::State& state) { parseRepeatedly(state, makeLayout()); }
BENCHMARK(ParseLayout)->Unit(benchmark::kMicrosecond);

// The same count of elements side by side in one container.
void ParseFlatLayout(benchmark::State& state)
{
    std::string layout = "<vstgui>\n";
    for (int i = 0; i < 2000; i++) layout += "  <CTextLabel x=\"" + std::to_string(i) + "\" txt=\"label\"/>\n";
    layout += "</vstgui>\n";
    parseRepeatedly(state, layout);
}
BENCHMARK(ParseFlatLayout)->Unit(benchmark::kMicrosecond);

}  // namespace
