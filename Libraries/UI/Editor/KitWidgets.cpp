/*
 * Makes the kit's view classes available to layouts by type name. Each registry.add pairs a name
 * with a factory that builds the view from a LayoutElement's rectangle, listener, tag and offset
 * plus named attributes. The list after the factory names the attributes that factory reads. Most
 * classes come in two entries: the plain name and a "2" name taking explicit strip geometry.
 * registerKitWidgets only calls the three groups below.
 */
#include "Libraries/UI/Editor/KitWidgets.h"

#include "Libraries/UI/Editor/WidgetRegistry.h"
#include "Libraries/UI/Widgets/Base/CGViewContainer.h"
#include "Platform/kit/CAnimations.h"
#include "Platform/kit/CButtons.h"
#include "Platform/kit/CKnob.h"
#include "Platform/kit/COptionMenu.h"
#include "Platform/kit/CParamDisplay.h"
#include "Platform/kit/CSlider.h"
#include "Platform/kit/CSplashScreen.h"
#include "Platform/kit/CSwitches.h"
#include "Platform/kit/CTextEdit.h"
#include "Platform/kit/CVuMeter.h"

#include <algorithm>

namespace {

// The sliders: the first form places the handle between "minpos" and
// "maxpos", the "2" form moves it over "rangehandle" from handleOffset.
template <typename Slider>
void registerSlider(WidgetRegistry& registry, const char* name, const char* secondName)
{
    // Shared by the three slider classes, so each gets both entries with the same attributes.
    registry.add(name,
                 [](const LayoutElement& e) -> CView* {
                     // The handle travels between the minpos and maxpos pixel positions read from
                     // the layout.
                     return new Slider(e.rect, e.listener, e.tag, e.integer("minpos"), e.integer("maxpos"),
                                       e.bitmap("handle"), e.bitmap("background"), e.offset, e.integer("style"));
                 },
                 {"minpos", "maxpos", "handle", "background", "style"});
    registry.add(secondName,
                 [](const LayoutElement& e) -> CView* {
                     // Here the travel starts at the element's handleOffset and spans rangehandle
                     // pixels.
                     return new Slider(e.rect, e.listener, e.tag, e.handleOffset, e.integer("rangehandle"),
                                       e.bitmap("handle"), e.bitmap("background"), e.offset, e.integer("style"));
                 },
                 {"rangehandle", "handle", "background", "style"});
}

void registerButtonsAndTexts(WidgetRegistry& registry)
{
    // The container is built with the element's frame rather than a listener and tag.
    registry.add("CGViewContainer",
                 [](const LayoutElement& e) -> CView* {
                     // The hide flag is read from the layout and passed to the container.
                     return new CGViewContainer(e.rect, e.frame, e.bitmap("background"), e.flag("hide"));
                 },
                 {"background", "hide"});
    registry.add("COnOffButton",
                 [](const LayoutElement& e) -> CView* {
                     return new COnOffButton(e.rect, e.listener, e.tag, e.bitmap("background"), e.integer("style"));
                 },
                 {"background", "style"});
    // Display-only views such as this one, CTextLabel and CVuMeter are made without a listener or
    // tag, so they send no values.
    registry.add("CParamDisplay",
                 [](const LayoutElement& e) -> CView* {
                     return new CParamDisplay(e.rect, e.bitmap("background"), e.integer("style"));
                 },
                 {"background", "style"});
    registry.add("CTextLabel",
                 [](const LayoutElement& e) -> CView* {
                     // The label's text comes from the txt attribute.
                     return new CTextLabel(e.rect, e.text("txt"), e.bitmap("background"), e.integer("style"));
                 },
                 {"txt", "background", "style"});
    registry.add("CTextEdit",
                 [](const LayoutElement& e) -> CView* {
                     // Made with a listener and tag, unlike the label, so an edited text reaches
                     // the listener.
                     return new CTextEdit(e.rect, e.listener, e.tag, e.text("txt"), e.bitmap("background"),
                                          e.integer("style"));
                 },
                 {"txt", "background", "style"});
    registry.add("COptionMenu",
                 [](const LayoutElement& e) -> CView* {
                     // The menu takes a second bitmap, bgclicked, besides its background.
                     return new COptionMenu(e.rect, e.listener, e.tag, e.bitmap("background"), e.bitmap("bgclicked"),
                                            e.integer("style"));
                 },
                 {"background", "bgclicked", "style"});
    registry.add("CMovieButton",
                 [](const LayoutElement& e) -> CView* {
                     // The plain form gives the button only its bitmap and offset.
                     return new CMovieButton(e.rect, e.listener, e.tag, e.bitmap("background"), e.offset);
                 },
                 {"background"});
    registry.add("CMovieButton2",
                 [](const LayoutElement& e) -> CView* {
                     // The "2" form also gives the height of one image in the strip.
                     return new CMovieButton(e.rect, e.listener, e.tag, e.integer("heightofoneimage"),
                                             e.bitmap("background"), e.offset);
                 },
                 {"heightofoneimage", "background"});
    registry.add("CKickButton",
                 [](const LayoutElement& e) -> CView* {
                     // The kick button has the same two forms as the movie button.
                     return new CKickButton(e.rect, e.listener, e.tag, e.bitmap("background"), e.offset);
                 },
                 {"background"});
    registry.add("CKickButton2",
                 [](const LayoutElement& e) -> CView* {
                     return new CKickButton(e.rect, e.listener, e.tag, e.integer("heightofoneimage"),
                                            e.bitmap("background"), e.offset);
                 },
                 {"heightofoneimage", "background"});
}

void registerKnobs(WidgetRegistry& registry)
{
    // The plain knob takes two bitmaps: a background and a handle.
    registry.add("CKnob",
                 [](const LayoutElement& e) -> CView* {
                     return new CKnob(e.rect, e.listener, e.tag, e.bitmap("background"), e.bitmap("handle"), e.offset);
                 },
                 {"background", "handle"});
    registry.add("CAnimKnob",
                 [](const LayoutElement& e) -> CView* {
                     // The animated knob works from a single strip; its plain form gives no
                     // geometry.
                     return new CAnimKnob(e.rect, e.listener, e.tag, e.bitmap("background"), e.offset);
                 },
                 {"background"});
    registry.add("CAnimKnob2",
                 [](const LayoutElement& e) -> CView* {
                     // The "2" form gives the count of sub-images and the height of one.
                     return new CAnimKnob(e.rect, e.listener, e.tag, e.integer("subpixmaps"),
                                          e.integer("heightofoneimage"), e.bitmap("background"), e.offset);
                 },
                 {"subpixmaps", "heightofoneimage", "background"});
    // Each line adds two names, the plain and the "2" form.
    registerSlider<CSlider>(registry, "CSlider", "CSlider2");
    registerSlider<CVerticalSlider>(registry, "CVerticalSlider", "CVerticalSlider2");
    registerSlider<CHorizontalSlider>(registry, "CHorizontalSlider", "CHorizontalSlider2");
}

// A switch: the first form counts its images in the bitmap, the "2" form
// reads the strip's geometry and its number of positions.
template <typename Switch>
void registerSwitch(WidgetRegistry& registry, const char* name, const char* secondName)
{
    // Shared by the vertical and horizontal switches.
    registry.add(name,
                 [](const LayoutElement& e) -> CView* {
                     return new Switch(e.rect, e.listener, e.tag, e.bitmap("background"), e.offset);
                 },
                 {"background"});
    registry.add(secondName,
                 [](const LayoutElement& e) -> CView* {
                     // The "2" form also gives the number of positions, beyond the strip's
                     // geometry.
                     return new Switch(e.rect, e.listener, e.tag, e.integer("subpixmaps"),
                                       e.integer("heightofoneimage"), e.integer("maxpositions"), e.bitmap("background"),
                                       e.offset);
                 },
                 {"subpixmaps", "heightofoneimage", "maxpositions", "background"});
}

// A strip picture: the first form counts its images in the bitmap, the "2"
// form reads the strip's geometry.
template <typename Picture>
void registerPicture(WidgetRegistry& registry, const char* name, const char* secondName)
{
    // Shared by CMovieBitmap and CAutoAnimation.
    registry.add(name,
                 [](const LayoutElement& e) -> CView* {
                     return new Picture(e.rect, e.listener, e.tag, e.bitmap("background"), e.offset);
                 },
                 {"background"});
    registry.add(secondName,
                 [](const LayoutElement& e) -> CView* {
                     return new Picture(e.rect, e.listener, e.tag, e.integer("subpixmaps"),
                                        e.integer("heightofoneimage"), e.bitmap("background"), e.offset);
                 },
                 {"subpixmaps", "heightofoneimage", "background"});
}

void registerSwitchesAndPictures(WidgetRegistry& registry)
{
    registerSwitch<CVerticalSwitch>(registry, "CVerticalSwitch", "CVerticalSwitch2");
    registerSwitch<CHorizontalSwitch>(registry, "CHorizontalSwitch", "CHorizontalSwitch2");
    registry.add("CRockerSwitch",
                 [](const LayoutElement& e) -> CView* {
                     // The rocker switch also reads a style, which neither strip switch takes.
                     return new CRockerSwitch(e.rect, e.listener, e.tag, e.bitmap("background"), e.offset,
                                              e.integer("style"));
                 },
                 {"background", "style"});
    registry.add("CRockerSwitch2",
                 [](const LayoutElement& e) -> CView* {
                     // Its "2" form gives only the image height, not a count of sub-images.
                     return new CRockerSwitch(e.rect, e.listener, e.tag, e.integer("heightofoneimage"),
                                              e.bitmap("background"), e.offset, e.integer("style"));
                 },
                 {"heightofoneimage", "background", "style"});
    registerPicture<CMovieBitmap>(registry, "CMovieBitmap", "CMovieBitmap2");
    registerPicture<CAutoAnimation>(registry, "CAutoAnimation", "CAutoAnimation2");
    // The display rectangle may be written with its corners either way round.
    registry.add("CSplashScreen",
                 [](const LayoutElement& e) -> CView* {
                     const int left = e.integer("dleft"), right = e.integer("dright");
                     const int top = e.integer("dtop"), bottom = e.integer("dbottom");
                     // Written as dleft 300 and dright 100, the display still runs from x 100 to x
                     // 300; the same holds for top and bottom.
                     const CRect display(std::min(left, right), std::min(top, bottom), std::max(left, right),
                                         std::max(top, bottom));
                     return new CSplashScreen(e.rect, e.listener, e.tag, e.bitmap("background"), display, e.offset);
                 },
                 {"background", "dleft", "dright", "dtop", "dbottom"});
    registry.add("CVuMeter",
                 [](const LayoutElement& e) -> CView* {
                     // The meter takes an on and an off bitmap and the number of LEDs from nbled.
                     return new CVuMeter(e.rect, e.bitmap("on"), e.bitmap("off"), e.integer("nbled"),
                                         e.integer("style"));
                 },
                 {"on", "off", "nbled", "style"});
}

}  // namespace

// The three groups add disjoint names, so their order here does not change which factory a name
// gets.
void registerKitWidgets(WidgetRegistry& registry)
{
    registerButtonsAndTexts(registry);
    registerKnobs(registry);
    registerSwitchesAndPictures(registry);
}
