#pragma once
// Shared pieces of the kit tests: an editor that logs the host edit calls, a
// listener that logs control reports, a bitmap of a given size, and a
// fixture with a headless frame to put controls in.

#include "Platform/kit/AEffGUIEditor.h"
#include "Platform/kit/CBitmap.h"
#include "Platform/kit/CControl.h"
#include "Platform/kit/CControlListener.h"
#include "Platform/kit/CFrame.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

// Host edit gestures as "b7" (begin of tag 7) and "e7".
class LoggingEditor : public AEffGUIEditor {
public:
    LoggingEditor() : AEffGUIEditor(nullptr) {}
    void beginEdit(int32_t tag) override { add("b" + std::to_string(tag)); }
    void endEdit(int32_t tag) override { add("e" + std::to_string(tag)); }
    std::vector<std::string> entries()
    {
        std::lock_guard lock(mutex);
        return log;
    }

private:
    void add(std::string entry)
    {
        std::lock_guard lock(mutex);
        log.push_back(std::move(entry));
    }
    std::mutex mutex;
    std::vector<std::string> log;
};

// Control reports as (tag, value) pairs.
class LoggingListener : public CControlListener {
public:
    struct Report {
        int32_t tag;
        float value;
    };
    void valueChanged(CControl* control) override { reports.push_back({control->getTag(), control->getValue()}); }
    std::vector<Report> reports;
};

class TestBitmap : public CBitmap {
public:
    TestBitmap(CCoord w, CCoord h) : CBitmap(w, h) {}
};

struct ControlFixture : ::testing::Test {
    LoggingEditor editor;
    LoggingListener listener;
    CFrame* frame = new CFrame({0, 0, 400, 300}, nullptr, &editor);
    ~ControlFixture() override { frame->forget(); }

    template <class T>
    T* add(T* view)
    {
        frame->addView(view);
        return view;
    }
    void press(CPoint p, int32_t buttons = kLButton)
    {
        frame->onMouseDown(p, buttons);
        frame->onMouseUp(p, buttons);
    }
    static VstKeyCode character(int32_t c) { return {c, 0, 0}; }
    static VstKeyCode virtualKey(unsigned char v, unsigned char modifier = 0) { return {0, v, modifier}; }
};
