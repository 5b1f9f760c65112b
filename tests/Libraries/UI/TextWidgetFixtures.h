#pragma once
// Shared pieces of the text-field and menu tests: an editor that formats and
// parses texts by tag and logs the host edit gestures, a pointer that logs
// hides and warps, a listener that logs reports, a pop-up presenter that
// keeps what it was asked to show, and a headless frame to put views in.

#include "Libraries/UI/Editor/PointerService.h"
#include "Libraries/UI/Editor/VGEditor.h"
#include "Libraries/UI/Widgets/Menus/MenuWidgets.h"
#include "Libraries/UI/Widgets/Text/TextWidgets.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Platform/kit/CControl.h"
#include "Platform/kit/CControlListener.h"
#include "Platform/kit/CFrame.h"
#include "Platform/kit/COptionMenu.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Libraries/TrueType/StbTrueType.h"

// Display texts per tag: "<value formatted>" + unit, or a fixed text.
class FakeTextEditor : public VGEditor {
public:
    FakeTextEditor() : VGEditor(nullptr) {}

    void getDisplayText(int tag, char* text, int flag, int) override
    {
        auto fixed = texts.find(tag);
        std::string shown = fixed != texts.end() ? fixed->second : format(values[tag]);
        if (flag) shown = "alt " + shown;
        std::snprintf(text, 256, "%s", shown.c_str());
    }
    void getEditText(int tag, char* text, int flag) override
    {
        auto edit = editTexts.find(tag);
        if (edit == editTexts.end()) return getDisplayText(tag, text, flag, -1);
        std::snprintf(text, 256, "%s", edit->second.c_str());
    }
    void setParameterFromText(int tag, const char* text, bool alternate) override
    {
        typed.emplace_back(tag, text);
        typedAlternate.push_back(alternate);
        values[tag] = parsedValue;
    }
    float getTagValue(int tag) override { return values[tag]; }
    int stepsOfTag(int) override { return steps; }
    void getTagName(int tag, char* text) override
    {
        std::snprintf(text, 256, "%s", names.count(tag) ? names[tag].c_str() : "");
    }
    void beginEdit(int32_t tag) override { gestures.push_back("b" + std::to_string(tag)); }
    void endEdit(int32_t tag) override { gestures.push_back("e" + std::to_string(tag)); }

    std::string format(float value) const
    {
        char text[64];
        std::snprintf(text, sizeof text, "%.2f", double(value));
        return text + unit;
    }

    std::string unit = " Hz";
    std::map<int, float> values;
    std::map<int, std::string> texts;
    std::map<int, std::string> editTexts;
    std::map<int, std::string> names;
    float parsedValue = 0.75f;
    int steps = 0;
    std::vector<std::pair<int, std::string>> typed;
    std::vector<bool> typedAlternate;
    std::vector<std::string> gestures;
};

class LoggingPointer : public PointerService {
public:
    void getPosition(double& px, double& py) override
    {
        px = x;
        py = y;
    }
    void warpTo(double px, double py) override { warps.push_back({px, py}); }
    void showCursor(bool show) override { shows.push_back(show); }
    double x = 300, y = 200;
    std::vector<std::pair<double, double>> warps;
    std::vector<bool> shows;
};

struct Report {
    int32_t tag;
    float value;
    bool operator==(const Report&) const = default;
};

class ReportListener : public CControlListener {
public:
    void valueChanged(CControl* control) override { reports.push_back({control->getTag(), control->getValue()}); }
    std::vector<Report> reports;
};

// Keeps the menus it was asked to show; the test chooses for the user.
class ScriptedPopup : public COptionMenuPresenter {
public:
    ScriptedPopup() { setOptionMenuPresenter(this); }
    ~ScriptedPopup() override { setOptionMenuPresenter(nullptr); }
    void present(COptionMenu* menu) override { shown.push_back(menu); }
    void withdraw(COptionMenu*) override {}
    std::vector<COptionMenu*> shown;
};

// The bundle fonts of the build.
struct TestFont {
    explicit TestFont(const std::string& name)
    {
        std::ifstream file(std::string(ORVIX_RESOURCE_DIR) + "/" + name + ".TTF", std::ios::binary);
        data.assign(std::istreambuf_iterator<char>(file), {});
        if (!data.empty() && stbtt_InitFont(&info, data.data(), 0)) font = &info;
    }
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    const stbtt_fontinfo* font = nullptr;
};

inline const stbtt_fontinfo* montserrat()
{
    static TestFont loaded("Montserrat-Bold");
    return loaded.font;
}

// An editor with the text and menu widgets registered, a headless frame and
// the pointer service installed.
class TextWidgetTest : public ::testing::Test {
protected:
    TextWidgetTest()
    {
        setPointerService(&pointer);
        frame = new CFrame(CRect(0, 0, 400, 2000), nullptr, &editor);
        registerTextWidgets(editor.widgets);
        registerMenuWidgets(editor.widgets);
    }
    ~TextWidgetTest() override
    {
        delete frame;
        setPointerService(nullptr);
    }
    // A view put into the frame (the frame keeps its reference).
    template <class View>
    View* add(View* view)
    {
        frame->addView(view);
        return view;
    }
    // The view the editor makes for a layout element of that name.
    CView* make(const char* name, int tag, char** attributes, const CRect& rect = CRect(0, 0, 80, 20))
    {
        return editor.createView(name, rect, &listener, tag, frame, {}, {}, attributes);
    }
    CMouseEventResult press(CPoint at, int32_t buttons) { return frame->onMouseDown(at, buttons); }
    CMouseEventResult move(CPoint at, int32_t buttons) { return frame->onMouseMoved(at, buttons); }
    CMouseEventResult release(CPoint at, int32_t buttons) { return frame->onMouseUp(at, buttons); }
    int32_t key(unsigned char virt, int32_t character = 0)
    {
        VstKeyCode code{character, virt, 0};
        return frame->onKeyDown(code);
    }
    void type(const std::string& text)
    {
        for (char c : text) key(0, c);
    }

    FakeTextEditor editor;
    LoggingPointer pointer;
    ReportListener listener;
    CFrame* frame;
};
