#pragma once
// Makes an editor draw with OpenGL, as it does in a real window: its frame
// comes from createOpenGLFrame (the kit's own frame where no OpenGL context
// can be made) with the editors' Montserrat Bold for kit text. Pixel bitmaps
// then draw as textures, since the OpenGL context draws them itself.

class VGEditor;

// on: the editor's frames are OpenGL frames; off: the framework's own.
void setOpenGLFrameFactory(VGEditor& editor, bool on);
