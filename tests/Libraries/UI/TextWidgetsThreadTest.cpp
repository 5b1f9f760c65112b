#include "Libraries/UI/Widgets/Text/TextFieldVariants.h"
#include "TextWidgetFixtures.h"

#include <latch>
#include <thread>

namespace {

// Names set on one thread while another fits them for drawing: the drawing
// side only ever sees whole texts that were set, and ends with the last one.
TEST(NameFieldThreads, DrawingFitsHandedNamesWhileTheyAreSet)
{
    CNameTTText name(CRect(0, 0, 400, 20), nullptr, 1, nullptr, montserrat(), 1, 0.1, 0, kLeftText, 14, 0xff8bafc6,
                     false, 0xff2e6288, 0, true);
    const std::string names[] = {"Lead", "Pad with a longer name", "Bass"};
    std::latch start(2);
    std::thread drawing([&] {
        start.arrive_and_wait();
        for (int i = 0; i < 2000; i++) {
            const std::string& shown = name.fittedText();
            EXPECT_TRUE(shown.empty() || shown == names[0] || shown == names[1] || shown == names[2]) << shown;
        }
    });
    start.arrive_and_wait();
    for (int i = 0; i < 2000; i++) name.setText(names[i % 3].c_str());
    drawing.join();
    name.setText("Bass");
    EXPECT_EQ(name.fittedText(), "Bass");
    EXPECT_EQ(name.getText(), "Bass");
}

}  // namespace
