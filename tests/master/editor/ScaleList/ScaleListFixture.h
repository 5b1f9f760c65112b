/*
 * Sets up a gtest fixture whose constructor points bundle resources at the built bundle, offers a
 * manual timer to the idle run loop, makes a Plug with the master editor, posts four default
 * inserts, names each scale by letter under its lock, opens the editor and finds the ScaleList in
 * the frame's view tree. Tests place points with onRow and push a ListedDrag through drop, which
 * waits for the plug and idles the editor so the list shows the result. The destructor undoes the
 * setup in reverse order, the plug going first while the timer is still offered.
 */
#pragma once
// The scale list of a master's editor opened headless on an engine with four
// default scales named A to D, and a drag of listed items.
#include "master/editor/ScaleList/ScaleList.h"

#include "Libraries/UI/Statics/PresetFolders.h"
#include "Libraries/UI/Widgets/Labels/StaticTextLabels.h"
#include "Platform/kit/CDragContainer.h"
#include "Platform/kit/CFrame.h"
#include "Platform/kit/CRecordingContext.h"
#include "Platform/kit/COptionMenu.h"
#include "Platform/os/Alerts.h"
#include "Platform/os/BundleResources.h"
#include "Platform/os/FileDialogs.h"
#include "Platform/os/IdleRunLoop.h"
#include "master/editor/PlugEd.h"
#include "master/editor/ScaleList/ScaleListRecords.h"
#include "master/engine/RareriPreferences.h"
#include "Libraries/PlugBase/VaneGlobalPreferences.h"
#include "tests/master/engine/PlugTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/master/editor/ListedDrag.h"

namespace scalelisttest {

using ::ListedDrag;

// Depth-first search: returns the first ScaleList found at any depth, or nullptr when the tree
// holds none.
inline ScaleList* findList(CViewContainer* container)
{
    for (CView* view : container->getChildren()) {
        if (auto* list = dynamic_cast<ScaleList*>(view)) return list;
        if (auto* inner = dynamic_cast<CViewContainer*>(view))
            if (ScaleList* list = findList(inner)) return list;
    }
    return nullptr;
}

struct ScaleListView : ::testing::Test {
    ScaleListView()
    {
        setBundleContentsFolder(std::string(ORVIX_RARERI_BUNDLE) + "/Contents");
        IdleRunLoop::offerHostTimer(&timer);
        plug = std::make_unique<Plug>(nullptr, &makeMasterEditor);
        for (int i = 0; i < 4; ++i) {
            auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertDefault);
            // Each insert targets the index equal to the current count, the place past the last
            // scale.
            insert->scale = plug->scaleCount();
            post(*plug, std::move(insert));
        }
        for (int i = 0; i < plug->scaleCount(); ++i) {
            ScaleHandle& scale = plug->scaleAt(i);
            // The scale stays locked while its name is written.
            std::lock_guard<Scale> lock(*scale);
            scale->definition.name = std::string(1, char('A' + i));
        }
        editor().open(&window);
        editor().idle();
        list = findList(editor().getFrame());
    }
    ~ScaleListView() override
    {
        plug.reset();
        IdleRunLoop::withdrawHostTimer(&timer);
        setBundleContentsFolder({});
    }
    PlugEd& editor() { return *static_cast<PlugEd*>(plug->getEditor()); }
    // New scales at the end of the list.
    void addScales(int count)
    {
        for (int i = 0; i < count; ++i) {
            auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertDefault);
            insert->scale = plug->scaleCount();
            post(*plug, std::move(insert));
        }
    }
    std::string names()
    {
        std::string all;
        for (int i = 0; i < plug->scaleCount(); ++i) all += scaleName(*plug, i);
        return all;
    }
    // A point in the upper (or lower) half of a row, in the list's parent's coordinates.
    CPoint onRow(int row, bool upper)
    {
        editor().idle();
        // Row views are rebuilt before being read; at() throws for a row past the list's end.
        list->rebuild(false, true);
        const CRect& r = list->getRowViews().at(size_t(row))->getViewSize();
        const CRect& box = list->getViewSize();
        // Example: box top 100, row top 48, scroll 24, row height 24 gives y 127 for the upper
        // half and 145 for the lower one; x sits 20 pixels into the row.
        return {box.left + r.left + 20, box.top + r.top - list->getScrollY() + (upper ? 3 : r.height() - 3)};
    }
    int32_t drop(ListedDrag& drag, const CPoint& where)
    {
        // Only onDragEnter's answer is returned; the results of the move and the drop are left
        // out.
        const int32_t entered = list->onDragEnter(&drag, where);
        list->onDragMove(&drag, where);
        list->onDrop(&drag, where);
        // The plug finishes its posted records before the editor idles, so the list reflects the
        // drop.
        plug->waitUntilIdle();
        editor().idle();
        return entered;
    }

    ManualTimerSource timer;
    std::unique_ptr<Plug> plug;
    int window = 0;
    ScaleList* list = nullptr;
};

}  // namespace scalelisttest
