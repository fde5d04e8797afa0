// sdk.json: nothing crashes, and a name that may be a key never reaches the log.

#include <cctype>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "FuzzSupport.h"
#include "platform/sdk/SdkSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path dir = fuzz::ScratchDir("sdk");
    static const std::unique_ptr<engine::Engine> logs = fuzz::QuietGame(fuzz::ScratchDir("sdk-log"));
    fuzz::WriteFile(dir / engine::SdkSettings::kFileName, data, size);
    logs->Log().Clear();
    engine::SdkSettings::Load(dir, [](const char*) { return std::optional<std::string>(); });

    // Member names of letters and digits, with a digit, are never setting
    // names but may be keys or ad units (names with spaces may be pieces of
    // the log's own sentences).
    const nlohmann::json doc = nlohmann::json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
    if (doc.is_object())
        for (auto it = doc.begin(); it != doc.end(); ++it) {
            const std::string& name = it.key();
            bool digit = false, plain = true;
            for (char c : name) {
                digit = digit || std::isdigit(static_cast<unsigned char>(c));
                plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-');
            }
            if (!digit || !plain || name.size() < 8) continue;
            for (const auto& line : logs->Log().Lines())
                FUZZ_CHECK(line.text.find(name) == std::string::npos, "a key-like name is not logged");
        }
    logs->Log().Clear();
    return 0;
}
