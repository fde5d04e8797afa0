#pragma once
// Post effects on the CPU: render images, a pool of temporary ones, "shaders"
// as named sets of passes registered in code, drawing one image into another
// through a pass, and a camera's view drawn with a replacement shader (the
// mask of the outline effect).
//
// A pass reads a source image (sampled with its filter mode, clamped at the
// edges) and fills every pixel of a destination image of any size; the
// pixel centre (x + 0.5, y + 0.5) of the destination maps to the texture
// coordinate (u, v) = ((x + 0.5) / width, (y + 0.5) / height) of the source,
// with v growing downward (image rows run top to bottom). Passes read the
// float, colour and texture properties of the material they draw with; a
// texture property holds the name of a render image of the pool.
//
// Shaders registered here (names as set on effect components):
//   "Effects/GaussianBlur"   pass 0 horizontal, pass 1 vertical blur; "_BlurSize" (texels per tap, 1)
//   "Effects/Outline"        passes 0/1 blur like the above with "_BlurArea"; pass 2 turns the sharp
//                            mask (source) and its blurred copy ("_SecondTex") into the band around
//                            the shapes; pass 3 lays that band ("_SecondTex") over the source in
//                            "_OutlineColor" (yellow) times "_OutlineStrength" (2)
//   "Effects/OutlineMask"    replacement shader: draws objects whose "RenderType" is "Outline" as flat
//                            white silhouettes
//   "Effects/BrightnessSaturationAndContrast"  one pass; "_Brightness", "_Saturation", "_Contrast" (1 each)
//   "Effects/EdgeDetection"  one pass (Sobel on luminance); "_EdgeOnly" (0), "_EdgeColor" (black),
//                            "_BackgroundColor" (white)
//   "Sprites/Outlined"       no passes; its "RenderType" tag is "Outline", so a mesh whose material
//                            uses it shows in the outline mask

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/render/Material.h"
#include "platform/render/RenderModule.h"

namespace engine {
class ComponentRegistry;

class Camera;
class GpuPasses;
class Renderer;
struct GpuImage;
struct GpuRect;

/// How an image is read between its pixels.
enum class FilterMode { Point = 0, Bilinear = 1 };

/// A render image: pixels that effects draw into and read from, with the
/// filter mode its readers sample it with and a name that material texture
/// properties use to refer to it. Temporary ones belong to the engine's pool.
class RenderTexture : public Image, public Trackable {
public:
    RenderTexture(int width, int height, int depthBuffer, std::string name);

    FilterMode filterMode = FilterMode::Bilinear;
    /// Bits of depth buffer asked for (kept for the callers; the CPU passes have no depth).
    int depthBuffer() const { return mDepth; }
    /// Unique within the engine ("RenderTexture#3").
    const std::string& name() const { return mName; }

    /// A w × h render image from the current engine's pool (a free one of that
    /// size, else a new one), bilinear; its pixels are whatever it last held.
    /// Null when there is no engine or a size is below 1.
    static RenderTexture* GetTemporary(int width, int height, int depthBuffer = 0);
    /// Gives a temporary image back to the pool (null is ignored).
    static void ReleaseTemporary(RenderTexture* texture);

private:
    friend class PostPasses;
    int mDepth = 0;
    std::string mName;
    bool mInUse = false;
    long long mLastUsed = 0;
};

/// What a pass works with.
struct PassContext {
    const Image& source;
    FilterMode sourceFilter;
    Image& destination;
    const Material& material;
    /// The render image a texture property of the material names, or null (then it reads as transparent black).
    const RenderTexture* Texture(std::string_view property) const;
};

using ShaderPass = std::function<void(const PassContext&)>;

/// A shader: a named list of passes, with tags.
class Shader {
public:
    std::string name;
    std::vector<ShaderPass> passes;
    /// The shader's tags ({"RenderType", "Outline"}); a mesh drawn with a material of this shader carries them.
    std::map<std::string, std::string, std::less<>> tags;
    /// Used as a replacement shader: the values of the replacement tag whose
    /// objects it draws (as flat white silhouettes); objects with other values are left out.
    std::vector<std::string> drawsTagValues;
    /// Used as a replacement shader: draws every object the camera sees, whatever its tags...
    bool drawsEverything = false;
    /// ...or, when set, only those on this layer or under an object on it (an animal's body parts).
    std::string drawsUnderLayer;
    /// Whether this device runs the shader.
    bool supported = true;

    bool isSupported() const { return supported; }
    int passCount() const { return static_cast<int>(passes.size()); }
    /// The value of a tag, empty when the shader has none.
    std::string GetTag(std::string_view tag) const;

    /// A registered shader by name (the built-in ones above register on first use); null when unknown.
    static const Shader* Find(std::string_view name);
    /// Registers (or replaces) a shader; effects find it by its name.
    static void Register(Shader shader);
};

/// Drawing one image into another.
class Graphics {
public:
    /// Copies `source` into `destination`, resampling when the sizes differ
    /// (`destination` takes the source's size when it is empty).
    static void Blit(const Image& source, Image& destination, FilterMode filter = FilterMode::Bilinear);
    static void Blit(const RenderTexture& source, Image& destination) { Blit(source, destination, source.filterMode); }
    /// Draws `source` into `destination` through pass `pass` of the material's
    /// shader, or with `pass` −1 through every pass in order (each later pass
    /// reading the previous one's result). A material whose shader is unknown,
    /// or a pass it does not have, copies instead.
    static void Blit(const Image& source, Image& destination, const Material& material, int pass = -1,
                     FilterMode filter = FilterMode::Bilinear);
    static void Blit(const RenderTexture& source, Image& destination, const Material& material, int pass = -1) {
        Blit(source, destination, material, pass, source.filterMode);
    }
};

/// What the device offers; tests turn parts off.
struct GraphicsCapabilities {
    bool imageEffects = true;
    bool renderTextures = true;
};

class SystemInfo {
public:
    /// Of the current engine (true with no engine).
    static bool supportsImageEffects();
    static bool supportsRenderTextures();
};

/// Marks the renderers on its object with a "RenderType" tag value, as the
/// shader they draw with would (sprites have no material of their own).
class RenderTypeTag : public Component {
public:
    std::string renderType;
    bool WantsUpdates() const override { return false; }
};

/// The value of `tag` for a renderer: for "RenderType" the RenderTypeTag on
/// its object first; then, for a mesh, the tag of its material's shader; else empty.
std::string RenderTagOf(const Renderer& renderer, std::string_view tag);

/// Draws what `camera` sees into `target` the way a replacement shader does:
/// only the renderers (active, enabled, in the camera's culling mask) whose
/// value of `tag` is one that `replacement` draws, as white silhouettes
/// (every channel = coverage) on transparent black, scaled to the target's
/// size. The camera itself need not be enabled. A null shader draws nothing
/// (the target is cleared).
void RenderWithReplacement(Camera& camera, RenderTexture& target, const Shader* replacement, std::string_view tag);
/// The same into a render target of `gpu` (the screen effects' GPU form); where `gpu` runs shaders, which
/// read only the coverage, the colours are left as drawn and only the alpha is the mask. `drawn`, when
/// given, receives the part of the target anything was drawn in (empty when nothing was).
void RenderWithReplacement(Camera& camera, GpuPasses& gpu, GpuImage target, const Shader* replacement,
                           std::string_view tag, GpuRect* drawn = nullptr);

/// The engine's part of post effects: the pool of temporary render images
/// and the device capabilities.
class PostPasses : public EngineModule {
public:
    static constexpr ModuleSlot kSlot = ModuleSlot::PostEffects;
    /// Adds the module to `engine` (once; booting does it).
    static PostPasses& Install(Engine& engine);
    /// The module of `engine`, which must have one (a booted engine does).
    static PostPasses& Of(Engine& engine);
    /// The module of the current engine, or null without an engine or module.
    static PostPasses* Current();

    GraphicsCapabilities& capabilities() { return mCaps; }

    RenderTexture* GetTemporary(int width, int height, int depthBuffer);
    void ReleaseTemporary(RenderTexture* texture);
    /// A pooled render image by name (in use or not); null when unknown.
    RenderTexture* Find(std::string_view name) const;
    /// Render images held by the pool, and how many of them are handed out.
    int pooledCount() const { return static_cast<int>(mPool.size()); }
    int inUseCount() const;

    /// Frees the free images not asked for in the last few hundred frames.
    void OnEndOfFrame() override;
    void OnShutdown() override { mPool.clear(); }

private:
    GraphicsCapabilities mCaps;
    std::vector<std::unique_ptr<RenderTexture>> mPool;
    long long mFrame = 0;
    long long mNextId = 1;
};

/// Registers RenderTypeTag with the component registry ("renderType").
void RegisterPostPassComponents(ComponentRegistry& registry);

}  // namespace engine
