#pragma once
// Who a control reports to: every value change, the start and end of a
// user's edit, and a right click (or Control-click) on the control, which
// the listener may take before the control sees it.

#include <cstdint>

class CControl;

class CControlListener {
public:
    virtual ~CControlListener() = default;
    virtual void valueChanged(CControl* control) = 0;
    virtual void controlBeginEdit(CControl* /*control*/) {}
    virtual void controlEndEdit(CControl* /*control*/) {}
    // True when the listener took the click.
    virtual bool controlModifierClicked(CControl* /*control*/, int32_t /*buttons*/) { return false; }
};
