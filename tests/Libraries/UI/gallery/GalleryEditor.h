#pragma once
// The widget gallery's editor: the framework's editor base with every
// widget it registers, on a layout read from the file that
// ORVIX_GALLERY_LAYOUT names (else the bundle's own "ui" resource), so that
// window tests can open any test layout through orvix-host edit. Its
// preference page edits the gallery's own preference domain, whose schema
// (the bundle's "defaults") has a row of every kind.

#include "Libraries/UI/Editor/VaneEd.h"
#include "Libraries/UI/Editor/WidgetRegistry.h"

class GalleryEditor : public VaneEd {
public:
    static constexpr int kWidth = 992, kHeight = 702;
    explicit GalleryEditor(AudioEffect* effect);
    void loadLayoutResource(const char* name) override;
    // The widget families' names first, then the editor base's.
    CView* createView(const char* name, const CRect& rect, CControlListener* listener, int tag,
                      CViewContainer* container, const CPoint& offset, const CPoint& handleOffset,
                      char** attributes) override;

private:
    WidgetRegistry widgets;
};
