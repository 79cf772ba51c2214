#pragma once

#include <cstdint>

// The drawing state behind the OpenGL ES display view: the newest I420 picture of each slot,
// three single-channel textures per slot and one program that turns YUV into RGB (BT.601,
// video range) and draws the picture as one quad that keeps its aspect ratio. Pictures arrive
// from any thread (ogl_display_set_yuv); everything else runs where the GL context is current.
namespace mediaengine {

struct opengles_display;

// One contiguous I420 picture: Y plane, then U, then V.
struct DisplayPicture {
  uint8_t* buffer = nullptr;
  int32_t width = 0, height = 0;
  int32_t length = 0;
};

opengles_display* ogl_display_create();
void ogl_display_free(opengles_display* gldisp);
void ogl_display_init(opengles_display* gldisp, int width, int height);
void ogl_display_uninit(opengles_display* gldisp, bool freeGLresources);
void ogl_display_set_yuv(opengles_display* gldisp, const DisplayPicture* picture, int slot);
void ogl_display_set_remote_yuv(opengles_display* gldisp, const DisplayPicture* picture);
void ogl_display_render_type(opengles_display* gldisp, int slot, bool clear, int orientation,
                             float x, float y, float w, float h);
void ogl_display_render_remote(opengles_display* gldisp, int orientation);

// Reports up to ten pending GL errors read from the source (glGetError by default) with the
// call that raised them; answers how many were reported.
int report_gl_errors(const char* context, unsigned int (*errorSource)() = nullptr);
unsigned int next_power_of_two(unsigned int n);
void make_ortho_matrix(float left, float right, float bottom, float top, float near, float far,
                       float matrix[16]);
// The quad of a pw × ph picture on a backing area (step by step as drawing does): four
// corners (x, y) in units of the screen size.
void ogl_display_fit_quad(int backingWidth, int backingHeight, int orientation, int pw, int ph,
                          float x, float y, float w, float h, float vertices[8]);

// What a slot holds, for inspection: allocated texture size and texture extents.
struct DisplaySlotInfo {
  int textureWidth = 0, textureHeight = 0;
  float extentX = 0, extentY = 0;
  int pictureWidth = 0, pictureHeight = 0;
  bool hasPicture = false;
};
DisplaySlotInfo ogl_display_slot_info(opengles_display* gldisp, int slot);

}  // namespace mediaengine
