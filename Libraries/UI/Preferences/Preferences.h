#pragma once
// A panel of the global preferences that have value texts: every schema
// entry but "OpenGL", grouped by its page under the headings "Mouse and
// Meter", "Graph" and "Misc" (24 high), one row (22 high) each with its
// name and one button per value text (64 x 18, 68 apart, from x 152); the
// button of the current value is white with dark text. A click on a button
// stores that value and tells the listener. Below the rows "Save As
// Default" and a "Save" button write the effect's whole state to its
// default-state file; the button reads "Saved" for three seconds.

#include "Libraries/UI/Preferences/ScrollingPanel.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class PlugBase;
class VaneGlobalPreferences;

class Preferences : public ScrollingPanel {
public:
    static constexpr CCoord kHeadingHeight = 24, kRowHeight = 22, kButtonLeft = 152, kButtonStep = 68;
    static constexpr CCoord kButtonWidth = 64, kButtonHeight = 18;

    // effect: whose state "Save" writes (may be null); preferences: the store
    // the rows edit (may be null: no rows).
    Preferences(const CRect& rect, CControlListener* listener, int32_t tag, const stbtt_fontinfo* font,
                PlugBase* effect, VaneGlobalPreferences* preferences);
    ~Preferences() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    bool isTypeOf(std::string_view name) const override { return name == "Preferences" || CControl::isTypeOf(name); }

    CCoord contentHeight() const override;
    // The clock "Saved" is timed by (milliseconds); tests set their own.
    std::function<int64_t()> clock;
    // What the panel shows, in drawing order.
    struct Row {
        int entry;  // the schema entry
        int page;
        std::string name;
        std::vector<std::string> values;
        CCoord top;  // in the content
    };
    const std::vector<Row>& getRows() const { return rows; }
    // The button's box of value v of row r, in the content.
    CRect buttonBox(const Row& row, int v) const;
    CRect saveButtonBox() const;
    int currentValue(const Row& row) const;
    bool showsSaved() const;

private:
    void buildRows();
    void choose(const Row& row, int v);
    void saveDefaultState();

    PlugBase* effect;
    VaneGlobalPreferences* preferences;
    std::vector<Row> rows;
    std::vector<std::string> headings;
    std::vector<CCoord> headingTops;
    CCoord end = 0;
    int64_t savedAt = -1;
};

// The page heading texts.
const char* preferencesPageHeading(int page);
