#pragma once
// A scale creator's page of the creator section: one labelled control per
// parameter at the place the creator gives it, and the creator's grid (when
// it has one) as a table in a headed container. Every control carries its
// parameter's creator tag, so its changes become creator records.

#include <functional>
#include <map>
#include <vector>

class CControl;
class CFrame;
class CView;
class CViewContainer;
class VGEditor;
class CControlListener;

namespace rareri {

class ScaleCreators;
class ScaleCreatorTable;

struct CreatorPageContext {
    ScaleCreators& creators;
    CFrame* frame;
    CControlListener* listener;
    VGEditor* editor;
    std::function<bool()> fineAdjust;
};

// Fills page with creator c's controls; answers the grid's table (null
// without a grid).
ScaleCreatorTable* fillCreatorPage(CViewContainer& page, int c, const CreatorPageContext& context);

// The controls inside view (at any depth, tables' cells aside) whose tags
// are creator value tags, by tag.
std::map<int, std::vector<CControl*>> creatorControlsIn(CView* view);

}  // namespace rareri
