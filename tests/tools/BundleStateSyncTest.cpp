// After a state load, by any of the paths a host uses, the controller answers
// the loaded values, for every parameter of every bundle, and the host is
// told to read them anew, without an edit.

#include <algorithm>
#include <functional>

#include "tests/tools/BundleFixture.h"
#include "tools/orvix-host/HostRunLoop.h"

using namespace vst3;

namespace {

class StateSync : public ::testing::TestWithParam<BundleCase> {};

// One block that sets every listed parameter to its value.
void processValues(host::PluginInstance& p, const std::vector<ParameterInfo>& params,
                   const std::function<double(const ParameterInfo&)>& value)
{
    host::ParameterChanges changes;
    for (const ParameterInfo& info : params) {
        int32 index;
        changes.addParameterData(info.id, index)->addPoint(0, value(info), index);
    }
    std::vector<std::vector<float>> in(size_t(p.inputChannels()), std::vector<float>(64)),
        out(size_t(p.outputChannels()), std::vector<float>(64));
    std::vector<float*> ins, outs;
    for (auto& c : in) ins.push_back(c.data());
    for (auto& c : out) outs.push_back(c.data());
    host::EventList inEvents, outEvents;
    p.process(64, ins.data(), outs.data(), &inEvents, &outEvents, &changes, nullptr);
}

double otherThan(double value) { return value < 0.5 ? 1.0 : 0.0; }

}  // namespace

TEST_P(StateSync, TheControllerAnswersTheLoadedValues)
{
    if (!*GetParam().path) GTEST_SKIP() << "no such bundle in this build";
    host::HostRunLoop loop;
    LoadedBundle b;
    std::string error;
    ASSERT_TRUE(b.loadAndStart(GetParam().path, error, &loop)) << error;
    host::PluginInstance& p = *b.plugin;
    const std::vector<ParameterInfo> params = b.ownParameters();
    ASSERT_FALSE(params.empty());
    IEditController* controller = p.controller;

    // Set through process, saved; then every value changed.
    processValues(p, params, [](const ParameterInfo& info) { return info.defaultNormalizedValue; });
    std::vector<char> saved;
    ASSERT_TRUE(p.saveState(saved));
    const std::function<bool()> loads[] = {
        [&] { return p.loadState(saved); },  // component state, then the controller's
        [&] {
            host::MemoryStream stream(saved);
            return controller->setState(&stream) == kResultOk;  // controller state
        },
    };
    for (const auto& load : loads) {
        processValues(p, params, [](const ParameterInfo& info) { return otherThan(info.defaultNormalizedValue); });
        loop.flush();
        p.handler.log.clear();
        ASSERT_TRUE(load());
        // Nothing calls back into the host inside its load: a host may hold
        // its locks across it and take them again in restartComponent (a
        // preset load in Ardour 7 then waits on itself).
        for (const std::string& line : p.handler.log) ADD_FAILURE() << "during the load: " << line;
        loop.flush();  // the host's idle step
        int stale = 0;
        for (const ParameterInfo& info : params) {
            const double now = controller->getParamNormalized(info.id);
            if (std::abs(now - info.defaultNormalizedValue) > 1e-4 && ++stale <= 3)
                ADD_FAILURE() << "parameter " << info.id << " answers " << now << ", loaded "
                              << info.defaultNormalizedValue;
        }
        EXPECT_EQ(stale, 0) << "of " << params.size();
        const bool told = std::any_of(p.handler.log.begin(), p.handler.log.end(), [](const std::string& line) {
            return line.rfind("restartComponent", 0) == 0 &&
                   (std::stoul(line.substr(19), nullptr, 16) & kParamValuesChanged);
        });
        // The products' idle step tells the host (the test effect has none).
        if (std::string(GetParam().name) != "Test") {
            EXPECT_TRUE(told);
        }
        // Nothing else: a host writing automation records an edit as a point
        // on its lane, and a project that loads is no edit.
        int edits = 0;
        for (const std::string& line : p.handler.log)
            if (line.rfind("restartComponent", 0) != 0 && ++edits <= 3) ADD_FAILURE() << "the load reported " << line;
        EXPECT_EQ(edits, 0) << "host calls besides the restart";
    }
}

// Through the binary interface: setState answers false for the master's
// state, and the client's values and state stay as they were.
TEST(StateRefusal, TheClientRefusesTheMastersState)
{
    const std::vector<BundleCase> products = productBundles();
    if (!*products[0].path || !*products[1].path) GTEST_SKIP() << "no products in this build";
    std::string error;
    LoadedBundle master, client;
    ASSERT_TRUE(master.loadAndStart(products[0].path, error)) << error;
    std::vector<char> masterState;
    ASSERT_TRUE(master.plugin->saveState(masterState));

    ASSERT_TRUE(client.loadAndStart(products[1].path, error)) << error;
    host::PluginInstance& p = *client.plugin;
    const std::vector<ParameterInfo> params = client.ownParameters();
    processValues(p, params, [](const ParameterInfo& info) { return otherThan(info.defaultNormalizedValue); });
    std::vector<char> before, after;
    ASSERT_TRUE(p.saveState(before));
    std::vector<double> valuesBefore;
    for (const ParameterInfo& info : params) valuesBefore.push_back(p.controller->getParamNormalized(info.id));

    host::MemoryStream stream(masterState);
    EXPECT_EQ(p.component->setState(&stream), kResultFalse);
    host::MemoryStream again(masterState);
    EXPECT_EQ(p.controller->setState(&again), kResultFalse);
    for (size_t i = 0; i < params.size(); ++i)
        EXPECT_EQ(p.controller->getParamNormalized(params[i].id), valuesBefore[i]) << "parameter " << params[i].id;
    ASSERT_TRUE(p.saveState(after));
    EXPECT_EQ(before, after);
}

INSTANTIATE_TEST_SUITE_P(Bundles, StateSync, ::testing::ValuesIn([] {
                             std::vector<BundleCase> cases = productBundles();
                             cases.push_back({"Test", ORVIX_TEST_BUNDLE});
                             return cases;
                         }()),
                         [](const auto& info) { return std::string(info.param.name); });
