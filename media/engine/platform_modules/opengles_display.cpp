/*
 * Keeps the newest I420 picture of each slot and draws it with OpenGL ES 2, leaving the YUV to RGB
 * conversion to a fragment shader. A producer copies a picture into its slot and raises a flag;
 * the next draw uploads it into three textures and then draws one quad fitted to the backing area.
 * The slot lock covers the copy and the upload, while the rest of the drawing runs outside it.
 * ogl_display_init has to run before pictures are kept or drawn, and the GL objects are given back
 * by ogl_display_uninit with freeGLresources set, not by ogl_display_free.
 */
#include "media/engine/platform_modules/opengles_display.h"

#include <GLES2/gl2.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/base/log.h"

namespace mediaengine {
namespace {

enum { UNIFORM_PROJ_MATRIX = 0, UNIFORM_ROTATION, UNIFORM_TEXTURE_Y, UNIFORM_TEXTURE_U, UNIFORM_TEXTURE_V, NUM_UNIFORMS };
// These locations are tied to the shader's attribute names before linking, so drawing uses them
// without a lookup.
enum { ATTRIB_VERTEX = 0, ATTRIB_UV };
// The plane index also serves as the offset from GL_TEXTURE0, so Y, U and V sit on texture units
// 0, 1 and 2.
enum { Y = 0, U, V, TEXTURE_COUNT };
constexpr int kSlotCount = 2;

// The quad is rotated before it is projected, and a positive angle turns it counterclockwise: at
// 90 degrees the point (1, 0) moves to (0, 1).
const char* const kVertexShader = R"(
attribute vec2 position;
attribute vec2 uv;
uniform mat4 proj_matrix;
uniform float rotation;
varying vec2 uvVarying;
void main() {
  mat3 rot = mat3(vec3(cos(rotation), sin(rotation), 0.0),
                  vec3(-sin(rotation), cos(rotation), 0.0),
                  vec3(0.0, 0.0, 1.0));
  gl_Position = proj_matrix * vec4(rot * vec3(position.xy, 0.0), 1.0);
  uvVarying = uv;
}
)";

// Stretches video-range luma to the full range: byte 16 samples as 0.0627 and ends near 0, byte
// 235 samples as 0.9216 and reaches 1. Chroma is centred on 0 by taking off 0.5, and the clamps
// catch sums outside 0 to 1.
const char* const kFragmentShader = R"(
#ifdef GL_ES
precision mediump float;
#endif
uniform sampler2D t_texture_y;
uniform sampler2D t_texture_u;
uniform sampler2D t_texture_v;
varying vec2 uvVarying;
void main() {
  float y = 1.16438355 * (texture2D(t_texture_y, uvVarying).r - 0.0625);
  float u = texture2D(t_texture_u, uvVarying).r - 0.5;
  float v = texture2D(t_texture_v, uvVarying).r - 0.5;
  gl_FragColor = vec4(clamp(y + 1.596 * v, 0.0, 1.0),
                      clamp(y - 0.391 * u - 0.813 * v, 0.0, 1.0),
                      clamp(y + 2.018 * u, 0.0, 1.0), 1.0);
}
)";

unsigned int readGlError() { return glGetError(); }

// Shared by all displays in the process, so the GL strings are logged by the first one
// initialised.
std::atomic<bool> glStringsTraced{false};

}  // namespace

// A picture slot's copy of the newest picture.
struct StoredDisplayPicture {
  std::vector<uint8_t> buffer;
  int32_t width = 0, height = 0, length = 0;
};

struct opengles_display {
  std::mutex lock;  // the picture slots and their new-picture flags
  std::unique_ptr<StoredDisplayPicture> slots[kSlotCount];
  // Raised by ogl_display_set_yuv and lowered by the draw that takes the picture; several pictures
  // arriving between two draws lead to one upload, of the last.
  bool newPicture[kSlotCount] = {};
  bool glReady = false;
  GLuint program = 0;
  GLuint textures[kSlotCount][TEXTURE_COUNT] = {};
  GLint uniforms[NUM_UNIFORMS] = {};
  // Texture sizes are powers of two and so usually larger than the picture; 0 forces an allocation
  // at the next upload.
  int allocatedTexW[kSlotCount] = {}, allocatedTexH[kSlotCount] = {};
  int backingWidth = 0, backingHeight = 0;
  // The part of the texture that the picture covers, as texture coordinates. It is written
  // together with pictureW and pictureH during an upload, and the draw reads both afterwards
  // without the lock.
  float uvx[kSlotCount] = {}, uvy[kSlotCount] = {};
  int pictureW[kSlotCount] = {}, pictureH[kSlotCount] = {};
  // The zoom and its centre apply to slot 0 only; slot 1 is drawn with a fixed projection.
  float zoomFactor = 1.0f;
  float zoomCx = 0, zoomCy = 0;
};

int report_gl_errors(const char* context, unsigned int (*errorSource)()) {
  if (!errorSource) errorSource = readGlError;
  int reported = 0;
  // GL can hold more than one error flag and each read clears one, hence the loop. The bound ends
  // it even if the source keeps answering with an error, and the logged pass number counts down
  // from 10.
  for (int pass = 10; pass > 0; --pass) {
    const unsigned int error = errorSource();
    if (error == GL_NO_ERROR) break;
    ++reported;
    switch (error) {
      case GL_INVALID_ENUM: foundation::logf("[%2d]GL error: '%s' -> GL_INVALID_ENUM\n", pass, context); break;
      case GL_INVALID_VALUE: foundation::logf("[%2d]GL error: '%s' -> GL_INVALID_VALUE\n", pass, context); break;
      case GL_INVALID_OPERATION: foundation::logf("[%2d]GL error: '%s' -> GL_INVALID_OPERATION\n", pass, context); break;
      case GL_OUT_OF_MEMORY: foundation::logf("[%2d]GL error: '%s' -> GL_OUT_OF_MEMORY\n", pass, context); break;
      case GL_INVALID_FRAMEBUFFER_OPERATION:
        foundation::logf("[%2d]GL error: '%s' -> GL_INVALID_FRAMEBUFFER_OPERATION\n", pass, context);
        break;
      default: foundation::logf("[%2d]GL error: '%s' -> %x\n", pass, context, error); break;
    }
  }
  return reported;
}

// Expands to two statements, so a use as the body of an if needs braces; otherwise the condition
// covers the call alone. The text of the call becomes the context in the log.
#define GL_OPERATION(call) \
  call;                    \
  report_gl_errors(#call)

// Answers the smallest power of two not below n: 640 gives 1024, 512 stays 512 and 0 gives 1.
// Above 2^31 no 32-bit power fits and the answer is 0.
unsigned int next_power_of_two(unsigned int n) {
  for (int k = 0; k < 32; ++k)
    if ((1u << k) >= n) return 1u << k;
  return 0;
}

// Fills the matrix in column-major order, as glUniformMatrix4fv expects without transposing, so
// the translation sits in elements 12 to 14. With near 0 and far 0.5, the quad's z of 0 maps to
// -1, just on the edge of the clip volume.
void make_ortho_matrix(float left, float right, float bottom, float top, float near, float far,
                       float matrix[16]) {
  std::memset(matrix, 0, 16 * sizeof(float));
  matrix[0] = 2.0f / (right - left);
  matrix[5] = 2.0f / (top - bottom);
  matrix[10] = -2.0f / (far - near);
  matrix[12] = -(right + left) / (right - left);
  matrix[13] = -(top + bottom) / (top - bottom);
  matrix[14] = -(far + near) / (far - near);
  matrix[15] = 1.0f;
}

void ogl_display_fit_quad(int backingWidth, int backingHeight, int orientation, int pw, int ph,
                          float x, float y, float w, float h, float vertices[8]) {
  int sw = backingWidth, sh = backingHeight;
  // The shader turns the quad afterwards, so for a quarter turn the fit is done on the sideways
  // screen: a 320 × 480 backing is treated as 480 × 320.
  if (orientation == 90 || orientation == 270) std::swap(sw, sh);
  int qw = 0, qh = 0;
  // The shorter screen side sets the size and the picture's ratio gives the other side. A 640 ×
  // 480 picture on 320 × 480 gets qw 320 and qh 240, so its corners run from -0.5 to 0.5 across
  // and -0.25 to 0.25 up. If the derived side overshoots the screen, both sides shrink by the same
  // factor.
  if (sw <= sh) {
    qw = static_cast<int>(sw * w);
    qh = static_cast<int>(qw * (static_cast<float>(ph) / pw));
    if (qh > sh) {
      qw = static_cast<int>(qw * (static_cast<float>(sh) / qh));
      qh = sh;
    }
  } else {
    qh = static_cast<int>(sh * h);
    qw = static_cast<int>(qh * (static_cast<float>(pw) / ph));
    if (qw > sw) {
      qh = static_cast<int>(qh * (static_cast<float>(sw) / qw));
      qw = sw;
    }
  }
  // x and y move the centre of the quad as fractions of the screen, with 0, 0 in the middle.
  const int cx = static_cast<int>(x * sw), cy = static_cast<int>(y * sh);
  const double left = (cx - qw / 2.0) / sw, right = (cx + qw / 2.0) / sw;
  const double bottom = (cy - qh / 2.0) / sh, top = (cy + qh / 2.0) / sh;
  const double corners[8] = {left, bottom, right, bottom, left, top, right, top};
  for (int i = 0; i < 8; ++i) vertices[i] = static_cast<float>(corners[i]);
}

opengles_display* ogl_display_create() {
  auto* gldisp = new (std::nothrow) opengles_display();
  if (!gldisp) {
    foundation::logf("Could not allocate OpenGL display structure\n");
    return nullptr;
  }
  return gldisp;
}

// Deletes the structure and its stored pictures but makes no GL call, so textures and program have
// to be released by ogl_display_uninit beforehand.
void ogl_display_free(opengles_display* gldisp) {
  if (!gldisp) {
    foundation::logf("%s called with null struct opengles_display", "ogl_display_free");
    return;
  }
  delete gldisp;
}

namespace {

bool compile_gl_shader(GLuint* shader, GLenum type, const char* source) {
  if (!source) {
    foundation::logf("Failed to load vertex shader");
    return false;
  }
  *shader = glCreateShader(type);
  glShaderSource(*shader, 1, &source, nullptr);
  glCompileShader(*shader);
  GLint logLength = 0;
  glGetShaderiv(*shader, GL_INFO_LOG_LENGTH, &logLength);
  // The reported length includes the terminating zero, so a length of 1 is an empty log. The log
  // is printed on success too, since it may carry warnings.
  if (logLength >= 2) {
    std::vector<char> log(static_cast<size_t>(logLength));
    glGetShaderInfoLog(*shader, logLength, &logLength, log.data());
    foundation::logf("Shader compile log:\n%s", log.data());
  }
  GLint status = 0;
  glGetShaderiv(*shader, GL_COMPILE_STATUS, &status);
  if (!status) foundation::logf("Failed to compile shader\n");
  return status != 0;
}

bool link_gl_program(GLuint program) {
  glLinkProgram(program);
  GLint logLength = 0;
  glGetProgramiv(program, GL_INFO_LOG_LENGTH, &logLength);
  if (logLength >= 2) {
    std::vector<char> log(static_cast<size_t>(logLength));
    glGetProgramInfoLog(program, logLength, &logLength, log.data());
    foundation::logf("Program link log:\n%s", log.data());
  }
  GLint status = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &status);
  if (!status) foundation::logf("Failed to link program %d", program);
  return status != 0;
}

bool load_shaders(GLuint* program, GLint* uniforms) {
  *program = glCreateProgram();
  GLuint vertShader = 0, fragShader = 0;
  if (!compile_gl_shader(&vertShader, GL_VERTEX_SHADER, kVertexShader)) return false;
  if (!compile_gl_shader(&fragShader, GL_FRAGMENT_SHADER, kFragmentShader)) return false;
  GL_OPERATION(glAttachShader(*program, vertShader));
  GL_OPERATION(glAttachShader(*program, fragShader));
  // Attribute bindings take effect at the next link, so they have to come before link_gl_program;
  // uniform locations can be asked for only after it.
  GL_OPERATION(glBindAttribLocation(*program, ATTRIB_VERTEX, "position"));
  GL_OPERATION(glBindAttribLocation(*program, ATTRIB_UV, "uv"));
  if (!link_gl_program(*program)) return false;
  uniforms[UNIFORM_PROJ_MATRIX] = glGetUniformLocation(*program, "proj_matrix");
  uniforms[UNIFORM_ROTATION] = glGetUniformLocation(*program, "rotation");
  uniforms[UNIFORM_TEXTURE_Y] = glGetUniformLocation(*program, "t_texture_y");
  uniforms[UNIFORM_TEXTURE_U] = glGetUniformLocation(*program, "t_texture_u");
  uniforms[UNIFORM_TEXTURE_V] = glGetUniformLocation(*program, "t_texture_v");
  // Attached shaders are merely marked here; GL keeps them until the program itself is deleted.
  glDeleteShader(vertShader);
  glDeleteShader(fragShader);
  return true;
}

// Reserves storage without pixels for the three planes of a slot, chroma at half size each way.
// The linear minifying filter matters: the GL default expects mipmaps, which are not made here,
// and the textures would then be incomplete.
void allocate_gl_textures(opengles_display* gldisp, int w, int h, int slot) {
  for (int plane = Y; plane < TEXTURE_COUNT; ++plane) {
    const int tw = plane == Y ? w : w >> 1, th = plane == Y ? h : h >> 1;
    GL_OPERATION(glActiveTexture(GL_TEXTURE0 + plane));
    GL_OPERATION(glBindTexture(GL_TEXTURE_2D, gldisp->textures[slot][plane]));
    GL_OPERATION(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
    GL_OPERATION(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
    GL_OPERATION(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
    GL_OPERATION(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
    GL_OPERATION(glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, tw, th, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, nullptr));
  }
  gldisp->allocatedTexW[slot] = w;
  gldisp->allocatedTexH[slot] = h;
  foundation::logf("%s: allocated new textures[%d] (%d x %d)\n", "allocate_gl_textures", slot, w, h);
}

// Runs with the lock held.
bool update_textures_from_picture(opengles_display* gldisp, int slot) {
  const StoredDisplayPicture& picture = *gldisp->slots[slot];
  const int width = picture.width, height = picture.height;
  if (width == 0 || height == 0) {
    foundation::logf("Incoherent image size: %dx%d\n", width, height);
    return false;
  }
  // A stored picture shorter than its size says is not read past its end.
  if (picture.buffer.size() < static_cast<size_t>(width) * height * 3 / 2) return false;
  // For 640 × 480 the U plane starts at byte 307200 and V at 384000, with 460800 bytes in all.
  const uint8_t* yPlane = picture.buffer.data();
  const uint8_t* uPlane = yPlane + static_cast<size_t>(width) * height;
  const uint8_t* vPlane = uPlane + static_cast<size_t>(width) * height / 4;
  const int tw = static_cast<int>(next_power_of_two(static_cast<unsigned>(width)));
  const int th = static_cast<int>(next_power_of_two(static_cast<unsigned>(height)));
  // Comparing the rounded sizes lets pictures of different sizes share storage: 640 × 480 and 600
  // × 400 both fit 1024 × 512.
  if (tw != gldisp->allocatedTexW[slot] || th != gldisp->allocatedTexH[slot])
    allocate_gl_textures(gldisp, tw, th, slot);
  // Dividing by the size plus one keeps sampling just inside the picture's edge, away from texels
  // not uploaded: 640 / 1025 of a 1024 texture ends at about texel 639.4.
  gldisp->uvx[slot] = width / static_cast<float>(gldisp->allocatedTexW[slot] + 1);
  gldisp->uvy[slot] = height / static_cast<float>(gldisp->allocatedTexH[slot] + 1);
  // Chroma rows of odd widths are not 4-byte aligned.
  GL_OPERATION(glPixelStorei(GL_UNPACK_ALIGNMENT, 1));
  GL_OPERATION(glActiveTexture(GL_TEXTURE0));
  GL_OPERATION(glBindTexture(GL_TEXTURE_2D, gldisp->textures[slot][Y]));
  GL_OPERATION(glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_LUMINANCE, GL_UNSIGNED_BYTE, yPlane));
  // Sets a uniform of the current program, so the caller must have called glUseProgram before the
  // upload.
  GL_OPERATION(glUniform1i(gldisp->uniforms[UNIFORM_TEXTURE_Y], 0));
  GL_OPERATION(glActiveTexture(GL_TEXTURE1));
  GL_OPERATION(glBindTexture(GL_TEXTURE_2D, gldisp->textures[slot][U]));
  GL_OPERATION(glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width >> 1, height >> 1, GL_LUMINANCE, GL_UNSIGNED_BYTE, uPlane));
  GL_OPERATION(glUniform1i(gldisp->uniforms[UNIFORM_TEXTURE_U], 1));
  GL_OPERATION(glActiveTexture(GL_TEXTURE2));
  GL_OPERATION(glBindTexture(GL_TEXTURE_2D, gldisp->textures[slot][V]));
  GL_OPERATION(glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width >> 1, height >> 1, GL_LUMINANCE, GL_UNSIGNED_BYTE, vPlane));
  GL_OPERATION(glUniform1i(gldisp->uniforms[UNIFORM_TEXTURE_V], 2));
  gldisp->pictureW[slot] = width;
  gldisp->pictureH[slot] = height;
  return true;
}

}  // namespace

// May be called again to change the backing size. The stored pictures are then replaced by empty
// ones, but textures and program stay, so the last uploaded picture can still be drawn until a new
// one arrives.
void ogl_display_init(opengles_display* gldisp, int width, int height) {
  if (!gldisp) {
    foundation::logf("%s called with null struct opengles_display", "ogl_display_init");
    return;
  }
  {
    std::lock_guard guard(gldisp->lock);
    for (auto& slot : gldisp->slots) slot = std::make_unique<StoredDisplayPicture>();
  }
  foundation::logf("init opengles_display (%d x %d, gl initialized:%d)", width, height, gldisp->glReady);
  GL_OPERATION(glDisable(GL_DEPTH_TEST));
  gldisp->backingWidth = width;
  gldisp->backingHeight = height;
  if (gldisp->glReady) return;
  for (int i = 0; i < kSlotCount; ++i) {
    GL_OPERATION(glGenTextures(3, gldisp->textures[i]));
    gldisp->allocatedTexW[i] = gldisp->allocatedTexH[i] = 0;
  }
  if (!glStringsTraced.exchange(true)) {
    auto text = [](GLenum name) {
      // glGetString answers null on an error, for example for a name it does not accept; the log
      // then gets an empty string.
      const auto* value = glGetString(name);
      return value ? reinterpret_cast<const char*>(value) : "";
    };
    foundation::logf("OpenGL version string: %s", text(GL_VERSION));
    foundation::logf("OpenGL extensions: %s", text(GL_EXTENSIONS));
    foundation::logf("OpenGL vendor: %s", text(GL_VENDOR));
    foundation::logf("OpenGL renderer: %s", text(GL_RENDERER));
    foundation::logf("OpenGL version: %s", text(GL_VERSION));
    foundation::logf("OpenGL GLSL version: %s", text(GL_SHADING_LANGUAGE_VERSION));
  }
  load_shaders(&gldisp->program, gldisp->uniforms);
  report_gl_errors("load_shaders");
  gldisp->glReady = true;
}

// Dropping the slots makes ogl_display_set_yuv store nothing and drawing return early until the
// next ogl_display_init. With freeGLresources false no GL call is made; with true, the context
// that owns the objects has to be current.
void ogl_display_uninit(opengles_display* gldisp, bool freeGLresources) {
  if (!gldisp) {
    foundation::logf("%s called with null struct opengles_display", "ogl_display_uninit");
    return;
  }
  foundation::logf("uninit opengles_display (gl initialized:%d)\n", gldisp->glReady);
  {
    std::lock_guard guard(gldisp->lock);
    for (auto& slot : gldisp->slots) slot.reset();
  }
  if (gldisp->glReady && freeGLresources) {
    for (int i = 0; i < kSlotCount; ++i) {
      GL_OPERATION(glDeleteTextures(3, gldisp->textures[i]));
      gldisp->allocatedTexW[i] = gldisp->allocatedTexH[i] = 0;
    }
    GL_OPERATION(glDeleteProgram(gldisp->program));
  }
  gldisp->glReady = false;
}

void ogl_display_set_yuv(opengles_display* gldisp, const DisplayPicture* picture, int slot) {
  if (!gldisp) {
    foundation::logf("%s called with null struct opengles_display", "ogl_display_set_yuv");
    return;
  }
  if (!picture || slot < 0 || slot >= kSlotCount) return;
  std::lock_guard guard(gldisp->lock);
  if (auto& stored = gldisp->slots[slot]) {
    // The buffer is reused while size and length stay the same, which avoids an allocation for
    // each picture. After a change it starts zeroed, and that is what remains if the picture
    // brings no bytes.
    if (stored->width != picture->width || stored->height != picture->height ||
        stored->buffer.size() != static_cast<size_t>(picture->length))
      stored->buffer.assign(static_cast<size_t>(picture->length > 0 ? picture->length : 0), 0);
    // The bytes are copied under the lock, so the caller may reuse its buffer once the call
    // returns.
    if (picture->buffer && picture->length > 0)
      std::memcpy(stored->buffer.data(), picture->buffer, static_cast<size_t>(picture->length));
    stored->width = picture->width;
    stored->height = picture->height;
    stored->length = picture->length;
  }
  gldisp->newPicture[slot] = true;
}

void ogl_display_set_remote_yuv(opengles_display* gldisp, const DisplayPicture* picture) {
  ogl_display_set_yuv(gldisp, picture, 0);
}

void ogl_display_render_type(opengles_display* gldisp, int slot, bool clear, int orientation,
                             float x, float y, float w, float h) {
  if (!gldisp) {
    foundation::logf("%s called with null struct opengles_display", "ogl_display_render_type");
    return;
  }
  if (slot < 0 || slot >= kSlotCount) return;
  {
    std::lock_guard guard(gldisp->lock);
    if (!gldisp->slots[slot] || !gldisp->glReady) return;
  }
  GL_OPERATION(glUseProgram(gldisp->program));
  {
    std::lock_guard guard(gldisp->lock);
    // The slot is checked again because the lock was let go after the first check and
    // ogl_display_uninit may have emptied it since.
    if (gldisp->newPicture[slot] && gldisp->slots[slot]) {
      // The flag is lowered even when the upload is refused, so a bad picture is not tried again
      // at each draw; the previous textures and extents go on being used.
      update_textures_from_picture(gldisp, slot);
      gldisp->newPicture[slot] = false;
    }
  }
  const float ex = gldisp->uvx[slot], ey = gldisp->uvy[slot];
  // The first uploaded row is the top of the picture and lies at v = 0, so the bottom corners of
  // the quad take ey and the top ones 0.
  const GLfloat squareUvs[] = {0.0f, ey, ex, ey, 0.0f, 0.0f, ex, 0.0f};
  // Clearing comes before the test for a picture, so an empty view turns black. Passing false lets
  // one slot be drawn over another.
  if (clear) {
    GL_OPERATION(glViewport(0, 0, gldisp->backingWidth, gldisp->backingHeight));
    GL_OPERATION(glClearColor(0, 0, 0, 1));
    GL_OPERATION(glClear(GL_COLOR_BUFFER_BIT));
  }
  if (gldisp->pictureW[slot] <= 0 || gldisp->pictureH[slot] <= 0) return;  // nothing uploaded yet
  GLfloat squareVertices[8];
  ogl_display_fit_quad(gldisp->backingWidth, gldisp->backingHeight, orientation, gldisp->pictureW[slot],
                       gldisp->pictureH[slot], x, y, w, h, squareVertices);
  GL_OPERATION(glViewport(0, 0, gldisp->backingWidth, gldisp->backingHeight));
  GLfloat mat[16];
  // The projection shows a window of this half width around the zoom centre. At zoom 1 it spans
  // -0.5 to 0.5, the whole screen; at zoom 2 half is 0.25 and the quad appears twice as large.
  const float half = 0.5f / gldisp->zoomFactor;
  if (slot == 0) {
    // With the whole screen in the window there is nothing to pan to, so the centre returns to the
    // middle.
    if (half >= 0.5f) gldisp->zoomCx = gldisp->zoomCy = 0;
    make_ortho_matrix(gldisp->zoomCx - half, gldisp->zoomCx + half, gldisp->zoomCy - half,
                      gldisp->zoomCy + half, 0, 0.5f, mat);
  } else {
    make_ortho_matrix(-0.5f, 0.5f, -0.5f, 0.5f, 0, 0.5f, mat);
  }
  GL_OPERATION(glUniformMatrix4fv(gldisp->uniforms[UNIFORM_PROJ_MATRIX], 1, GL_FALSE, mat));
  const float rad = static_cast<float>(orientation * 6.28314 / 360.0);
  GL_OPERATION(glUniform1f(gldisp->uniforms[UNIFORM_ROTATION], rad));
  // Bound for every draw, because the upload binds only when a picture is new and the other slot
  // uses the same three units.
  GL_OPERATION(glActiveTexture(GL_TEXTURE0));
  GL_OPERATION(glBindTexture(GL_TEXTURE_2D, gldisp->textures[slot][Y]));
  GL_OPERATION(glUniform1i(gldisp->uniforms[UNIFORM_TEXTURE_Y], 0));
  GL_OPERATION(glActiveTexture(GL_TEXTURE1));
  GL_OPERATION(glBindTexture(GL_TEXTURE_2D, gldisp->textures[slot][U]));
  GL_OPERATION(glUniform1i(gldisp->uniforms[UNIFORM_TEXTURE_U], 1));
  GL_OPERATION(glActiveTexture(GL_TEXTURE2));
  GL_OPERATION(glBindTexture(GL_TEXTURE_2D, gldisp->textures[slot][V]));
  GL_OPERATION(glUniform1i(gldisp->uniforms[UNIFORM_TEXTURE_V], 2));
  // GL reads these local arrays at glDrawArrays, not here, so they have to live until then and no
  // array buffer may be bound.
  GL_OPERATION(glVertexAttribPointer(ATTRIB_VERTEX, 2, GL_FLOAT, 0, 0, squareVertices));
  GL_OPERATION(glEnableVertexAttribArray(ATTRIB_VERTEX));
  GL_OPERATION(glVertexAttribPointer(ATTRIB_UV, 2, GL_FLOAT, 1, 0, squareUvs));
  GL_OPERATION(glEnableVertexAttribArray(ATTRIB_UV));
  GL_OPERATION(glDrawArrays(GL_TRIANGLE_STRIP, 0, 4));
}

void ogl_display_render_remote(opengles_display* gldisp, int orientation) {
  ogl_display_render_type(gldisp, 0, true, orientation, 0.0f, 0.0f, 1.0f, 1.0f);
}

// Answers zeros for a null display or a slot out of range. hasPicture looks at the stored copy, so
// it can be true while the texture sizes are still 0, before the first draw.
DisplaySlotInfo ogl_display_slot_info(opengles_display* gldisp, int slot) {
  DisplaySlotInfo info;
  if (!gldisp || slot < 0 || slot >= kSlotCount) return info;
  std::lock_guard guard(gldisp->lock);
  info.textureWidth = gldisp->allocatedTexW[slot];
  info.textureHeight = gldisp->allocatedTexH[slot];
  info.extentX = gldisp->uvx[slot];
  info.extentY = gldisp->uvy[slot];
  info.pictureWidth = gldisp->pictureW[slot];
  info.pictureHeight = gldisp->pictureH[slot];
  info.hasPicture = gldisp->slots[slot] && !gldisp->slots[slot]->buffer.empty();
  return info;
}

}  // namespace mediaengine
