#pragma once
// The widget gallery's editor: the framework's editor base with every
// widget it registers, on a layout read from the file that
// ORVIX_GALLERY_LAYOUT names (else the bundle's own "ui" resource), so that
// window tests can open any test layout through orvix-host edit.
// ORVIX_GALLERY_DEMO=table adds the demonstration table. Its preference page
// edits the gallery's own preference domain, whose schema (the bundle's
// "defaults") has a row of every kind.

#include "Libraries/UI/Editor/VaneEd.h"

class GalleryEditor : public VaneEd {
public:
    static constexpr int kWidth = 992, kHeight = 702;
    explicit GalleryEditor(AudioEffect* effect);
    void loadLayoutResource(const char* name) override;
    // With ORVIX_GALLERY_DEMO=table the demonstration table joins the
    // layout.
    void layout() override;
    void getDisplayText(int tag, char* text, int flag, int precision) override;
};
