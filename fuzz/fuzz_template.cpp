// A level template: parsed, built under the level root, played for a few
// frames and destroyed; its recorded solution is read too. Nothing crashes.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "FuzzSupport.h"
#include "app/Solution.h"
#include "platform/core/Resources.h"
#include "platform/core/SafeFile.h"
#include "platform/core/Template.h"
#include "platform/core/World.h"

// The engine and the GameLevel object are static and serve every input, so whatever an input
// builds has to be gone before the next one. Input that fails a stage skips the rest and goes
// straight to the closing frame.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::unique_ptr<engine::Engine> game = fuzz::QuietGame(fuzz::ScratchDir("template"));
    static engine::GameObject* level = game->GetWorld().CreateGameObject("GameLevel");
    nlohmann::json doc;
    std::string error;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (engine::ParseJson(text, engine::LimitsOf(engine::FileKind::Asset).maxDepth, doc, error)) {
        if (auto tmpl = engine::Template::Parse("Level/fuzz", doc, error)) {
            std::vector<app::SolutionStep> steps;
            // Only the reading is exercised: the steps are not played, and a failure does not stop
            // the template from being built.
            if (tmpl->extras().contains("solution")) app::ParseSolution(tmpl->extras()["solution"], steps, error);
            if (engine::GameObject* root = game->GetResources().Instantiate(*tmpl, &level->transform())) {
                for (int i = 0; i < 3; ++i) game->Frame();
                engine::DestroyImmediate(root);
            }
        }
    }
    // Runs after the root is destroyed, so leftover references to it would show up under this
    // input, not the next.
    game->Frame();
    game->Log().Clear();
    return 0;
}
