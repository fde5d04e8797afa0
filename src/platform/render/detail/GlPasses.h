#pragma once
// Screen-effect passes as small GLSL programs on the GL context of SDL's own
// "opengl" or "opengles2" renderer (SDL2 has no shader API of its own). Each
// pass draws one quad over a render-target texture of the renderer (or onto
// the screen, inside SDL's viewport), or over a part of it, reading up to two
// of its textures, with blending off.
//
// SDL keeps a cache of the GL state it set, and skips calls it thinks it has
// made. A pass therefore sends SDL's queued commands first, binds SDL's
// textures through SDL_GL_BindTexture (and unbinds them the same way, which
// tells SDL to bind its own again), and puts back every other piece of state
// it touches: program, active texture unit, array buffer, enabled vertex
// attributes, blending, viewport, scissor test and framebuffer.
//
// The shaders are written once for desktop GLSL 1.20 and GLSL ES 1.00 (the
// browser's WebGL 1): only a version line tells them apart.

#include <string>

struct SDL_Renderer;
struct SDL_Texture;

namespace engine::detail {

class GlPasses {
public:
    enum Program {
        /// Brightness, saturation, contrast: p0 = (brightness, saturation, contrast, -).
        kColour,
        /// Sobel on luminance: p0 = (edges only, 1 / width, 1 / height, -), p1 = edge colour, p2 = background.
        kEdges,
        /// Five-tap Gaussian along one axis: p0 = (tap step u, tap step v, -, -) in texture coordinates.
        kBlur,
        /// The outline's band: kBlur of the mask's alpha (input 0) less the sharp mask's alpha (input 1),
        /// at least 0, in every channel.
        kBlurBand,
        /// The outline laid over the scene (input 0) where the band (input 1) is:
        /// p0 = colour (alpha: its opacity), p1 = (strength, -, -, -).
        kOutline,
        kProgramCount
    };

    /// Builds the programs on `renderer`'s context; `available()` tells whether it could.
    explicit GlPasses(SDL_Renderer* renderer);
    ~GlPasses();
    GlPasses(const GlPasses&) = delete;
    GlPasses& operator=(const GlPasses&) = delete;

    /// An "opengl" or "opengles2" renderer whose context built every program.
    bool available() const { return mAvailable; }
    /// Why not, when not (for the log).
    const std::string& reason() const { return mReason; }

    /// Tests: programs built from here on get a fragment shader that does not
    /// compile for `program` (kProgramCount: none), as a driver may refuse one.
    static void BreakProgramForTesting(int program);

    /// Draws `program` over `destination` (a target texture of the renderer, or
    /// null for the screen), reading `input0` and `input1` (the second may be
    /// null when the program does not read it), with parameters `p` (three
    /// vec4s): all of it, or only `rect` (u0, v0, u1, v1 in texture coordinates
    /// of the image, rows top to bottom; an empty one draws nothing). False when
    /// a GL or SDL call failed; the passes are then unavailable from here on.
    bool Run(Program program, SDL_Texture* input0, SDL_Texture* input1, SDL_Texture* destination,
             const float (&p)[3][4], const float* rect = nullptr);

private:
    struct Gl;
    bool Build();
    void Fail(const std::string& why);

    SDL_Renderer* mRenderer;
    void* mContext = nullptr;  // SDL_GLContext the programs belong to
    Gl* mGl = nullptr;
    bool mAvailable = false;
    bool mEs = false;
    std::string mReason;
    unsigned mPrograms[kProgramCount] = {};
    int mUniforms[kProgramCount][7] = {};  // uFlip, uTex0, uTex1, uP0, uP1, uP2, uRect
    unsigned mQuad = 0;                    // the quad's vertex buffer
    bool mChecked[kProgramCount] = {};     // the first draw of each program was checked for errors
};

}  // namespace engine::detail
