// Texts handed to labels from another thread while the labels draw.

#include "Libraries/UI/Widgets/Labels/StaticTextLabels.h"
#include "Libraries/UI/Widgets/Buttons/TextValueButtons.h"
#include "Platform/kit/CRecordingContext.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

// The writer thread sets texts "0" through "2000" on both widgets while this thread draws them
// 2000 times, so setting and drawing overlap.
TEST(TextLabelThreads, TheLastTextSetFromAnotherThreadIsShown)
{
    VaneTextLabel label(CRect(0, 0, 100, 20), "", nullptr, 0, 12, 0, 0, 0xffffffff);
    CDashSeparatedTextValueButton button(CRect(0, 0, 100, 20), nullptr, 1, nullptr, "", 12, "A", "B", false, 0xffffffff,
                                         0xff808080, false, 0);
    constexpr int kTexts = 2000;
    std::thread writer([&] {
        // The bound is inclusive, so kTexts + 1 texts are set and the last one handed over is
        // "2000", which the check below expects.
        for (int i = 0; i <= kTexts; ++i) {
            label.setText(std::to_string(i).c_str());
            button.setSecondText(std::to_string(i).c_str());
        }
    });
    CRecordingContext context;
    for (int i = 0; i < kTexts; ++i) {
        label.draw(&context);
        button.draw(&context);
    }
    writer.join();
    // This extra draw comes after the join, so no further text can arrive; the label must then
    // show the final text and no longer be dirty.
    label.draw(&context);
    EXPECT_EQ(label.getText(), std::to_string(kTexts));
    EXPECT_FALSE(label.isDirty());
}

}  // namespace
