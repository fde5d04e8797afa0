// Every template the tables and the levels name exists and builds: the
// characters and babies of the character table, the backgrounds of the level
// table, the fixed templates of the resource names, and every level file
// with the props and characters it places.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestEngine.h"
#include "data/Constants.h"
#include "data/Level_Config.h"
#include "data/Person_Config.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/core/World.h"

namespace {

class TemplatesExist : public testutil::EngineTest {
protected:
    /// Builds `path` under a fresh parent; the log must stay empty.
    void ExpectBuilds(const std::string& path) {
        SCOPED_TRACE(path);
        Log().Clear();
        engine::GameObject* parent = engine->GetWorld().CreateGameObject("GameLevel");
        engine::GameObject* o = engine::Instantiate(path, &parent->transform());
        EXPECT_NE(o, nullptr);
        for (const auto& line : Log().Lines()) ADD_FAILURE() << line.text;
        engine::DestroyImmediate(parent);
    }
};

}  // namespace

TEST_F(TemplatesExist, EveryCharacterAndBabyOfTheTable) {
    for (const auto& [id, row] : Person_Config::GetAll()) ExpectBuilds(LoadResUrl::Prefab + row.PreabName);
}

TEST_F(TemplatesExist, EveryBackgroundOfTheLevelTableAndTheFixedTemplates) {
    std::vector<std::string> paths;
    for (const auto& [id, row] : Level_Config::GetAll()) paths.push_back(LoadResUrl::Prefab + row.PrefabBG);
    for (const char* fixed : {LoadResUrl::ShowCupid, LoadResUrl::Point, LoadResUrl::Arrow, LoadResUrl::Rope})
        paths.emplace_back(fixed);
    for (const std::string& p : paths) ExpectBuilds(p);
}

TEST_F(TemplatesExist, EveryAuthoredLevelWithWhatItPlaces) {
    int authored = 0;
    for (const auto& [id, row] : Level_Config::GetAll()) {
        const std::string path = LoadResUrl::Level + row.Level;
        if (!std::filesystem::exists(engine->config().assetsDir / (path + ".json"))) continue;  // not authored yet
        ++authored;
        ExpectBuilds(path);
    }
    EXPECT_GE(authored, 6);  // the first levels are there: the check is not empty
}
