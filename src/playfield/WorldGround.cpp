#include "playfield/WorldGround.h"

#include "data/Level_Config.h"
#include "flow/LevelManager.h"
#include "platform/core/GameObject.h"
#include "platform/render/Material.h"
#include "platform/render/SpriteRenderer.h"

void WorldGround::Awake() {
    if (secondWorld.empty()) return;
    // The level being placed (its id is set before its template is built).
    const Level_ConfigData* row = Level_Config::Get(LevelManager::Instance().curLevelId());
    if (!row || row->PrefabBG != "bg2") return;
    if (auto* mesh = GetComponent<engine::MeshRenderer>())
        mesh->material().SetTexture(engine::Material::kMainTex, secondWorld);
}
