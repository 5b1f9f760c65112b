// Meters: the two scale laws and their inverses, the bar geometry, peak
// hold on an injected clock, and the law switch under the zoom tag.

#include "Libraries/UI/Widgets/Meters/CMeterText.h"
#include "Libraries/UI/Widgets/Meters/CTTVU.h"
#include "Libraries/UI/Widgets/Meters/CVU.h"
#include "Libraries/UI/Widgets/Meters/GainReductionMeters.h"
#include "Libraries/UI/Widgets/Meters/LoudnessReadouts.h"
#include "Libraries/UI/Widgets/Meters/MeterLaws.h"
#include "Platform/kit/CRecordingContext.h"
#include "Libraries/UI/Bitmaps/CDIB.h"
#include "WidgetFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// An injected clock shared by every meter test. Each test resets fakeNow before building a meter
// and advances it to step hold timers.
double fakeNow = 1000;
double fakeClock() { return fakeNow; }

// Under both laws, value 8 maps to pixel 0 and value 0 to the bar's end at 162. Values above 8
// clamp to pixel 0, and pixels past the end clamp to value 0. Under law 1 over 100 px, 0.9 gives
// (1 − √0.5) × 100 ≈ 29.3.
TEST(MeterLaws, EndsAndMiddle)
{
    for (int law : {0, 1}) {
        EXPECT_DOUBLE_EQ(meterValueToPixel(8, law, 5.6, 162), 0) << law;
        EXPECT_DOUBLE_EQ(meterValueToPixel(0, law, 5.6, 162), 162) << law;
        EXPECT_DOUBLE_EQ(meterValueToPixel(20, law, 5.6, 162), 0) << law;
        EXPECT_DOUBLE_EQ(meterPixelToValue(0, law, 5.6, 162), 8) << law;
        EXPECT_DOUBLE_EQ(meterPixelToValue(162, law, 5.6, 162), 0) << law;
        EXPECT_DOUBLE_EQ(meterPixelToValue(500, law, 5.6, 162), 0) << law;
    }
    EXPECT_DOUBLE_EQ(meterValueToPixel(0.9, 1, 5.6, 100), (1 - std::sqrt(0.5)) * 100);
}

// The round trip value to pixel to value must come back within a tolerance that grows with the
// value, for values up to 7.5 under both laws.
TEST(MeterLaws, AreInverses)
{
    for (int law : {0, 1})
        for (double v : {0.001, 0.1, 0.5, 0.9, 1.0, 2.0, 4.0, 7.5})
            EXPECT_NEAR(meterPixelToValue(meterValueToPixel(v, law, 7.2, 200), law, 7.2, 200), v, 1e-9 * (1 + v))
                << law << " " << v;
}

// A 200 px meter has a 162 px bar. Its fourteen scale labels run from "18" down to "-inf".
TEST(CVU, GeometryAndLabels)
{
    CVU meter(CRect(0, 0, 60, 200), nullptr, 1, nullptr, 0, false);
    EXPECT_EQ(meter.barLength(), 162);
    EXPECT_DOUBLE_EQ(meter.pixelToValue(0), 8);
    EXPECT_DOUBLE_EQ(meter.pixelToValue(162), 0);
    EXPECT_NEAR(meter.pixelToValue(meter.valueToPixel(0.5)), 0.5, 1e-9);
    const auto labels = meter.scaleLabels();
    ASSERT_EQ(labels.size(), 14u);
    EXPECT_EQ(labels.front(), "18");
    EXPECT_EQ(labels[12], "-107");
    EXPECT_EQ(labels.back(), "-inf");
}

// The output bitmap takes the resized view's 24 × 120 at the next draw, not the constructed size.
TEST(CVU, OutputKeepsItsSizeAfterResize)
{
    CVU meter(CRect(0, 0, 60, 200), nullptr, 1, nullptr, 0, true);
    meter.setViewSize(CRect(0, 0, 24, 120));
    CRecordingContext context;
    meter.draw(&context);
    ASSERT_NE(meter.getOutput(), nullptr);
    EXPECT_EQ(meter.getOutput()->width, 24);
    EXPECT_EQ(meter.getOutput()->height, 120);
}

// The hold mode sits two bits up in the options. The second setLevels drops the level to 0.1, so
// the held value shows whether the 0.8 peak survived. In mode 0 it survives 4.9 s but not 5.0 s,
// and mode 1 still holds it after 60 s. A left press resets the hold to the current 0.1.
TEST(CVU, PeakHoldOnTheClock)
{
    struct Case {
        int holdMode;
        double advance;
        float expected;
    };
    const Case cases[] = {{0, 4.9, 0.8f}, {0, 5.0, 0.1f}, {1, 60, 0.8f}};
    for (const auto& c : cases) {
        fakeNow = 1000;
        CVU meter(CRect(0, 0, 60, 200), nullptr, 1, nullptr, 0, false);
        meter.setClock(fakeClock);
        meter.setOptions(c.holdMode << 2);
        meter.setLevels(2, 0.8f, 0.8f, 1, 1, 0.8f, 0.8f);
        meter.setLevels(2, 0.1f, 0.1f, 1, 1, 0.1f, 0.1f);
        fakeNow += c.advance;
        CRecordingContext context;
        meter.draw(&context);
        EXPECT_FLOAT_EQ(meter.heldPeak(0), c.expected) << c.holdMode << " " << c.advance;
        CPoint p{1, 1};
        meter.onMouseDown(p, kLButton);
        EXPECT_FLOAT_EQ(meter.heldPeak(0), 0.1f);
    }
}

// Under law 1 with auto range a held reduction beyond the range doubles it
// until it covers the reduction, up to 24 dB; a held 0 (no signal through)
// takes it there. Law 0 has no reduction range.
TEST(CVU, AutoRangeGrowsToTheHeldReduction)
{
    const struct {
        int law;
        float reduction;
        float range;
    } cases[] = {{1, 0.9f, 1.5f}, {1, 0.5f, 12}, {1, 0.0f, 24}, {0, 0.0f, 0}};
    for (const auto& c : cases) {
        CVU meter(CRect(0, 0, 60, 200), nullptr, 1, nullptr, 0, true);
        // 0x80 is the option this test relies on for auto range.
        meter.setOptions(0x80);
        meter.setLaw(c.law);
        meter.setLevels(2, 0, 0, c.reduction, 1, 0, 0);
        EXPECT_EQ(meter.getLaw(), c.law);
        EXPECT_FLOAT_EQ(meter.getGRRange(), c.range) << c.law << " " << c.reduction;
    }
}

// Each right press on a meter with zoom tag 33 reports the law on tag 33, toggling 1 then 0, while
// the meter's own tag stays 7. With zoom tag 0 and the last flag false, nothing is reported.
TEST(CVU, RightClickSwitchesTheLawUnderTheZoomTag)
{
    ReportLog log;
    CVU meter(CRect(0, 0, 60, 200), &log, 7, nullptr, 33, true);
    CPoint p{1, 1};
    meter.onMouseDown(p, kRButton);
    meter.onMouseDown(p, kRButton);
    ASSERT_EQ(log.reports.size(), 2u);
    EXPECT_EQ(log.reports[0], std::make_pair(33, 1.0f));
    EXPECT_EQ(log.reports[1], std::make_pair(33, 0.0f));
    EXPECT_EQ(meter.getTag(), 7);

    ReportLog quiet;
    CVU plain(CRect(0, 0, 60, 200), &quiet, 7, nullptr, 0, false);
    plain.onMouseDown(p, kRButton);
    EXPECT_TRUE(quiet.reports.empty());
}

TEST(CTTVU, SegmentStepIsNeverBelowOnePixel)
{
    struct Case {
        float backing, scale, base, expected;
    };
    const float nan = std::nanf("");
    // The expected values fit the product of the three arguments, raised to 1 when it is below 1
    // or not a number.
    const Case cases[] = {{1, 1, 1, 1}, {2, 2, 1, 4}, {1, 0, 1, 1}, {1, 1, 0, 1}, {0, 0, 0, 1}, {1, nan, 1, 1}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(meterSegmentThickness(c.backing, c.scale, c.base), c.expected)
            << c.backing << " " << c.scale << " " << c.base;
    CDIB bars(19, 162, true);
    // With 0 the 162 rows alternate one lit row and one gap, giving 162 / 2 = 81 segments. With 4
    // the count falls to 20.
    EXPECT_EQ(drawMeterSegments(&bars, 0x5785a6, 0), 81);
    EXPECT_EQ(bars.pixels[2], 0x57);  // row 0 lit (bytes blue, green, red, alpha)
    EXPECT_EQ(bars.pixels[bars.rowBytes + 3], 0);  // row 1 a gap
    EXPECT_EQ(drawMeterSegments(&bars, 0x5785a6, 4), 20);
}

// The lit-segment bitmap is 162 rows for a 200 px meter, leaving 38 px. At 120 px it becomes 120 −
// 38 = 82.
TEST(CTTVU, BarsFollowTheSizeAndReadoutsRoundLowLevels)
{
    fakeNow = 1000;
    CTTVU meter(CRect(0, 0, 60, 200), nullptr, 1, testFont(), 0, true);
    meter.setClock(fakeClock);
    meter.setLevels(1, 0.5f, 0, 0.5f, 1, 0.5f, 0);
    CRecordingContext context;
    meter.draw(&context);
    ASSERT_NE(meter.getLitSegments(), nullptr);
    EXPECT_EQ(meter.getLitSegments()->width, 19);
    EXPECT_EQ(meter.getLitSegments()->height, 162);
    EXPECT_FLOAT_EQ(meter.heldPeak(0), 0.5f);
    meter.setViewSize(CRect(0, 0, 60, 120));
    meter.draw(&context);
    EXPECT_EQ(meter.getLitSegments()->height, 82);
    // 20·log10(0.5) ≈ −6.02 gives "-6.0", 1e-6 gives "-120", and silence gives "-inf".
    EXPECT_EQ(CTTVU::readout(0.5f, 0), "-6.0");
    EXPECT_EQ(CTTVU::readout(1e-6f, 0), "-120");
    EXPECT_EQ(CTTVU::readout(0, 12), "-inf");
}

// Between the press and the release, setValue is ignored. The 23-character text is cut to
// kMaxText.
TEST(CMeterText, ValueStaysWhileHeld)
{
    CMeterText text(CRect(0, 0, 60, 20), 1, nullptr);
    CPoint p{1, 1};
    text.onMouseDown(p, kLButton);
    text.setValue(0.5f);
    EXPECT_FLOAT_EQ(text.getValue(), 0);
    text.onMouseUp(p, 0);
    text.setValue(0.5f);
    EXPECT_FLOAT_EQ(text.getValue(), 0.5f);
    text.setText("12345678901234567890123");
    EXPECT_EQ(text.getText().size(), CMeterText::kMaxText);
}

}  // namespace

namespace {

TEST(GainReductionMeters, HoldAndScale)
{
    fakeNow = 2000;
    // A gain of 0.5 fills 75 of 146 px and reads "6.0dB". A gain that is not a number fills
    // nothing.
    clipGRmeter clip(CRect(0, 0, 146, 20), nullptr, 1, nullptr);
    clip.setClock(fakeClock);
    clip.setValue(0.5f);
    EXPECT_EQ(clipGRmeter::barLength(0.5f, 146), 75);
    EXPECT_EQ(clipGRmeter::readout(clip.heldGain()), "6.0dB");
    EXPECT_EQ(clipGRmeter::readout(0), "infdB");
    EXPECT_EQ(clipGRmeter::barLength(std::nanf(""), 146), 0);  // no number: no reduction

    // Without scale factors set, the mini meter's margin is 17 and its bar
    // spans the rest.
    miniGRmeter mini(CRect(0, 0, 40, 117), nullptr, 1, nullptr);
    mini.setClock(fakeClock);
    EXPECT_EQ(mini.position(1), 17);
    EXPECT_EQ(mini.position(0), 117);
    EXPECT_EQ(mini.position(std::nanf("")), 17);
    // The lower gain 0.25 is held over the later 0.9. Once 5 s pass, the next draw releases the
    // hold to 0.9.
    mini.setValue(0.25f);
    mini.setValue(0.9f);
    EXPECT_FLOAT_EQ(mini.heldGain(), 0.25f);
    fakeNow += 5;
    CRecordingContext context;
    mini.draw(&context);
    EXPECT_FLOAT_EQ(mini.heldGain(), 0.9f);
}

}  // namespace

namespace {

// "-23.0 LUFS" splits into number and unit at size 16, with the unit in grey 0xff848484. A "dB"
// text draws at 12 with the number taking that grey and the unit a darker one. Alt text replaces
// the number, and a null alt text brings back the set text "0".
TEST(loudnessMeterView, NumberAndUnit)
{
    loudnessMeterView loud(CRect(0, 0, 120, 20), nullptr, 1, nullptr, "-23.0 LUFS", false, nullptr, 0);
    auto p = loud.parts();
    EXPECT_EQ(p.number, "-23.0");
    EXPECT_EQ(p.unit, "LUFS");
    EXPECT_FLOAT_EQ(p.size, 16);
    EXPECT_NE(p.numberColour, 0xff848484u);
    EXPECT_EQ(p.unitColour, 0xff848484u);
    loud.setText("-3.0 dB");
    p = loud.parts();
    EXPECT_FLOAT_EQ(p.size, 12);
    EXPECT_EQ(p.numberColour, 0xff848484u);
    EXPECT_EQ(p.unitColour, 0xff414141u);
    loudnessMeterView bare(CRect(0, 0, 120, 20), nullptr, 1, nullptr, "0", false, "--", 0);
    EXPECT_EQ(bare.parts().number, "--");
    bare.setAltText("OFF");
    EXPECT_EQ(bare.parts().number, "OFF");
    bare.setAltText(nullptr);
    EXPECT_EQ(bare.parts().number, "0");
}

}  // namespace
