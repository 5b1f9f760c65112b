// The Launchpad Pro and the models built on its behaviour (Pro Mk3, X, Mini
// Mk3): system-exclusive mode messages, palette colour indices, one message
// per pad, side buttons that send controllers but light by note number.
#include "master/engine/grid/LaunchpadModels.h"

namespace rareri {

namespace {
using C = GridColour;
// Palette entries in the order of the colour roles.
constexpr std::array<uint8_t, static_cast<size_t>(GridColour::count)> kProRoles{0, 1, 2, 6, 7, 8, 7, 8, 0, 2, 0, 7,
                                                                                0, 1, 0, 0, 3, 1, 3, 6, 6, 4, 5, 0};

// Builds one system-exclusive message naming every LED, three bytes per LED with its number in the
// middle and zero on either side. Plain models list 11..99 without multiples of ten, which is 81
// LEDs. The Pro Mk3 lists 1..108 without 9 and 100, which is 106 LEDs. The device id is taken
// once, so it must already be final when this is called.
GridMessage allLedsOff(uint8_t deviceId, bool proMk3)
{
    GridMessage message{0xF0, 0x00, 0x20, 0x29, 0x02, deviceId, 0x03};
    for (int n = proMk3 ? 1 : 11; n <= (proMk3 ? 108 : 99); ++n) {
        if (proMk3 ? (n == 9 || n == 100) : n % 10 == 0) continue;
        message.insert(message.end(), {0x00, static_cast<uint8_t>(n), 0x00});
    }
    message.push_back(0xF7);
    return message;
}
}  // namespace

// Names are compared exactly and case-sensitively. An unknown name yields null, which the caller
// has to check.
std::unique_ptr<LaunchpadControl> makeLaunchpad(const std::string& name, GridHost& host, const MidiPortFactory& factory)
{
    if (name == kLaunchpadMk1Name) return std::make_unique<Launchpad>(host, factory);
    if (name == kLaunchpadProName) return std::make_unique<LaunchpadPro>(host, factory);
    if (name == kLaunchpadProMk3Name) return std::make_unique<LaunchpadProMk3>(host, factory);
    if (name == kLaunchpadXName) return std::make_unique<LaunchpadX>(host, factory);
    if (name == kLaunchpadMiniMk3Name) return std::make_unique<LaunchpadMiniMk3>(host, factory);
    return nullptr;
}

// ---- Launchpad Pro ----

LaunchpadPro::LaunchpadPro(GridHost& host, const MidiPortFactory& factory) : LaunchpadControl(host, factory)
{
    // Pad LEDs are numbered 10 × row + column + 11, so rows and columns 0..7 give 11..88.
    setButtons({91, 92, 93, 94, 95, 98, 91, 92});
    lowestPadNote = 11;
    highestPadNote = 88;
    palette = {0, 5, 25, 2, 8, 11, 9, 37, 47};
    roleEntries = kProRoles;
}

// Repeated here so that the Pro's own exitDevice and clearLeds run while this object is still a
// LaunchpadPro.
LaunchpadPro::~LaunchpadPro() { exitOnce(); }

GridMessage LaunchpadPro::sysex(std::initializer_list<uint8_t> body) const
{
    GridMessage message;
    // Six header bytes plus the closing 0xF7 make 7 bytes; the body adds the rest. deviceId is
    // read at call time, so it reflects whatever the derived constructor set.
    message.reserve(body.size() + 7);
    for (uint8_t byte : {uint8_t(0xF0), uint8_t(0x00), uint8_t(0x20), uint8_t(0x29), uint8_t(0x02), deviceId})
        message.push_back(byte);
    for (uint8_t byte : body) message.push_back(byte);
    message.push_back(0xF7);
    return message;
}

int LaunchpadPro::padX(int note) const
{
    // A remainder outside 1..8, such as 19 (a side LED, 10 × row + 19), gives -1.
    const int x = note % 10;
    return x >= 1 && x <= 8 ? x : -1;
}

// Notes 10..89 give their tens digit as the row from the bottom: 11 gives 1 and 88 gives 8.
int LaunchpadPro::padY(int note) const { return note >= 10 && note <= 89 ? note / 10 : -1; }

void LaunchpadPro::clearLeds() { clearWith(sysex({0x0E, 0x00})); }

void LaunchpadPro::initDevice()
{
    // Both mode messages are sent before clearing, in this order.
    sendStraight(sysex({0x2D, 0x01}));
    sendStraight(sysex({0x2C, 0x03}));
    clearLeds();
}

void LaunchpadPro::exitWith(std::initializer_list<GridMessage> messages)
{
    // LEDs are cleared before the exit messages go out.
    clearLeds();
    for (const GridMessage& message : messages) sendStraight(message);
}

void LaunchpadPro::exitDevice() { exitWith({sysex({0x2D, 0x01})}); }

void LaunchpadPro::drawSetupPage()
{
    if (!setupPageShown()) return;
    drawSetupArrows();
    // No row flip is needed, because padLedNote counts rows from the bottom, matching i / 8.
    for (int i = 0; i < kPads; ++i) {
        const int column = i % 8, row = i / 8;
        const bool current = column == columnStep - 1 && row == rowStep - 1;
        sendLedMessage(
            {ledNoteStatus(), padLedNote(column, row), colour(current ? C::setupCurrentSteps : C::setupOtherPad)});
    }
}

void LaunchpadPro::flashButton(int code)
{
    // As on the Mk1, codes 0..3 are arrows offset from upButton, but the status carries
    // noteChannel.
    sendLedMessage(
        {ledControlStatus(), static_cast<uint8_t>(upButton + code), colour(code < 4 ? C::flashArrow : C::flashPage)});
}

void LaunchpadPro::drawPads()
{
    const bool area = chordAreaShown() && !bypassMode();
    for (int i = 0; i < kPads; ++i) {
        // When shown, the chord area takes the first kChordSlots pads and is drawn directly from
        // the chord slots.
        if (area && i < kChordSlots) {
            sendLedMessage({ledNoteStatus(), padLedNote(i % 8, i / 8), colour(chordSlotColour(i))});
            continue;
        }
        const GridPad& p = pad(i);
        // The remaining pads go through drawPad, with the same playing test as the Mk1.
        drawPad(i, p.note <= 127 && host.isKeyHeld(p.note));
    }
}

// ---- Launchpad X and Mini Mk3 ----

LaunchpadX::LaunchpadX(GridHost& host, const MidiPortFactory& factory) : LaunchpadPro(host, factory)
{
    // The id must be set before allLedsOff copies it into the clear message.
    deviceId = 0x0C;
    ledSysex = allLedsOff(deviceId, false);
}

LaunchpadX::~LaunchpadX() { exitOnce(); }

void LaunchpadPro::clearWith(const GridMessage& message)
{
    // Clearing is sent unqueued and followed by pauseAfterClear.
    sendStraight(message);
    pauseAfterClear();
}

void LaunchpadX::clearLeds() { clearWith(ledSysex); }

void LaunchpadX::initDevice()
{
    // One mode message, then the LEDs are cleared.
    sendStraight(sysex({0x0E, 0x01}));
    clearLeds();
}

// After clearing, the two exit messages are sent in this order.
void LaunchpadX::exitDevice() { exitWith({sysex({0x0E, 0x00}), sysex({0x10, 0x00})}); }

LaunchpadMiniMk3::LaunchpadMiniMk3(GridHost& host, const MidiPortFactory& factory) : LaunchpadX(host, factory)
{
    deviceId = 0x0D;
    // Byte 5 is the device id in the header that allLedsOff wrote. The Mini keeps the X's LED list
    // and patches only that byte.
    ledSysex[5] = deviceId;
}

LaunchpadMiniMk3::~LaunchpadMiniMk3() { exitOnce(); }

// ---- Launchpad Pro Mk3 ----

LaunchpadProMk3::LaunchpadProMk3(GridHost& host, const MidiPortFactory& factory) : LaunchpadPro(host, factory)
{
    // The Pro Mk3 has its own button codes. Its clear message covers LEDs 1..108 rather than
    // 11..99.
    setButtons({80, 70, 91, 92, 95, 98, 93, 94});
    deviceId = 0x0E;
    ledSysex = allLedsOff(deviceId, true);
}

LaunchpadProMk3::~LaunchpadProMk3() { exitOnce(); }

void LaunchpadProMk3::clearLeds() { clearWith(ledSysex); }

void LaunchpadProMk3::initDevice()
{
    sendStraight(sysex({0x00, 0x11, 0x00, 0x00}));
    clearLeds();
}

void LaunchpadProMk3::exitDevice() { exitWith({sysex({0x10, 0x00})}); }

void LaunchpadProMk3::flashButton(int code)
{
    int button;
    // Only codes 2..8 light a button. Codes 0 and 1, and anything outside that range, are ignored.
    // Codes 4..6 map onto the three page buttons, and 7 and 8 onto up and down.
    if (code == 2)
        button = leftButton;
    else if (code == 3)
        button = rightButton;
    else if (code >= 4 && code <= 6)
        button = firstPageButton + code - 4;
    else if (code == 7)
        button = upButton;
    else if (code == 8)
        button = downButton;
    else
        return;
    sendLedMessage({ledControlStatus(), static_cast<uint8_t>(button), colour(C::flashArrow)});
}

void LaunchpadProMk3::drawShapeButtons()
{
    // In bypass both shape buttons are off. Otherwise capture is lit while a shape is held, and
    // clear is lit while none is.
    const bool shape = !chordShape.empty() && !bypassMode();
    const bool noShape = chordShape.empty() && !bypassMode();
    sendLedMessage({ledControlStatus(), static_cast<uint8_t>(shapeCaptureButton),
                    colour(shape ? C::shapeCaptureSet : C::shapeOff)});
    sendLedMessage({ledControlStatus(), static_cast<uint8_t>(shapeClearButton),
                    colour(noShape ? C::shapeClearEmpty : C::shapeOff)});
}

}  // namespace rareri
