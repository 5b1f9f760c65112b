// The port layer: the product's RtMidi factory on ALSA only, and the ports in
// memory that the other tests stand on.
#include "Platform/midiport/FakeMidiPorts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <thread>

namespace {

using Direction = MidiPort::Direction;

// Without an ALSA sequencer there is no port at all: RtMidi's JACK back end
// is never tried in its place.
TEST(SystemMidiPorts, WithoutASequencerThereIsNoPort)
{
    if (std::filesystem::exists("/dev/snd/seq")) GTEST_SKIP() << "this machine has an ALSA sequencer";
    for (Direction direction : {Direction::input, Direction::output})
        EXPECT_EQ(systemMidiPortFactory()(direction, "Orvix test"), nullptr);
    EXPECT_EQ(systemMidiUnavailableReason(), "No MIDI ports: no ALSA sequencer (/dev/snd/seq)");
}

TEST(FakeMidiPorts, InputFromAnotherThreadReachesTheOpenPortOnly)
{
    FakeMidiSystem system;
    system.setPorts(Direction::input, {"A", "B"});
    auto a = system.factory()(Direction::input, "client");
    auto b = system.factory()(Direction::input, "client");
    std::promise<std::vector<unsigned char>> received;
    a->setInputCallback([&](double, const std::vector<unsigned char>& m) { received.set_value(m); });
    b->setInputCallback([](double, const std::vector<unsigned char>&) { ADD_FAILURE() << "B is not open"; });
    ASSERT_TRUE(a->open(0, "mine"));
    std::thread([&] { system.inject("A", {0x90, 60, 1}); }).join();
    EXPECT_EQ(received.get_future().get(), (std::vector<unsigned char>{0x90, 60, 1}));
}

TEST(FakeMidiPorts, OpensAndSendsCanFail)
{
    FakeMidiSystem system;
    system.setPorts(Direction::output, {"Out"});
    auto port = system.factory()(Direction::output, "client");
    std::vector<std::string> errors;
    port->setErrorCallback([&](bool warning, const std::string& text) {
        if (!warning) errors.push_back(text);
    });
    system.failOpens = true;
    EXPECT_FALSE(port->open(0, "mine"));
    EXPECT_FALSE(port->isOpen());
    EXPECT_FALSE(port->lastError().empty());
    EXPECT_TRUE(errors.empty());  // an open answers its failure itself
    system.failOpens = false;
    ASSERT_TRUE(port->open(0, "mine"));
    system.failSends = true;
    const unsigned char note[] = {0x90, 60, 1};
    EXPECT_FALSE(port->send(note, 3));
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_TRUE(system.sentTo("Out").empty());
}

}  // namespace
