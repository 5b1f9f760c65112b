#pragma once
// The five supported Launchpad models. The Mk1 takes control changes for its
// modes, LED velocity codes for colours and a rapid-update message; the other
// four share the Launchpad Pro's behaviour and differ in device id, mode
// messages, how they clear their LEDs and (Pro Mk3) their arrow and shape
// buttons.

#include "master/engine/grid/LaunchpadControl.h"

#include <memory>
#include <string>

namespace rareri {

inline constexpr const char* kLaunchpadMk1Name = "Launchpad Mk1";
inline constexpr const char* kLaunchpadProName = "Launchpad Pro";
inline constexpr const char* kLaunchpadProMk3Name = "Launchpad Pro Mk3";
inline constexpr const char* kLaunchpadXName = "Launchpad X";
inline constexpr const char* kLaunchpadMiniMk3Name = "Launchpad Mini Mk3";

// The model of that exact name; null for any other name.
std::unique_ptr<LaunchpadControl> makeLaunchpad(const std::string& name, GridHost& host,
                                                const MidiPortFactory& factory);

class Launchpad : public LaunchpadControl {
public:
    Launchpad(GridHost& host, const MidiPortFactory& factory);
    ~Launchpad() override;
    const char* modelName() const override { return kLaunchpadMk1Name; }

    void initDevice() override;
    void exitDevice() override { clearLeds(); }
    void drawSetupPage() override;
    void flashButton(int code) override;
    void clearLeds() override;
    void drawPads() override;
    int padColumn(int note) const override { return note % 16; }
    int padRow(int note) const override { return 7 - note / 16; }
    int padX(int note) const override;
    int padY(int note) const override;

protected:
    uint8_t ledNoteStatus() const override { return 0x90; }
    uint8_t ledControlStatus() const override { return 0xB0; }
    uint8_t padLedNote(int column, int row) const override { return static_cast<uint8_t>(16 * (7 - row) + column); }
    uint8_t sideLedNote(int row) const override { return static_cast<uint8_t>(16 * (7 - row) + 8); }

private:
    // The rapid update: 64 colours, top row first, each row left to right.
    void sendRapidUpdate(const std::array<uint8_t, kPads>& colours);
};

class LaunchpadPro : public LaunchpadControl {
public:
    LaunchpadPro(GridHost& host, const MidiPortFactory& factory);
    ~LaunchpadPro() override;
    const char* modelName() const override { return kLaunchpadProName; }

    void initDevice() override;
    void exitDevice() override;
    void drawSetupPage() override;
    void flashButton(int code) override;
    void clearLeds() override;
    void drawPads() override;
    int padColumn(int note) const override { return (note - 11) % 10; }
    int padRow(int note) const override { return (note - 11) / 10; }
    bool isSideButtonController(int controller) const override { return (controller - 19) % 10 == 0; }
    int padX(int note) const override;
    int padY(int note) const override;

protected:
    uint8_t ledNoteStatus() const override { return static_cast<uint8_t>(0x90 | noteChannel); }
    uint8_t ledControlStatus() const override { return static_cast<uint8_t>(0xB0 | noteChannel); }
    uint8_t padLedNote(int column, int row) const override { return static_cast<uint8_t>(10 * row + column + 11); }
    // The LED is addressed by its number although the button sends a controller.
    uint8_t sideLedNote(int row) const override { return static_cast<uint8_t>(10 * row + 19); }
    // The model's device id in its system-exclusive messages.
    uint8_t deviceId = 0x10;
    GridMessage sysex(std::initializer_list<uint8_t> body) const;
    // Clears the LEDs, then sends the exit messages in the order given.
    void exitWith(std::initializer_list<GridMessage> messages);
    // The Pro Mk3, X and Mini Mk3 clear with one message for all LEDs.
    void clearWith(const GridMessage& message);
};

class LaunchpadX : public LaunchpadPro {
public:
    LaunchpadX(GridHost& host, const MidiPortFactory& factory);
    ~LaunchpadX() override;
    const char* modelName() const override { return kLaunchpadXName; }
    void initDevice() override;
    void exitDevice() override;
    void clearLeds() override;
    // Sets every LED to colour 0.
    GridMessage ledSysex;
};

class LaunchpadMiniMk3 : public LaunchpadX {
public:
    LaunchpadMiniMk3(GridHost& host, const MidiPortFactory& factory);
    ~LaunchpadMiniMk3() override;
    const char* modelName() const override { return kLaunchpadMiniMk3Name; }
};

class LaunchpadProMk3 : public LaunchpadPro {
public:
    LaunchpadProMk3(GridHost& host, const MidiPortFactory& factory);
    ~LaunchpadProMk3() override;
    const char* modelName() const override { return kLaunchpadProMk3Name; }
    void initDevice() override;
    void exitDevice() override;
    void clearLeds() override;
    void flashButton(int code) override;
    void drawShapeButtons() override;
    GridMessage ledSysex;
};

}  // namespace rareri
