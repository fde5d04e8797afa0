/*
 * Runs the screen-effect shaders on the GL context SDL already owns, borrowing that context for
 * one draw at a time. The constructor checks the renderer, looks up the GL entry points and builds
 * each program once; from then on the caller only uses Run. Run flushes SDL's work, saves the GL
 * state, binds the inputs, draws the shared quad and restores what it saved. A setup step that
 * fails leaves its reason and an object that refuses to draw, and a failure that Run hands to Fail
 * switches the passes off for good.
 */
#include "platform/render/detail/GlPasses.h"

#include <SDL.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "platform/core/Debug.h"

#if defined(_WIN32)
// GL entry points on 32-bit Windows use the stdcall convention. A pointer declared without it
// would leave the stack wrong after each call.
#define CUPID_GLAPI __stdcall
#else
#define CUPID_GLAPI
#endif

namespace engine::detail {

namespace {

// The few GL types and values the passes use (the same on desktop GL, GL ES 2 and WebGL).
using GLenum = unsigned int;
using GLuint = unsigned int;
using GLint = int;
using GLsizei = int;
using GLboolean = unsigned char;
using GLfloat = float;
using GLchar = char;
using GLsizeiptr = std::ptrdiff_t;
using GLbitfield = unsigned int;

constexpr GLenum kGlFragmentShader = 0x8B30, kGlVertexShader = 0x8B31, kGlCompileStatus = 0x8B81,
                 kGlLinkStatus = 0x8B82, kGlInfoLogLength = 0x8B84, kGlCurrentProgram = 0x8B8D, kGlArrayBuffer = 0x8892,
                 kGlArrayBufferBinding = 0x8894, kGlStaticDraw = 0x88E4, kGlFloat = 0x1406, kGlTriangleStrip = 0x0005,
                 kGlTexture0 = 0x84C0, kGlActiveTexture = 0x84E0, kGlBlend = 0x0BE2, kGlScissorTest = 0x0C11,
                 kGlViewport = 0x0BA2, kGlFramebuffer = 0x8D40, kGlFramebufferBinding = 0x8CA6,
                 kGlAttribArrayEnabled = 0x8622, kGlNoError = 0;
// Vertex attributes SDL's renderers enable (position, colour, texture coordinate) and a spare.
constexpr GLuint kGlAttribsChecked = 4;

// vUv serves both as the place to read and, scaled to -1..1, as the place to draw, so a partial
// rect lands on the same part of the destination that it reads from. With the whole rect, corner
// (0, 0) becomes (-1, -1); uFlip = 1 turns that into (-1, 1), the top left of the screen.
const char* const kGlVertex = R"(
// A corner of the unit square.
attribute vec2 aPos;
// The part of the destination drawn, in texture coordinates of the image (rows top to bottom).
uniform vec4 uRect;
// 1 on the screen, whose rows run bottom to top in GL; 0 into a texture, whose
// rows run the way SDL draws them, top to bottom.
uniform float uFlip;
varying vec2 vUv;
void main() {
    vUv = mix(uRect.xy, uRect.zw, aPos);
    vec2 p = vUv * 2.0 - 1.0;
    gl_Position = vec4(p.x, mix(p.y, -p.y, uFlip), 0.0, 1.0);
}
)";

// Every fragment program starts with this: full float precision where the GPU has it.
const char* const kGlFragmentPrologue = R"(
#ifdef GL_ES
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
#endif
varying vec2 vUv;
uniform sampler2D uTex0;
uniform sampler2D uTex1;
uniform vec4 uP0;
uniform vec4 uP1;
uniform vec4 uP2;
const vec3 kLuma = vec3(0.2125, 0.7154, 0.0721);
)";

// Indexed by GlPasses::Program, so the order must follow that enum, as must kGlProgramNames. In
// the edge program a flat area gives ex = ey = 0 and edge = 1, which keeps the picture, while a
// hard vertical step from luminance 0 to 1 gives ex = 4, clamps edge to 0 and shows uP1. The blur
// weights add up as 0.4026 + 2 * 0.2442 + 2 * 0.0545 = 1, so a flat area keeps its brightness.
const char* const kGlFragments[GlPasses::kProgramCount] = {
    // kColour
    R"(
void main() {
    vec4 c = texture2D(uTex0, vUv);
    vec3 o = c.rgb * uP0.x;
    o = mix(vec3(dot(o, kLuma)), o, uP0.y);
    o = mix(vec3(0.5), o, uP0.z);
    gl_FragColor = vec4(clamp(o, 0.0, 1.0), c.a);
}
)",
    // kEdges: the 3 x 3 neighbourhood read at texel centres (the edge texels repeat past the border).
    R"(
float L(float dx, float dy) { return dot(texture2D(uTex0, vUv + vec2(dx, dy) * uP0.yz).rgb, kLuma); }
void main() {
    float a = L(-1.0, -1.0), b = L(0.0, -1.0), c = L(1.0, -1.0);
    float d = L(-1.0, 0.0), f = L(1.0, 0.0);
    float g = L(-1.0, 1.0), h = L(0.0, 1.0), i = L(1.0, 1.0);
    float ex = (c + 2.0 * f + i) - (a + 2.0 * d + g);
    float ey = (g + 2.0 * h + i) - (a + 2.0 * b + c);
    float edge = clamp(1.0 - abs(ex) - abs(ey), 0.0, 1.0);
    vec4 centre = texture2D(uTex0, vUv);
    vec3 withEdge = mix(uP1.rgb, centre.rgb, edge);
    vec3 onlyEdge = mix(uP1.rgb, uP2.rgb, edge);
    gl_FragColor = vec4(clamp(mix(withEdge, onlyEdge, uP0.x), 0.0, 1.0), centre.a);
}
)",
    // kBlur: weights of a Gaussian (sigma about 1) that sum to 1.
    R"(
void main() {
    vec2 d = uP0.xy;
    gl_FragColor = texture2D(uTex0, vUv) * 0.4026
        + (texture2D(uTex0, vUv - d) + texture2D(uTex0, vUv + d)) * 0.2442
        + (texture2D(uTex0, vUv - 2.0 * d) + texture2D(uTex0, vUv + 2.0 * d)) * 0.0545;
}
)",
    // kBlurBand: the last vertical pass of the mask's blur, less the sharp mask.
    R"(
void main() {
    vec2 d = uP0.xy;
    float blurred = texture2D(uTex0, vUv).a * 0.4026
        + (texture2D(uTex0, vUv - d).a + texture2D(uTex0, vUv + d).a) * 0.2442
        + (texture2D(uTex0, vUv - 2.0 * d).a + texture2D(uTex0, vUv + 2.0 * d).a) * 0.0545;
    gl_FragColor = vec4(clamp(blurred - texture2D(uTex1, vUv).a, 0.0, 1.0));
}
)",
    // kOutline
    R"(
void main() {
    vec4 scene = texture2D(uTex0, vUv);
    float t = clamp(texture2D(uTex1, vUv).a * uP1.x, 0.0, 1.0) * uP0.a;
    gl_FragColor = vec4(mix(scene.rgb, uP0.rgb, t), max(scene.a, t));
}
)",
};

// Used only in failure messages, to say which program failed.
const char* const kGlProgramNames[GlPasses::kProgramCount] = {"colour", "edges", "blur", "blur band", "outline"};

// Build compares this with each program's index. kProgramCount matches none of them, so by default
// no program is broken. It is shared by all GlPasses objects and read while one is constructed, so
// a test must set it beforehand.
int gGlBrokenProgram = GlPasses::kProgramCount;

}  // namespace

// The GL functions used here, reached through pointers so that nothing links against a GL library.
// A new member also needs its own line in Load; without one it stays null from the `new Gl{}` in
// the constructor and crashes at its first call.
struct GlPasses::Gl {
    GLuint(CUPID_GLAPI* CreateShader)(GLenum);
    void(CUPID_GLAPI* ShaderSource)(GLuint, GLsizei, const GLchar* const*, const GLint*);
    void(CUPID_GLAPI* CompileShader)(GLuint);
    void(CUPID_GLAPI* GetShaderiv)(GLuint, GLenum, GLint*);
    void(CUPID_GLAPI* GetShaderInfoLog)(GLuint, GLsizei, GLsizei*, GLchar*);
    void(CUPID_GLAPI* DeleteShader)(GLuint);
    GLuint(CUPID_GLAPI* CreateProgram)();
    void(CUPID_GLAPI* AttachShader)(GLuint, GLuint);
    void(CUPID_GLAPI* BindAttribLocation)(GLuint, GLuint, const GLchar*);
    void(CUPID_GLAPI* LinkProgram)(GLuint);
    void(CUPID_GLAPI* GetProgramiv)(GLuint, GLenum, GLint*);
    void(CUPID_GLAPI* GetProgramInfoLog)(GLuint, GLsizei, GLsizei*, GLchar*);
    void(CUPID_GLAPI* DeleteProgram)(GLuint);
    void(CUPID_GLAPI* UseProgram)(GLuint);
    GLint(CUPID_GLAPI* GetUniformLocation)(GLuint, const GLchar*);
    void(CUPID_GLAPI* Uniform1i)(GLint, GLint);
    void(CUPID_GLAPI* Uniform1f)(GLint, GLfloat);
    void(CUPID_GLAPI* Uniform4fv)(GLint, GLsizei, const GLfloat*);
    void(CUPID_GLAPI* GenBuffers)(GLsizei, GLuint*);
    void(CUPID_GLAPI* DeleteBuffers)(GLsizei, const GLuint*);
    void(CUPID_GLAPI* BindBuffer)(GLenum, GLuint);
    void(CUPID_GLAPI* BufferData)(GLenum, GLsizeiptr, const void*, GLenum);
    void(CUPID_GLAPI* VertexAttribPointer)(GLuint, GLint, GLenum, GLboolean, GLsizei, const void*);
    void(CUPID_GLAPI* EnableVertexAttribArray)(GLuint);
    void(CUPID_GLAPI* DisableVertexAttribArray)(GLuint);
    void(CUPID_GLAPI* GetVertexAttribiv)(GLuint, GLenum, GLint*);
    void(CUPID_GLAPI* DrawArrays)(GLenum, GLint, GLsizei);
    void(CUPID_GLAPI* Viewport)(GLint, GLint, GLsizei, GLsizei);
    void(CUPID_GLAPI* GetIntegerv)(GLenum, GLint*);
    GLboolean(CUPID_GLAPI* IsEnabled)(GLenum);
    void(CUPID_GLAPI* Enable)(GLenum);
    void(CUPID_GLAPI* Disable)(GLenum);
    void(CUPID_GLAPI* ActiveTexture)(GLenum);
    void(CUPID_GLAPI* BindFramebuffer)(GLenum, GLuint);
    GLenum(CUPID_GLAPI* GetError)();

    /// Every entry point from SDL; false (and `missing` named) when one is absent.
    bool Load(std::string& missing) {
        bool ok = true;
        // Looks up one function and stores it. After a miss the remaining lookups still run, but
        // `missing` keeps the first absent name.
        auto get = [&](auto& fn, const char* name) {
            void* p = SDL_GL_GetProcAddress(name);
            // The bits are copied because C++ does not guarantee a cast from an object pointer to
            // a function pointer. This relies on both having the same size.
            std::memcpy(&fn, &p, sizeof p);
            if (!p && ok) {
                ok = false;
                missing = name;
            }
        };
        get(CreateShader, "glCreateShader");
        get(ShaderSource, "glShaderSource");
        get(CompileShader, "glCompileShader");
        get(GetShaderiv, "glGetShaderiv");
        get(GetShaderInfoLog, "glGetShaderInfoLog");
        get(DeleteShader, "glDeleteShader");
        get(CreateProgram, "glCreateProgram");
        get(AttachShader, "glAttachShader");
        get(BindAttribLocation, "glBindAttribLocation");
        get(LinkProgram, "glLinkProgram");
        get(GetProgramiv, "glGetProgramiv");
        get(GetProgramInfoLog, "glGetProgramInfoLog");
        get(DeleteProgram, "glDeleteProgram");
        get(UseProgram, "glUseProgram");
        get(GetUniformLocation, "glGetUniformLocation");
        get(Uniform1i, "glUniform1i");
        get(Uniform1f, "glUniform1f");
        get(Uniform4fv, "glUniform4fv");
        get(GenBuffers, "glGenBuffers");
        get(DeleteBuffers, "glDeleteBuffers");
        get(BindBuffer, "glBindBuffer");
        get(BufferData, "glBufferData");
        get(VertexAttribPointer, "glVertexAttribPointer");
        get(EnableVertexAttribArray, "glEnableVertexAttribArray");
        get(DisableVertexAttribArray, "glDisableVertexAttribArray");
        get(GetVertexAttribiv, "glGetVertexAttribiv");
        get(DrawArrays, "glDrawArrays");
        get(Viewport, "glViewport");
        get(GetIntegerv, "glGetIntegerv");
        get(IsEnabled, "glIsEnabled");
        get(Enable, "glEnable");
        get(Disable, "glDisable");
        get(ActiveTexture, "glActiveTexture");
        get(BindFramebuffer, "glBindFramebuffer");
        get(GetError, "glGetError");
        return ok;
    }
};

// Each early return leaves mAvailable false and mReason filled in. The object stays valid: Run
// then returns false, and the destructor copes with whatever was set up so far.
GlPasses::GlPasses(SDL_Renderer* renderer) : mRenderer(renderer) {
    SDL_RendererInfo info{};
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0) {
        mReason = "no renderer";
        return;
    }
    const std::string name = info.name ? info.name : "";
    if (name != "opengl" && name != "opengles2") {
        mReason = "the " + name + " renderer has no GL context";
        return;
    }
    // Decides which version line Build puts in front of the shaders.
    mEs = name == "opengles2";
    // SDL makes its context current for anything it does on the renderer; a flush is such a thing.
    SDL_RenderFlush(renderer);
    // Kept so that Run and the destructor can tell whether the same context is still current;
    // program and buffer names mean nothing in an unrelated one.
    mContext = SDL_GL_GetCurrentContext();
    if (!mContext) {
        mReason = "no current GL context";
        return;
    }
    // Stays allocated even when Load or Build fails; the destructor frees it.
    mGl = new Gl{};
    std::string missing;
    if (!mGl->Load(missing)) {
        mReason = "GL has no " + missing;
        return;
    }
    mAvailable = Build();
}

GlPasses::~GlPasses() {
    // Only on the context that owns them (a renderer destroyed first took them with it).
    if (mGl && mContext && SDL_GL_GetCurrentContext() == mContext) {
        // Entries are 0 for programs that were never linked, so this also cleans up after a Build
        // that stopped halfway.
        for (GLuint p : mPrograms)
            if (p) mGl->DeleteProgram(p);
        if (mQuad) mGl->DeleteBuffers(1, &mQuad);
    }
    delete mGl;
}

void GlPasses::BreakProgramForTesting(int program) { gGlBrokenProgram = program; }

// Logs only on the change from available to unavailable. Build does not come through here: it
// writes mReason directly, because mAvailable is still false at that point.
void GlPasses::Fail(const std::string& why) {
    if (mAvailable) Debug::Log("render: the effect shaders stop: " + why + "; effects fall back to render targets");
    mAvailable = false;
    mReason = why;
}

// Compiles the vertex shader once, links it with each fragment shader in turn, then uploads the
// quad. On failure mReason says what went wrong, and programs already stored in mPrograms are left
// to the destructor.
bool GlPasses::Build() {
    Gl& gl = *mGl;
    // GL keeps an error until it is read. Old ones are drained here so that the check at the end
    // reports only what this function caused.
    while (gl.GetError() != kGlNoError) {
    }
    // GLSL wants the version line before any other code, so it is joined on in front of the shared
    // prologue.
    const std::string version = mEs ? "#version 100\n" : "#version 120\n";
    // The driver's words on a shader or a program that failed (shaders and
    // programs keep their logs behind two calls of the same shape).
    auto infoLog = [](GLuint id, auto getiv, auto getLog) {
        // The reported length counts the closing zero. With no log the buffer is still one byte,
        // which yields an empty string.
        GLint len = 0;
        getiv(id, kGlInfoLogLength, &len);
        std::string log(static_cast<std::size_t>(len > 1 ? len : 1), '\0');
        getLog(id, len, nullptr, log.data());
        return std::string(log.c_str());
    };
    // Returns the shader's name, or 0 after deleting the shader and storing the driver's log in
    // mReason.
    auto compile = [&](GLenum type, const std::string& source, const char* what) -> GLuint {
        const GLuint s = gl.CreateShader(type);
        const GLchar* text = source.c_str();
        // Null lengths tell GL that the text ends at its zero byte.
        gl.ShaderSource(s, 1, &text, nullptr);
        gl.CompileShader(s);
        GLint ok = 0;
        gl.GetShaderiv(s, kGlCompileStatus, &ok);
        if (!ok) {
            mReason = std::string("the ") + what +
                      " shader does not compile: " + infoLog(s, gl.GetShaderiv, gl.GetShaderInfoLog);
            gl.DeleteShader(s);
            return 0;
        }
        return s;
    };
    const GLuint vs = compile(kGlVertexShader, version + kGlVertex, "vertex");
    if (!vs) return false;
    bool ok = true;
    for (int i = 0; i < kProgramCount && ok; ++i) {
        const std::string body = i == gGlBrokenProgram ? "void main() { gl_FragColor = undeclared; }" : kGlFragments[i];
        const GLuint fs = compile(kGlFragmentShader, version + kGlFragmentPrologue + body, kGlProgramNames[i]);
        if (!fs) {
            ok = false;
            // Leaves the loop instead of returning, so that the vertex shader below is still
            // deleted.
            break;
        }
        const GLuint p = gl.CreateProgram();
        gl.AttachShader(p, vs);
        gl.AttachShader(p, fs);
        // Must come before the link, which is when the binding takes effect. Run feeds the quad to
        // attribute 0 without asking for its location.
        gl.BindAttribLocation(p, 0, "aPos");
        gl.LinkProgram(p);
        gl.DeleteShader(fs);  // kept alive by the program
        GLint linked = 0;
        gl.GetProgramiv(p, kGlLinkStatus, &linked);
        if (!linked) {
            mReason = std::string("the ") + kGlProgramNames[i] +
                      " program does not link: " + infoLog(p, gl.GetProgramiv, gl.GetProgramInfoLog);
            // Not yet stored in mPrograms, so the destructor would not find it.
            gl.DeleteProgram(p);
            ok = false;
            break;
        }
        mPrograms[i] = p;
        // The order is fixed: Run picks locations by index, with 0 for uFlip, 3 to 5 for the
        // parameter vectors and 6 for uRect. A uniform that a program does not use gets location
        // -1.
        const char* names[7] = {"uFlip", "uTex0", "uTex1", "uP0", "uP1", "uP2", "uRect"};
        for (int u = 0; u < 7; ++u) mUniforms[i][u] = gl.GetUniformLocation(p, names[u]);
    }
    gl.DeleteShader(vs);
    if (!ok) return false;

    // The quad over the whole target, as a strip; in a buffer, which WebGL requires.
    GLint previousBuffer = 0;
    gl.GetIntegerv(kGlArrayBufferBinding, &previousBuffer);
    // Corners (0, 0), (1, 0), (0, 1), (1, 1): as a strip they form two triangles that share the
    // diagonal between the second and the third.
    const GLfloat corners[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    gl.GenBuffers(1, &mQuad);
    gl.BindBuffer(kGlArrayBuffer, mQuad);
    gl.BufferData(kGlArrayBuffer, sizeof corners, corners, kGlStaticDraw);
    gl.BindBuffer(kGlArrayBuffer, static_cast<GLuint>(previousBuffer));
    if (const GLenum e = gl.GetError(); e != kGlNoError) {
        mReason = "GL error " + std::to_string(e) + " while building the programs";
        return false;
    }
    return true;
}

// Leaves `destination` selected as SDL's render target on return, so a caller that wants another
// target must set it again. The GL state is saved only after that target is selected, and it is
// restored before a failed bind or a GL error is reported, so SDL can go on drawing after either.
bool GlPasses::Run(Program program, SDL_Texture* input0, SDL_Texture* input1, SDL_Texture* destination,
                   const float (&p)[3][4], const float* rect) {
    // A refused call does not go through Fail, so a bad argument leaves the passes available for
    // the next call.
    if (!mAvailable || program < 0 || program >= kProgramCount || !input0) return false;
    const float whole[4] = {0, 0, 1, 1};
    if (!rect) rect = whole;
    // Written as negated comparisons so that a NaN coordinate also counts as empty.
    if (!(rect[0] < rect[2]) || !(rect[1] < rect[3])) return true;  // nothing to draw
    SDL_Renderer* r = mRenderer;
    // SDL's queued drawing goes out first, into the target it was meant for.
    if (SDL_SetRenderTarget(r, destination) != 0 || SDL_RenderFlush(r) != 0) {
        Fail(std::string("cannot select the target: ") + SDL_GetError());
        return false;
    }
    if (SDL_GL_GetCurrentContext() != mContext) {
        Fail("the renderer's GL context is not current");
        return false;
    }
    Gl& gl = *mGl;
    // Errors are polled only around a program's first draw, since asking GL for them can make the
    // CPU wait for the driver.
    const bool check = !mChecked[program];
    if (check)
        while (gl.GetError() != kGlNoError) {
        }

    // Where the pass draws: the whole target, or the game's viewport on the screen.
    int x = 0, y = 0, w = 0, h = 0;
    if (destination) {
        if (SDL_QueryTexture(destination, nullptr, nullptr, &w, &h) != 0) return false;
    } else {
        // SDL gives the viewport in scaled units from the top, GL wants pixels from the bottom.
        // With an output 720 high, scale 2, vp.y = 10 and vp.h = 300, h is 600 and y is 720 - 20 -
        // 600 = 100.
        SDL_Rect vp{};
        float sx = 1.0f, sy = 1.0f;
        int outW = 0, outH = 0;
        SDL_RenderGetViewport(r, &vp);
        SDL_RenderGetScale(r, &sx, &sy);
        SDL_GetRendererOutputSize(r, &outW, &outH);
        x = static_cast<int>(static_cast<float>(vp.x) * sx);
        w = static_cast<int>(static_cast<float>(vp.w) * sx);
        h = static_cast<int>(static_cast<float>(vp.h) * sy);
        y = outH - static_cast<int>(static_cast<float>(vp.y) * sy) - h;  // GL counts rows from the bottom
    }
    // A viewport with no area makes this pass return false without turning later ones off.
    if (w <= 0 || h <= 0) return false;

    // What SDL set and will expect to find.
    GLint prevProgram = 0, prevActive = 0, prevBuffer = 0, prevFramebuffer = 0, prevViewport[4] = {};
    // Read after the flush and the target change, so these are the values SDL left for this
    // destination, its framebuffer included.
    gl.GetIntegerv(kGlCurrentProgram, &prevProgram);
    gl.GetIntegerv(kGlActiveTexture, &prevActive);
    gl.GetIntegerv(kGlArrayBufferBinding, &prevBuffer);
    gl.GetIntegerv(kGlFramebufferBinding, &prevFramebuffer);
    gl.GetIntegerv(kGlViewport, prevViewport);
    const bool prevBlend = gl.IsEnabled(kGlBlend) != 0;
    const bool prevScissor = gl.IsEnabled(kGlScissorTest) != 0;
    GLint prevAttrib[kGlAttribsChecked] = {};
    for (GLuint i = 0; i < kGlAttribsChecked; ++i) gl.GetVertexAttribiv(i, kGlAttribArrayEnabled, &prevAttrib[i]);

    // The inputs: the second on unit 1, the first on unit 0.
    bool bound = true;
    // SDL reports how much of the GL texture the picture fills. The shaders assume 0..1 spans all
    // of it, so a picture 100 wide in a texture 128 wide (0.78) is refused.
    float texW = 1.0f, texH = 1.0f;
    if (input1) {
        // SDL binds to whichever unit is active, so the unit is chosen first. Taking unit 1 before
        // unit 0 leaves unit 0 active for the draw and for unbinding input0.
        gl.ActiveTexture(kGlTexture0 + 1);
        bound = SDL_GL_BindTexture(input1, &texW, &texH) == 0 && texW == 1.0f && texH == 1.0f;
    }
    gl.ActiveTexture(kGlTexture0);
    bool bound0 = false;
    if (bound) {
        bound0 = SDL_GL_BindTexture(input0, &texW, &texH) == 0;
        bound = bound0 && texW == 1.0f && texH == 1.0f;  // a padded or rectangle texture reads otherwise
    }
    if (bound) {
        gl.UseProgram(mPrograms[program]);
        const int* u = mUniforms[program];
        gl.Uniform1f(u[0], destination ? 0.0f : 1.0f);
        gl.Uniform1i(u[1], 0);
        gl.Uniform1i(u[2], 1);
        // Location -1 marks a parameter that this program does not read.
        for (int k = 0; k < 3; ++k)
            if (u[3 + k] >= 0) gl.Uniform4fv(u[3 + k], 1, p[k]);
        gl.Uniform4fv(u[6], 1, rect);
        // The shader's result must replace the destination's pixels. Blending would mix in what
        // was there, and a leftover scissor box would cut the quad.
        if (prevBlend) gl.Disable(kGlBlend);
        if (prevScissor) gl.Disable(kGlScissorTest);
        gl.Viewport(x, y, w, h);
        // These arrays still refer to SDL's own vertex data, which the driver may try to fetch for
        // this draw although the shader does not use it.
        for (GLuint i = 1; i < kGlAttribsChecked; ++i)
            if (prevAttrib[i]) gl.DisableVertexAttribArray(i);
        // Must be bound before VertexAttribPointer, which records the current buffer; the null
        // pointer there then means offset 0 in it.
        gl.BindBuffer(kGlArrayBuffer, mQuad);
        gl.VertexAttribPointer(0, 2, kGlFloat, 0, 0, nullptr);
        gl.EnableVertexAttribArray(0);
        gl.DrawArrays(kGlTriangleStrip, 0, 4);
    }

    // Everything back as SDL left it; its texture cache learns the units are empty.
    if (bound0) SDL_GL_UnbindTexture(input0);
    if (input1) {
        gl.ActiveTexture(kGlTexture0 + 1);
        SDL_GL_UnbindTexture(input1);
    }
    gl.ActiveTexture(static_cast<GLenum>(prevActive));
    // Undoes the changes of the drawing block above, which was skipped if a texture could not be
    // bound.
    if (bound) {
        for (GLuint i = 0; i < kGlAttribsChecked; ++i) {
            if (prevAttrib[i])
                gl.EnableVertexAttribArray(i);
            else
                gl.DisableVertexAttribArray(i);
        }
        gl.BindBuffer(kGlArrayBuffer, static_cast<GLuint>(prevBuffer));
        gl.Viewport(prevViewport[0], prevViewport[1], prevViewport[2], prevViewport[3]);
        if (prevScissor) gl.Enable(kGlScissorTest);
        if (prevBlend) gl.Enable(kGlBlend);
        gl.UseProgram(static_cast<GLuint>(prevProgram));
    }
    gl.BindFramebuffer(kGlFramebuffer, static_cast<GLuint>(prevFramebuffer));
    if (!bound) {
        Fail(std::string("cannot bind an effect texture: ") + SDL_GetError());
        return false;
    }
    if (check) {
        // Set before the result is known; if there is an error, Fail stops all further draws
        // anyway.
        mChecked[program] = true;
        if (const GLenum e = gl.GetError(); e != kGlNoError) {
            Fail(std::string("GL error ") + std::to_string(e) + " in the " + kGlProgramNames[program] + " pass");
            return false;
        }
    }
    return true;
}

}  // namespace engine::detail
