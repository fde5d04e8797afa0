#include "app/StateReport.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "data/LocalData.h"
#include "platform/core/Engine.h"
#include "platform/ui/GRoot.h"

namespace app {

namespace {
// Rounds to six decimals so the same run prints the same text and sums of
// 1/60 s do not show their last bits.
double Tidy(double v) { return std::round(v * 1e6) / 1e6; }
}  // namespace

std::string BuildStateLine(engine::Engine& engine) {
    nlohmann::ordered_json j;
    j["frame"] = engine.GetTime().frameCount();
    j["time"] = Tidy(engine.GetTime().timeAsDouble());

    nlohmann::ordered_json windows = nlohmann::ordered_json::array();
    if (auto* root = engine.GetModule<engine::GRoot>())
        for (const engine::Window* w : root->windows()) windows.push_back(w->name);
    j["windows"] = windows;

    LocalData& data = LocalData::Instance();
    nlohmann::ordered_json saved;
    saved["Level"] = data.Level();
    saved["Money"] = data.Money();
    saved["ArrowState"] = data.ArrowState();
    saved["ActiveBgm"] = data.ActiveBgm();
    saved["BabyList"] = data.BabyList();
    j["saved"] = saved;

    nlohmann::ordered_json log = nlohmann::ordered_json::array();
    for (const auto& line : engine.Log().TakeNew()) log.push_back(line.text);
    j["log"] = log;
    // Invalid UTF-8 in a log line must not break the line: replace it.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace app
