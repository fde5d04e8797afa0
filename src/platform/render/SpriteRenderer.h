#pragma once
// A sprite (SVG or PNG) drawn as a quad of `size` world units around the
// node, with a colour (alpha included), flips, and a sorting order. A
// negative scale on the node mirrors it. The texture is rasterised once for
// the pixel size it is drawn at and cached.

#include <string>

#include "platform/core/Math.h"
#include "platform/render/Material.h"
#include "platform/render/RenderModule.h"
#include "platform/render/Renderer.h"

namespace engine {
class ComponentRegistry;

class SpriteRenderer : public Renderer {
public:
    /// Asset path of the picture ("Sprites/cupid.svg"); empty draws nothing.
    std::string sprite;
    /// Size in world units; a zero height keeps the picture's aspect for the width (and vice versa).
    Vec2 size{1.0f, 1.0f};
    /// Where the node sits in the picture: (0, 0) bottom-left, (0.5, 0.5) centre.
    Vec2 pivot{0.5f, 0.5f};
    Color color{1, 1, 1, 1};
    bool flipX = false;
    bool flipY = false;

    void Draw(RenderModule& module, const Camera& camera) override;
    void Prefetch(RenderModule& module, const Camera& camera) const override;
    /// The size in world units after the aspect rule.
    Vec2 EffectiveSize(RenderModule& module) const;
};

/// A material's main texture drawn on a quad of `size` world units, repeating
/// `tiling` times, scrolled by the material's main texture offset (a
/// scrolling background layer).
class MeshRenderer : public Renderer {
public:
    Vec2 size{1.0f, 1.0f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 tiling{1.0f, 1.0f};
    Color color{1, 1, 1, 1};
    bool opaque = false;  ///< drawn without blending (backgrounds)
    /// Soft edges: the fraction of the quad's width (x) and height (y) over
    /// which it fades in from each edge, so a layer whose picture scrolls
    /// through its edges (drifting clouds) shows no hard cut there. 0: hard edges.
    Vec2 fade{0.0f, 0.0f};

    /// The renderer's own material: "_MainTex" names the texture asset, and its offset scrolls it.
    Material& material() { return mMaterial; }
    const Material& material() const { return mMaterial; }
    void Draw(RenderModule& module, const Camera& camera) override;
    void Prefetch(RenderModule& module, const Camera& camera) const override;

private:
    Material mMaterial;
};

/// Registers the cameras and renderers with the component registry.
void RegisterRenderComponents(ComponentRegistry& registry);

}  // namespace engine
