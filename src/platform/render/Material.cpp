/*
 * Stores a material's settings in sorted tables, one per value type, and counts the changes made
 * to them. The typed setters hand their table to Put, which writes and moves the revision on when
 * the stored value differs; keywords and the render queue make the same comparison themselves.
 * Getters look up without inserting, so reading leaves the revision alone.
 */
#include "platform/render/Material.h"

#include <algorithm>

namespace engine {

template <class T>
void Material::Put(Table<T>& table, std::string_view name, T value) {
    auto it = table.find(name);
    if (it == table.end()) {
        // A first set counts as a change even if the value equals a getter's fallback, because the
        // entry exists from then on.
        table.emplace(std::string(name), std::move(value));
    } else {
        if (it->second == value) return;
        it->second = std::move(value);
    }
    ++mRevision;
}

void Material::SetInt(std::string_view name, int value) { Put(mInts, name, value); }

int Material::GetInt(std::string_view name, int fallback) const {
    auto it = mInts.find(name);
    return it == mInts.end() ? fallback : it->second;
}

void Material::SetFloat(std::string_view name, float value) { Put(mFloats, name, value); }

float Material::GetFloat(std::string_view name, float fallback) const {
    auto it = mFloats.find(name);
    return it == mFloats.end() ? fallback : it->second;
}

void Material::SetColor(std::string_view name, Color value) { Put(mColors, name, value); }

Color Material::GetColor(std::string_view name, Color fallback) const {
    auto it = mColors.find(name);
    return it == mColors.end() ? fallback : it->second;
}

void Material::SetTexture(std::string_view name, std::string_view textureName) {
    Put(mTextures, name, std::string(textureName));
}

const std::string& Material::GetTexture(std::string_view name) const {
    // Returned by reference, so the empty text has to outlive the call.
    static const std::string none;
    auto it = mTextures.find(name);
    return it == mTextures.end() ? none : it->second;
}

void Material::SetTextureOffset(std::string_view name, Vec2 offset) { Put(mOffsets, name, offset); }

Vec2 Material::GetTextureOffset(std::string_view name) const {
    auto it = mOffsets.find(name);
    return it == mOffsets.end() ? Vec2{} : it->second;
}

void Material::EnableKeyword(std::string_view keyword) {
    if (mKeywords.count(keyword) != 0) return;
    mKeywords.emplace(keyword);
    ++mRevision;
}

void Material::DisableKeyword(std::string_view keyword) {
    auto it = mKeywords.find(keyword);
    if (it == mKeywords.end()) return;
    mKeywords.erase(it);
    ++mRevision;
}

void Material::SetRenderQueue(int queue) {
    // Clamped before the comparison: 6000 is stored as 5000, and setting 6000 again changes
    // nothing.
    queue = std::clamp(queue, kShaderQueue, kMaxQueue);
    if (queue == mRenderQueue) return;
    mRenderQueue = queue;
    ++mRevision;
}

}  // namespace engine
