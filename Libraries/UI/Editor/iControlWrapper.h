#pragma once
// Lets a widget that is not a kit control (a page, a table row) stand in the
// editor's control list: a control of the widget's size, without listener,
// tag or bitmap, that forwards tag, value, dirty mark, size and mouse area
// to the widget and draws nothing itself. Its tag is the widget's.

#include "Libraries/UI/Widgets/Base/WidgetMixins.h"
#include "Platform/kit/CControl.h"

class iControlWrapper : public CControl {
public:
    explicit iControlWrapper(iControl* wrapped);
    iControlWrapper(const iControlWrapper& other) : iControlWrapper(other.wrapped) {}

    iControl* getWrapped() const { return wrapped; }

    float getValue() const override { return wrapped->getValue(); }
    void setValue(float v) override { wrapped->setValue(v); }
    void setDirty(bool state = true) override { wrapped->setDirty(state); }
    bool isDirty() const override { return false; }
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    void setMouseableArea(const CRect& rect) override;
    void setBackground(CBitmap* bitmap) override { wrapped->setBackground(bitmap); }
    void draw(CDrawContext*) override {}
    bool isTypeOf(std::string_view name) const override
    {
        return name == "iControlWrapper" || CControl::isTypeOf(name);
    }

private:
    iControl* wrapped;
};
