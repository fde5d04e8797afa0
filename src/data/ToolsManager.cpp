#include "data/ToolsManager.h"

#include <cmath>
#include <limits>

#include "data/ConfigTable.h"
#include "platform/render/Material.h"

std::string ToolsManager::NumberFormatString(int _target, int _cout, std::string_view _formatStr) const {
    // 64-bit so that extreme counts cannot overflow.
    if (static_cast<std::int64_t>(_target) >= static_cast<std::int64_t>(_cout) * 10 - 10)
        return std::to_string(_target);

    // The tenth is taken in single precision on purpose: near 2^22 and above,
    // float rounding lifts x * 0.1 to the next whole number (41943039 gives
    // 4194304, not 4194303), and the padding follows that.
    const float tenth = std::floor(static_cast<float>(_target) * 0.1f);
    const std::int64_t a = static_cast<std::int64_t>(tenth);
    std::int64_t n = static_cast<std::int64_t>(_cout) - a;
    if (a == 0) n -= 1;

    std::string out;
    if (n > 0) {
        out.reserve(static_cast<std::size_t>(n) * _formatStr.size() + 12);
        for (std::int64_t i = 0; i < n; ++i) out += _formatStr;
    }
    out += std::to_string(_target);
    return out;
}

std::string ToolsManager::GetElapsedFormatT(int elapsed) const {
    const int m = elapsed / 60;
    const int h = elapsed / 3600;
    return NumberFormatString(m - h * 60, 2, "0") + ":" + NumberFormatString(elapsed - m * 60, 2, "0");
}

std::string ToolsManager::GetElapsedFormat(int elapsed) const {
    const int m = elapsed / 60;
    const int h = elapsed / 3600;
    return NumberFormatString(h, 2, "0") + ":" + NumberFormatString(m - h * 60, 2, "0") + ":" +
           NumberFormatString(elapsed - m * 60, 2, "0");
}

namespace {

// The short number texts' units: Config/NumberUnits.json, a row a letter
// ({"Letter": "K", "From": 1000, "Below": 10000, "Divisor": 1000}; "Below" 0: no end).
struct NumberUnitRow {
    std::string letter;
    std::int64_t from = 0;     // smallest number written with this letter
    std::int64_t below = 0;    // first number past it (0: no end)
    std::int64_t divisor = 1;  // the unit's size
};

class NumberUnits : public ConfigTable<NumberUnits, NumberUnitRow> {
private:
    friend ConfigTable;
    static constexpr const char* kFile = "Config/NumberUnits";
    static constexpr const char* kWhat = "number unit table";
    static bool ReadRow(table::RowReader& row, Map& rows, std::string& error) {
        constexpr long long kMax = std::numeric_limits<std::int64_t>::max();
        NumberUnitRow u;
        u.letter = row.Text("Letter");
        u.from = row.Whole("From", 0, kMax);
        u.below = row.Whole("Below", 0, kMax);
        u.divisor = row.Whole("Divisor", 1, kMax);
        if (!row.Finish(error)) return false;
        std::string id = u.letter;
        return Add(rows, std::move(id), std::move(u), error);
    }
};

}  // namespace

bool ToolsManager::CheckUnitTable(const std::filesystem::path& assets, std::string& error) {
    NumberUnits::Map rows;
    return NumberUnits::Read(assets, rows, error);
}

std::string ToolsManager::NumberUnit(std::int64_t num) const {
    // The unit sizes step oddly (a thousand, then ten thousand, then ten
    // million ...); K therefore only reaches 9K.
    for (const auto& [letter, u] : NumberUnits::GetAll()) {
        if (num >= u.from && (u.below == 0 || num < u.below)) return std::to_string(num / u.divisor) + u.letter;
    }
    return std::to_string(num);
}

void ToolsManager::SetMaterialRenderingMode(engine::Material& material, RenderingMode mode) const {
    // Blend factor codes: 0 zero, 1 one, 5 source alpha, 10 one minus source alpha.
    struct Settings {
        int srcBlend;
        int dstBlend;
        int zWrite;
        bool alphaTest;
        bool alphaBlend;
        bool alphaPremultiply;
        int renderQueue;
        float modeValue;
    };
    Settings s{};
    switch (mode) {
        case RenderingMode::Opaque:
            s = {1, 0, 1, false, false, false, engine::Material::kShaderQueue, 0.0f};
            break;
        case RenderingMode::Cutout:
            s = {1, 0, 1, true, false, false, 2450, 1.0f};
            break;
        case RenderingMode::Fade:
            s = {5, 10, 0, false, true, false, 3000, 2.0f};
            break;
        case RenderingMode::Transparent:
            s = {1, 10, 0, false, false, true, 3000, 3.0f};
            break;
        default:
            return;
    }
    auto keyword = [&material](const char* name, bool on) {
        if (on)
            material.EnableKeyword(name);
        else
            material.DisableKeyword(name);
    };
    // Int properties, then the keywords, then the queue, then "_Mode".
    material.SetInt("_SrcBlend", s.srcBlend);
    material.SetInt("_DstBlend", s.dstBlend);
    material.SetInt("_ZWrite", s.zWrite);
    keyword("_ALPHATEST_ON", s.alphaTest);
    keyword("_ALPHABLEND_ON", s.alphaBlend);
    keyword("_ALPHAPREMULTIPLY_ON", s.alphaPremultiply);
    material.SetRenderQueue(s.renderQueue);
    material.SetFloat("_Mode", s.modeValue);
}
