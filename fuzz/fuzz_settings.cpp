// The settings store and the collection record read whatever is in
// settings.json: nothing crashes, and what was read is what is saved again.

#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "data/LocalData.h"
#include "platform/store/SettingsStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path dir = fuzz::ScratchDir("settings");
    static const std::unique_ptr<engine::Engine> logs = fuzz::QuietGame(fuzz::ScratchDir("settings-log"));
    fuzz::Empty(dir);
    fuzz::WriteFile(dir / engine::SettingsStore::kFileName, data, size);

    std::string loaded;
    {
        engine::SettingsStore store(dir);
        FUZZ_CHECK(store.ownsFolder(), "the only game owns the folder");
        for (const char* key :
             {"Level", "Money", "Gem", "Virabe", "ArrowState", "ActiveBgm", "PowerTimerCut", "BabyList"}) {
            store.GetInt(key, 1);
            store.GetString(key, "0");
        }
        // The collection record: whatever reads back is written back the same.
        const std::string text = store.GetString("BabyList");
        if (std::optional<AssetbundleResource> record = AssetbundleResource::FromJson(text)) {
            std::optional<AssetbundleResource> again = AssetbundleResource::FromJson(record->ToJson());
            FUZZ_CHECK(again && *again == *record, "the record survives a write and a read");
        }
        loaded = store.ToJson();
        // Something to write, with the values left as they were read.
        std::string probe = "fuzz.probe";
        while (store.HasKey(probe)) probe += "+";
        store.SetInt(probe, 1);
        store.DeleteKey(probe);
        FUZZ_CHECK(store.Flush(), "the store saves");
    }
    engine::SettingsStore reread(dir);
    FUZZ_CHECK(reread.ToJson() == loaded, "what was read is what was saved");
    FUZZ_CHECK(reread.backupPath().empty(), "the saved file reads back cleanly");
    logs->Log().Clear();
    return 0;
}
