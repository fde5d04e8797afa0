// Floors and earth dress for their world: green grass on brown earth in the
// first world, pink moss on lilac stone on the second world's background.

#include "data/LocalData.h"
#include "flow/LevelManager.h"
#include "platform/render/Material.h"
#include "platform/render/SpriteRenderer.h"
#include "playfield/PlayfieldTest.h"

using namespace engine;

namespace {
class WorldGrounds : public testutil::PlayfieldTest {
protected:
    std::string TextureOf(const char* prefab) {
        GameObject* o = PlaceAt(prefab, {0, -20, 0});
        auto* mesh = o ? o->GetComponent<MeshRenderer>() : nullptr;
        return mesh ? mesh->material().GetTexture(Material::kMainTex) : std::string();
    }
};
}  // namespace

TEST_F(WorldGrounds, FloorsAndEarthFollowTheLevelsBackground) {
    struct Case {
        int level;
        const char *floor, *soil;
    };
    for (const Case c : {Case{3, "Sprites/props/floor.svg", "Sprites/props/soil.svg"},
                         Case{14, "Sprites/props/floor2.svg", "Sprites/props/soil2.svg"},
                         Case{25 + 3, "Sprites/props/floor.svg", "Sprites/props/soil.svg"},  // the cycle goes on
                         Case{25 + 20, "Sprites/props/floor2.svg", "Sprites/props/soil2.svg"}}) {
        LocalData::Instance().SetLevel(c.level);
        LevelManager::Instance().EnterLevel();
        EXPECT_EQ(TextureOf("Prefab/floor"), c.floor) << "level " << c.level;
        EXPECT_EQ(TextureOf("Prefab/soil"), c.soil) << "level " << c.level;
    }
}
