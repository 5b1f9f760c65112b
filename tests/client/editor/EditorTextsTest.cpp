/*
 * Checks the editor's texts: the status line's text and colour for each combination of master
 * presence and bypass, and the tooltip for each control tag, which for some tags depends on the
 * retuning method and the voice mode.
 */
#include "client/editor/ConnectionStatus.h"
#include "client/editor/Tooltips.h"
#include "client/engine/ClientParameters.h"
#include "client/engine/VoiceManager.h"

#include <gtest/gtest.h>

#include <string>

using namespace midiclient;

TEST(ConnectionStatusText, FollowsTheMastersPresenceAndBypass)
{
    // The first argument is the master's presence and the second is bypass.
    EXPECT_STREQ(connectionStatus(false, false).text, "DISCONNECTED");
    // Both bypassed cases share one colour; only a connected, unbypassed master gets the other.
    EXPECT_EQ(connectionStatus(false, true).colour, 9124367u);
    EXPECT_STREQ(connectionStatus(true, true).text, "CONNECTED (MASTER BYPASSED)");
    EXPECT_EQ(connectionStatus(true, true).colour, 9124367u);
    EXPECT_STREQ(connectionStatus(true, false).text, "CONNECTED");
    EXPECT_EQ(connectionStatus(true, false).colour, 2648139u);
}

TEST(TooltipTexts, DependOnTheMethodAndVoiceModeWhereTheControlDoes)
{
    // The note-priority tooltip changes between mono and poly voice modes.
    EXPECT_STREQ(tooltipText(kNotePriority, kMethodMidiPB, kVoiceModeMono),
                 "Set the note priority used when multiple keys are pressed.");
    EXPECT_STREQ(tooltipText(kNotePriority, kMethodMidiPB, kVoiceModePoly),
                 "Set note priority used when no. of keys pressed exceeds no. of output MIDI channels.");
    // The low-channel tooltip changes with the retuning method, not with the voice mode.
    EXPECT_STREQ(tooltipText(kChanLo, kMethodMtsSysex, kVoiceModeMono),
                 "Set the range of MIDI channels that will respond to the dump.");
    EXPECT_STREQ(tooltipText(kChanLo, kMethodMidiPB, kVoiceModeMono),
                 "Set the MIDI channel on which data will be sent.");
    EXPECT_STREQ(tooltipText(kPBUpRange, kMethodMidiPB, kVoiceModeMPE),
                 "Set this to match the upward pitch bend range of the source of incoming MPE MIDI data.");
    // Tags whose text depends on neither the method nor the voice mode are asked with 0 for both.
    EXPECT_STREQ(tooltipText(kGUIPresetMenu, 0, 0), "Click to open the preset menu.");
    EXPECT_STREQ(tooltipText(kSysexDeviceID2, 0, 0), "");
    // Every tag from 0 up to kContinuousRetune has a tooltip, except the second and third
    // device-id tags.
    for (int tag = 0; tag <= kContinuousRetune; ++tag) {
        if (tag != kSysexDeviceID2 && tag != kSysexDeviceID3) {
            EXPECT_NE(std::string(tooltipText(tag, 0, 0)), "") << tag;
        }
    }
}
