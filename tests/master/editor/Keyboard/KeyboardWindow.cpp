// The master's editor under a private X server through orvix-host edit: a
// click with Alt on the keyboard's C3 latches the note, the preview synth
// sounds it at the scale's frequency (measured in the session's audio) and
// the key lights (the screenshot is kept with the build's artefacts).

#include <gtest/gtest.h>

#include "master/editor/Keyboard/KeyGeometry.h"
#include "support/PitchMeasure.h"
#include "support/SkipOutsideCI.h"
#include "tests/Platform/x11/XvfbServer.h"
#include "tests/master/engine/PlugTestSupport.h"
#include "tools/orvix-host/Wav.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

// After gtest: Xlib's macros would break gtest.
#include "support/WindowDriving.h"

namespace {

using namespace windowdriving;

// The host reads no state or preference of the user's.
const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

// Where the keyboard's C3 lies in the editor window: the keyboard box at
// (16, 495), the keyboard 8 and 28 points into it, scrolled to C3 (note 48)
// at zoom 0.25 when no view state is saved.
struct WindowPoint {
    int x, y;
};
WindowPoint c3InWindow()
{
    const rareri::KeyWidths widths = rareri::keyWidths(rareri::keyMetrics(944), 0.25f);
    return {16 + 8 + int(widths.white / 2), 495 + 28 + 4 + 70};
}

}  // namespace

TEST(KeyboardWindow, AnAltClickLatchesANoteThatSoundsAtTheScalesFrequency)
{
    XvfbServer server("1280x1024x24");
    if (!server.running()) SKIP_OUTSIDE_CI("Xvfb cannot start here");
    std::filesystem::create_directories(ORVIX_ARTEFACT_DIR);
    const std::string shot = std::string(ORVIX_ARTEFACT_DIR) + "/keyboard-latched.png";
    const std::string wav = std::string(ORVIX_ARTEFACT_DIR) + "/keyboard-latched.wav";
    FILE* out = nullptr;
    const pid_t host = start({ORVIX_HOST_PATH, "edit", ORVIX_RARERI_BUNDLE, "--report", "--seconds", "4",
                              "--screenshot", shot, "--screenshot-after", "3", "--wav-out", wav},
                             &out);
    ASSERT_GT(host, 0);
    const std::string window = openedWindow(out);
    ASSERT_FALSE(window.empty());
    const WindowPoint c3 = c3InWindow();
    ASSERT_EQ(xdotool({"mousemove", "--window", window, std::to_string(c3.x), std::to_string(c3.y)}), 0)
        << "is xdotool installed?";
    EXPECT_EQ(xdotool({"keydown", "alt", "click", "1", "keyup", "alt"}), 0);
    EXPECT_EQ(finish(host), 0);
    std::fclose(out);

    host::Audio audio;
    std::string error;
    ASSERT_TRUE(host::readWav(wav, audio, error)) << error;
    ASSERT_FALSE(audio.channels.empty());
    // The audio runs from the plug-in's start; the note from the click on.
    const std::vector<float>& left = audio.channels[0];
    const auto onset = std::find_if(left.begin(), left.end(), [](float v) { return std::fabs(v) > 0.01f; });
    ASSERT_NE(onset, left.end()) << "the click played nothing";
    const auto from = size_t(onset - left.begin()) + size_t(0.2 * audio.sampleRate);
    const auto length = size_t(0.3 * audio.sampleRate);
    ASSERT_LT(from + length + size_t(0.2 * audio.sampleRate), left.size()) << "the note was not held";
    // C3 in the default scale: 12 equal steps from middle C at 261.6 Hz.
    const double expected = 261.6255653005986 / 2;
    const double measured = measurePitch(left, audio.sampleRate, from, length, expected);
    EXPECT_NEAR(1200 * std::log2(measured / expected), 0, 1) << measured << " Hz";
    EXPECT_TRUE(std::filesystem::exists(shot));
}
