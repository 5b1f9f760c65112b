/*
 * Declares, as pure abstract classes and plain records, the interfaces through which a host lists
 * and edits a plug-in's parameters, units, program lists and MIDI controller mapping, and through
 * which the plug-in reports edits back to the host. The host passes the records by reference, and
 * the plug-in fills them, so each record's layout must match the binary interface exactly; the
 * static_asserts check this. Every interface derives from FUnknown and gets an id from
 * ORVIX_VST3_IID, and queryInterface implementations compare requested ids against these.
 */
#pragma once
// Edit controller, units and program lists, MIDI mapping, component handler.

#include "Platform/vst3/Base.h"

namespace vst3 {

// Only declared here, so createView can return a pointer to it without pulling in the view
// interfaces.
class IPlugView;

// One parameter's description, filled by IEditController::getParameterInfo for one index.
struct ParameterInfo {
    // Bits OR-ed into flags; this enum leaves the bits between 1 << 4 and 1 << 15 unnamed.
    enum ParameterFlags : int32 {
        kNoFlags = 0,
        kCanAutomate = 1 << 0,
        kIsReadOnly = 1 << 1,
        kIsWrapAround = 1 << 2,
        kIsList = 1 << 3,
        kIsHidden = 1 << 4,
        kIsProgramChange = 1 << 15,
        kIsBypass = 1 << 16
    };
    ParamID id;
    String128 title;
    String128 shortTitle;
    String128 units;
    int32 stepCount;
    ParamValue defaultNormalizedValue;
    UnitID unitId;
    int32 flags;
};
// id takes 4 bytes and the three String128 fields take 256 each (128 UTF-16 units). So stepCount
// ends at 776, the double lands there with no padding, and unitId plus flags bring the total to
// 792.
static_assert(sizeof(ParameterInfo) == 792);
static_assert(offsetof(ParameterInfo, defaultNormalizedValue) == 776);

// Bits OR-ed together and passed to IComponentHandler::restartComponent to say what the host must
// re-read.
enum RestartFlags : int32 {
    kReloadComponent = 1 << 0,
    kIoChanged = 1 << 1,
    kParamValuesChanged = 1 << 2,
    kLatencyChanged = 1 << 3,
    kParamTitlesChanged = 1 << 4,
    kMidiCCAssignmentChanged = 1 << 5
};

// The host's side, handed to the controller through setComponentHandler. A user edit is reported
// as beginEdit, then any number of performEdit calls, then endEdit, all with the same id.
class IComponentHandler : public FUnknown {
public:
    virtual tresult beginEdit(ParamID id) = 0;
    virtual tresult performEdit(ParamID id, ParamValue valueNormalized) = 0;
    virtual tresult endEdit(ParamID id) = 0;
    virtual tresult restartComponent(int32 flags) = 0;
};
ORVIX_VST3_IID(IComponentHandler, 0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);

// Offered by hosts beside IComponentHandler: setDirty tells the host that the
// plug-in's state changed in a way no parameter shows.
class IComponentHandler2 : public FUnknown {
public:
    virtual tresult setDirty(TBool state) = 0;
    virtual tresult requestOpenEditor(FIDString name) = 0;
    virtual tresult startGroupEdit() = 0;
    virtual tresult finishGroupEdit() = 0;
};
ORVIX_VST3_IID(IComponentHandler2, 0xF040B4B3, 0xA36045EC, 0xABCDC045, 0xB4D5A2CC);

// Extends IPluginBase rather than FUnknown, so its vtable starts with initialize and terminate
// before setComponentState.
class IEditController : public IPluginBase {
public:
    virtual tresult setComponentState(IBStream* state) = 0;
    virtual tresult setState(IBStream* state) = 0;
    virtual tresult getState(IBStream* state) = 0;
    virtual int32 getParameterCount() = 0;
    virtual tresult getParameterInfo(int32 paramIndex, ParameterInfo& info) = 0;
    // A String128 parameter decays to TChar*, so the callee writes into the caller's 128-unit
    // buffer.
    virtual tresult getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) = 0;
    virtual tresult getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) = 0;
    // Converts between the 0..1 normalized range used across the interface and the parameter's
    // plain value.
    virtual ParamValue normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;
    virtual ParamValue plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
    virtual ParamValue getParamNormalized(ParamID id) = 0;
    virtual tresult setParamNormalized(ParamID id, ParamValue value) = 0;
    virtual tresult setComponentHandler(IComponentHandler* handler) = 0;
    virtual IPlugView* createView(FIDString name) = 0;
};
ORVIX_VST3_IID(IEditController, 0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);

// Derives straight from FUnknown, so a host reaches it with queryInterface on the controller, not
// through IEditController's vtable.
class IEditController2 : public FUnknown {
public:
    virtual tresult setKnobMode(KnobMode mode) = 0;
    virtual tresult openHelp(TBool onlyCheck) = 0;
    virtual tresult openAboutBox(TBool onlyCheck) = 0;
};
ORVIX_VST3_IID(IEditController2, 0x7F4EFE59, 0xF3204967, 0xAC27A3AE, 0xAFB63038);

struct UnitInfo {
    UnitID id;
    UnitID parentUnitId;
    String128 name;
    ProgramListID programListId;
};
// 4 + 4 + 256 + 4 = 268; no member needs more than 4-byte alignment, so there is no padding.
static_assert(sizeof(UnitInfo) == 268);

struct ProgramListInfo {
    ProgramListID id;
    String128 name;
    int32 programCount;
};
// 4 + 256 + 4 = 264, again with no padding.
static_assert(sizeof(ProgramListInfo) == 264);

// kNoParentUnitId is the parentUnitId of a unit with no parent, such as the root unit.
inline constexpr UnitID kRootUnitId = 0;
inline constexpr UnitID kNoParentUnitId = -1;

class IUnitInfo : public FUnknown {
public:
    virtual int32 getUnitCount() = 0;
    virtual tresult getUnitInfo(int32 unitIndex, UnitInfo& info) = 0;
    virtual int32 getProgramListCount() = 0;
    virtual tresult getProgramListInfo(int32 listIndex, ProgramListInfo& info) = 0;
    virtual tresult getProgramName(ProgramListID listId, int32 programIndex, String128 name) = 0;
    virtual tresult getProgramInfo(ProgramListID listId, int32 programIndex, CString attributeId,
                                   String128 attributeValue) = 0;
    virtual tresult hasProgramPitchNames(ProgramListID listId, int32 programIndex) = 0;
    virtual tresult getProgramPitchName(ProgramListID listId, int32 programIndex, int16 midiPitch, String128 name) = 0;
    virtual UnitID getSelectedUnit() = 0;
    virtual tresult selectUnit(UnitID unitId) = 0;
    // Maps one channel of a bus to the unit that owns it, returned through unitId.
    virtual tresult getUnitByBus(MediaType type, BusDirection dir, int32 busIndex, int32 channel, UnitID& unitId) = 0;
    virtual tresult setUnitProgramData(int32 listOrUnitId, int32 programIndex, IBStream* data) = 0;
};
ORVIX_VST3_IID(IUnitInfo, 0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1);

class IMidiMapping : public FUnknown {
public:
    // Answers through id which parameter a controller number on a given bus and channel drives;
    // numbers above 127 come from ControllerNumbers.
    virtual tresult getMidiControllerAssignment(int32 busIndex, int16 channel, CtrlNumber midiControllerNumber,
                                                ParamID& id) = 0;
};
ORVIX_VST3_IID(IMidiMapping, 0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5);

// MIDI controller numbers beyond the 7-bit range that hosts map.
enum ControllerNumbers : int16 {
    // kCountCtrlNumber and kCtrlProgramChange both equal 130, so a switch over this enum can name
    // only one of them.
    kAfterTouch = 128,
    kPitchBend = 129,
    kCountCtrlNumber = 130,
    kCtrlProgramChange = 130,
};

}  // namespace vst3
