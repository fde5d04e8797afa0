#pragma once
// A material: the named settings a shader draws with. It holds int, float,
// colour and texture properties by name, a 2D offset per texture property
// (the "_MainTex" offset scrolls repeating textures), shader keywords that are
// on or off, a render queue and the shader's name. It only keeps values;
// renderers and effect passes read them when they draw.
//
// Every change that alters a value moves Revision() on, so a renderer can tell
// cheaply whether anything it cached from the material is stale.

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "platform/core/Math.h"

namespace engine {

class Material {
public:
    /// The render queue value that means "the shader's own queue".
    static constexpr int kShaderQueue = -1;
    /// The highest render queue.
    static constexpr int kMaxQueue = 5000;
    /// The texture property whose offset scrolls a sprite's or mesh's main texture.
    static constexpr const char* kMainTex = "_MainTex";

    Material() = default;
    explicit Material(std::string shaderName) : mShaderName(std::move(shaderName)) {}

    const std::string& ShaderName() const { return mShaderName; }

    // Properties by name. A getter of a property never set gives `fallback`;
    // Has* tells whether it was set.
    void SetInt(std::string_view name, int value);
    int GetInt(std::string_view name, int fallback = 0) const;
    bool HasInt(std::string_view name) const { return mInts.count(name) != 0; }

    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name, float fallback = 0.0f) const;

    void SetColor(std::string_view name, Color value);
    Color GetColor(std::string_view name, Color fallback = {}) const;

    /// A texture property names a texture (an asset path or a render image's
    /// name); the empty text means none.
    void SetTexture(std::string_view name, std::string_view textureName);
    /// The texture name of a property (empty when none); valid until the property is set again.
    const std::string& GetTexture(std::string_view name) const;

    /// Offset of a texture property in texture units (1 = one texture width or
    /// height); (0, 0) until set.
    void SetTextureOffset(std::string_view name, Vec2 offset);
    Vec2 GetTextureOffset(std::string_view name) const;
    /// The "_MainTex" offset.
    Vec2 MainTextureOffset() const { return GetTextureOffset(kMainTex); }
    void SetMainTextureOffset(Vec2 offset) { SetTextureOffset(kMainTex, offset); }

    // Shader keywords: off unless enabled.
    void EnableKeyword(std::string_view keyword);
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const { return mKeywords.count(keyword) != 0; }

    /// The queue the material draws in: lower queues draw first; kShaderQueue
    /// (the default) uses the shader's own. Values are kept within -1..5000.
    int RenderQueue() const { return mRenderQueue; }
    void SetRenderQueue(int queue);

    /// Moves on with every change of a value.
    std::uint64_t Revision() const { return mRevision; }

private:
    template <class T>
    using Table = std::map<std::string, T, std::less<>>;
    template <class T>
    void Put(Table<T>& table, std::string_view name, T value);

    std::string mShaderName;
    Table<int> mInts;
    Table<float> mFloats;
    Table<Color> mColors;
    Table<std::string> mTextures;
    Table<Vec2> mOffsets;
    std::set<std::string, std::less<>> mKeywords;
    int mRenderQueue = kShaderQueue;
    std::uint64_t mRevision = 0;
};

}  // namespace engine
