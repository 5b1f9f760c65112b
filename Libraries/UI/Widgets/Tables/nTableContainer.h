#pragma once
// nTableContainer: the frame around a table. It holds an nTable and a row
// of column headings above it, paints the heading band, and adds a column
// to the table and its heading in one call so columns and headings stay
// aligned. The headings scroll sideways with the table's columns.
// nTableHeading: a heading; a click reports its tag (sorting), it shows a
// sort indicator, and any thread may change its text.

#include "Libraries/UI/Widgets/Buttons/KickButtons.h"
#include "Libraries/UI/Widgets/Base/CGViewContainer.h"
#include "Libraries/UI/Widgets/Base/WidgetMixins.h"

#include <atomic>
#include <string>
#include <vector>

class nTable;

class nTableHeading : public nTTKickButton, public nCanMIDILearn {
public:
    // The indicator colour (red 87, green 143, blue 190).
    static constexpr uint32_t kIndicatorColour = 0xff578fbe;

    nTableHeading(const CRect& rect, CControlListener* listener, int32_t tag, const stbtt_fontinfo* font,
                  const char* text, float fontSize, float indicatorTop, uint32_t colour, uint32_t colour2,
                  int alignment);
    ~nTableHeading() override;

    virtual void setSortIndicator(bool shown, bool descending);
    // Any thread: the next drawing shows text.
    virtual void setText(const char* text);
    // The text the next drawing shows (the thread that draws).
    std::string shownText() const
    {
        const std::string* pending = pendingText.load();
        return pending ? *pending : getText();
    }
    void setPressedLook(bool on) { pressedLook = on; }
    void setLocked(bool on) { locked = on; }
    bool isLocked() const { return locked; }
    bool isSortIndicatorShown() const { return sortIndicatorShown; }
    bool isSortDescending() const { return sortDescending; }

    bool isDirty() const override { return nTTKickButton::isDirty() || pendingText.load() != nullptr; }
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    bool isTypeOf(std::string_view name) const override
    {
        return name == "nTableHeading" || nTTKickButton::isTypeOf(name);
    }

private:
    bool sortIndicatorShown = false, sortDescending = false, locked = false, pressedLook = false;
    float indicatorTop;
    std::atomic<std::string*> pendingText{nullptr};
};

class nTableContainer : public CGViewContainer, public iControl {
public:
    // The headings' text colour (red 108, green 136, blue 158).
    static constexpr uint32_t kHeadingColour = 0xff6c889e;

    // headerColour is a kit word.
    nTableContainer(const CRect& rect, CFrame* frame, long tag, CControlListener* listener, const stbtt_fontinfo* font,
                    float headerHeight, float headingTop, uint32_t headerColour);
    ~nTableContainer() override;

    virtual void addTextValueColumn(const char* heading, int index, int64_t tag, bool readOnly, bool sortable,
                                    int32_t headingTag, uint32_t colour, uint32_t colour2, float x, float width,
                                    int alignment, bool tagPlusRow);
    virtual void addSelectorColumn(const char* heading, int index, int64_t tag, bool readOnly, bool sortable,
                                   int32_t headingTag, uint32_t colour, float x, float width, int alignment,
                                   bool tagPlusRow);
    virtual void addNameColumn(const char* heading, int index, int64_t tag, bool readOnly, bool sortable,
                               int32_t headingTag, uint32_t colour, float x, float width, int alignment,
                               bool tagPlusRow);
    virtual void addRowNumberColumn(const char* heading, int index, bool sortable, int32_t headingTag, uint32_t colour,
                                    int alignment, int kind, float x, float width);
    virtual void addTextColumn(const char* heading, int index, bool sortable, int32_t headingTag, uint32_t colour,
                               int alignment, const char* text, bool tagPlusRow, float x, float width);
    virtual void addOnOffColumn(const char* heading, int index, int64_t tag, bool readOnly, bool sortable,
                                int32_t headingTag, uint32_t colour, int headingAlignment, float x, float width,
                                bool tagPlusRow);
    // colour2: the cells' off colour, a full text colour 0xAARRGGBB.
    virtual void addLinkColumn(const char* heading, int index, int64_t tag, bool readOnly, uint32_t colour,
                               int headingAlignment, uint32_t colour2, float x, float width);
    virtual void addMenuColumn(const char* heading, int index, int64_t tag, const char* menuText, bool sortable,
                               int32_t headingTag, uint32_t colour, float x, float width, int alignment,
                               bool tagPlusRow);
    virtual void addButtonColumn(const char* heading, int index, int64_t tag, const char* buttonText, bool sortable,
                                 int32_t headingTag, uint32_t colour, float x, float width, int alignment,
                                 bool tagPlusRow);
    // Removes the column and its heading; the heading view is released.
    virtual void removeColumn(int index);
    virtual void setColumnPosition(int index, float x, float width);
    // Moves only the heading's drawn rectangle, not where it takes presses.
    virtual void setHeadingPosition(int index, float x, float width);
    // -1 hides every indicator.
    virtual void setSortColumn(int column, bool descending);
    virtual void setTable(nTable* table);
    virtual nTable* getTable() const { return table; }
    virtual void setHeadingText(int index, const char* text);
    virtual nTableHeading* findHeading(int32_t tag) const;
    virtual int getColumnCount() const;
    virtual void addHeading(const char* text, int index, bool sortable, int32_t tag, int alignment, float x,
                            float width, uint32_t colour);
    virtual void drawHeaderBackground(CDrawContext* context);
    const std::vector<nTableHeading*>& getHeadings() const { return headings; }

    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    bool checkUpdate(const CRect& updateRect) const override;
    void setDirty(bool state = true) override { CGViewContainer::setDirty(state); }
    void setMouseableArea(const CRect& rect) override { CGViewContainer::setMouseableArea(rect); }
    // The resize waits for the drawing pass.
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    const CRect& getViewSize() const override { return resizePending ? pendingSize : size; }
    void setBackground(CBitmap* bitmap) override { CGViewContainer::setBackground(bitmap); }
    bool isTypeOf(std::string_view name) const override
    {
        return name == "nTableContainer" || CGViewContainer::isTypeOf(name);
    }

private:

    CControlListener* listener;
    nTable* table = nullptr;
    const stbtt_fontinfo* font;
    std::vector<nTableHeading*> headings;
    float headerHeight, headingTop;
    uint32_t headerColour;
    bool resizePending = false;
    CRect pendingSize;
};
