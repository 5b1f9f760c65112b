#pragma once
// What the tuning table needs from the editor around it: the active scale to
// read, a way to post edit records to the engine, the settings its commands
// use, and somewhere to report a selection change. The table never writes a
// scale; every change it makes is a posted record.

#include "master/editor/TuningTable/StepRecords.h"
#include "master/engine/MasterEDLEntries.h"

#include <string>

class PlugBaseJSON;

namespace rareri {

class Macros;

class TuningTableHost {
public:
    virtual ~TuningTableHost() = default;
    virtual ScaleHandle& activeScale() = 0;
    virtual int activeScaleIndex() = 0;
    virtual Macros& globalMacros() = 0;
    // The plain value of a macro's host parameter (list -1: global).
    virtual double macroPosition(int listScale, int macro) = 0;
    virtual void post(EDLEntryPtr entry) = 0;
    virtual LIMConvert measure() = 0;
    virtual SnapLimits snapLimits() = 0;
    // "Default Tuning Adjust" reads "Fine": a plain drag moves by the fine step.
    virtual bool fineAdjustByDefault() = 0;
    // The rows' texts refer to the table step and the row given (-1: none).
    virtual void setContext(int step, int row) = 0;
    virtual PlugBaseJSON& json() = 0;
    virtual void selectionChanged() = 0;
    // Whether a note of table step n sounds in the engine now.
    virtual bool isStepSounding(int step) = 0;
    virtual void alert(const std::string& text) = 0;
    // A text typed into the value cell of tag; true when it was taken.
    virtual bool cellTextTyped(int tag, const std::string& text) = 0;
    // A value cell's gesture (drag, wheel, reset, typing) starts or ends.
    virtual void cellGesture(bool begin) = 0;
};

}  // namespace rareri
