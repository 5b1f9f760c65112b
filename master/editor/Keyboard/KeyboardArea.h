#pragma once
// The editor's keyboard box: makes the "Keyboard" view, lights the keys the
// engine holds, refreshes the keys after mapping edits, keeps the
// keyboard's scroll and zoom in the view state, and releases every note the
// keyboard started when the views close.

#include "master/editor/EditorArea.h"

namespace rareri {

class Keyboard;

class KeyboardArea : public EditorArea {
public:
    using EditorArea::EditorArea;
    ~KeyboardArea() override;

    void registerWidgets(WidgetRegistry& registry) override;
    // The keys' labels and mapping, and the keys lit while they sound.
    Views shownViews() const override { return {View::keyboard, View::sounding}; }
    void refreshViews(Views stale) override;
    void viewsOpened() override;
    void viewsClosing() override;
    void readSettings(const cJSON* state) override;
    void writeSettings(cJSON* state) override;

    Keyboard* view() const { return keyboard; }

private:
    Keyboard* keyboard = nullptr;
    // The saved "Keyboard" view state (a state tree of its own), kept while
    // no view exists.
    cJSON* savedState = nullptr;
    void keepState();
    void lightHeldKeys();
};

}  // namespace rareri
