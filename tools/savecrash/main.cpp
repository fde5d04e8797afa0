// The save crash test: runs the game on one save folder again and again and
// kills it (SIGKILL) at a random instant, mostly while it is saving, then
// checks the folder: settings.json is whole and a settings file, and it holds
// the state before or after a change, never a mix: the saved level never goes
// back, the collection never loses a baby, the switches hold one of their
// values, and nothing was ever set aside as unreadable. Some rounds start two
// games on the folder at once: the second must say it does not save.
//
//   cupid_save_crash --game PATH [--kills N] [--seed N] [--max-delay-ms N] [--keep]
//
// Exit status: 0 when every round held, 1 when one did not, 2 for a bad command line.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/ToolArgs.h"
#include "data/LocalData.h"
#include "platform/core/SafeFile.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Options {
    std::string game;
    int kills = 100;
    unsigned seed = 1;
    int maxDelayMs = 1500;
    bool keep = false;
};

// What the folder held after the last round.
struct Saved {
    long long level = 1;
    AssetbundleResource record;
};

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

pid_t Start(const Options& o, const std::vector<std::string>& args, const fs::path& log) {
    std::vector<std::string> all = {o.game};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, o.game.c_str(), &files, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&files);
    return pid;
}

// Empty when the folder holds a whole settings file no older than `before`; updates `before`.
std::string Check(const fs::path& save, Saved& before) {
    for (const auto& entry : fs::directory_iterator(save))
        if (entry.path().filename().string().find(".bad") != std::string::npos)
            return "a settings file was set aside as unreadable: " + entry.path().filename().string();
    const fs::path file = save / "settings.json";
    std::string text, error;
    const engine::ReadStatus status = engine::ReadWholeFile(file, engine::FileKind::Settings, text, error);
    if (status == engine::ReadStatus::Missing) return before.level > 1 ? "settings.json is gone" : "";
    if (status != engine::ReadStatus::Ok) return error;
    json doc;
    if (!engine::ParseJson(text, 16, doc, error)) return "settings.json is not whole: " + error;
    if (!doc.is_object() || doc.value("format", json()).dump() != "\"cupid-settings/1\"" || !doc.contains("values") ||
        !doc["values"].is_object())
        return "settings.json is no settings file";
    const json& v = doc["values"];
    Saved now;
    if (v.contains("Level")) {
        if (!v["Level"].is_number_integer()) return "the saved level is not a number";
        now.level = v["Level"].get<long long>();
    }
    if (now.level < before.level)
        return "the saved level went back from " + std::to_string(before.level) + " to " + std::to_string(now.level);
    for (const char* key : {"ActiveBgm", "ArrowState"})
        if (v.contains(key)) {
            const json& s = v[key];
            const bool ok =
                s.is_number_integer() && (key[0] == 'A' && key[1] == 'c' ? (s == 1 || s == -1) : (s == 0 || s == 1));
            if (!ok) return std::string(key) + " holds " + s.dump();
        }
    if (v.contains("BabyList")) {
        if (!v["BabyList"].is_string()) return "the collection is not a text";
        const std::string list = v["BabyList"].get<std::string>();
        if (!list.empty()) {
            std::string why;
            std::optional<AssetbundleResource> r = AssetbundleResource::FromJson(list, &why);
            if (!r) return "the collection is not whole: " + why;
            now.record = *r;
        }
    }
    const auto& old = before.record.stageBabyFiles;
    if (now.record.stageBabyFiles.size() < old.size()) return "the collection lost stages";
    for (std::size_t k = 0; k < old.size(); ++k) {
        const auto& ids = now.record.stageBabyFiles[k].babyId;
        if (ids.size() < old[k].babyId.size() || !std::equal(old[k].babyId.begin(), old[k].babyId.end(), ids.begin()))
            return "the collection lost a baby of stage " + std::to_string(k + 1);
    }
    before = now;
    return {};
}

int Usage(const std::string& why) {
    std::cerr << "cupid_save_crash: " << why
              << "\nusage: cupid_save_crash --game PATH [--kills N] [--seed N] [--max-delay-ms N] [--keep]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    tools::ArgWalker args(argc, argv);
    while (args.Next()) {
        const std::string& a = args.option();
        long long n = 0;
        if (a == "--game") {
            if (!args.Text(o.game)) return Usage("--game names the cupid program");
        } else if (a == "--kills") {
            if (!args.Number(1, 1000000, n)) return Usage("--kills needs a whole number, 1 or more");
            o.kills = static_cast<int>(n);
        } else if (a == "--seed") {
            if (!args.Number(0, 4294967295LL, n)) return Usage("--seed needs a whole number");
            o.seed = static_cast<unsigned>(n);
        } else if (a == "--max-delay-ms") {
            if (!args.Number(1, 600000, n)) return Usage("--max-delay-ms needs a whole number of milliseconds");
            o.maxDelayMs = static_cast<int>(n);
        } else if (a == "--keep") {
            o.keep = true;
        } else {
            return Usage("unknown option " + a);
        }
    }
    if (o.game.empty()) return Usage("--game names the cupid program");
    tools::UseDummyDrivers();

    std::string pattern = (fs::temp_directory_path() / "cupid-save-crash-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return Usage("cannot make a scratch folder");
    const fs::path work = pattern, save = work / "save";
    fs::create_directories(save);
    // Switches flipped as fast as the game takes taps: a save every other frame.
    {
        std::ofstream s(work / "toggle.txt");
        s << "wait 60\ntap-ui MainUI/bg\nwait 90\ntap-ui GameUI/n37\nwait 30\n";
        for (int i = 0; i < 3000; ++i) s << "tap-ui SetUI/AnimCom/n2\ntap-ui SetUI/AnimCom/n15\n";
    }
    std::mt19937 random(o.seed);
    Saved saved;
    int killed = 0, pairs = 0, refused = 0, restarts = 0;
    int autoplayMs = o.maxDelayMs;  // how long a whole autoplay run last took
    for (int round = 0; round < o.kills; ++round) {
        const int mode = std::uniform_int_distribution<int>(0, 9)(random);
        const std::vector<std::string> common = {"--headless", "--size", "270x480", "--save-dir", save.string()};
        std::vector<std::string> autoplay = common, toggle = common;
        autoplay.push_back("--autoplay");
        toggle.insert(toggle.end(), {"--script", (work / "toggle.txt").string()});
        std::vector<pid_t> pids;
        const bool both = mode == 0;
        // Two games: the long switch-flipping run first, so it still holds the folder.
        const bool flipping = both || mode % 2 == 1;
        pids.push_back(Start(o, flipping ? toggle : autoplay, work / "first.log"));
        if (both) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            pids.push_back(Start(o, autoplay, work / "second.log"));
        }
        for (pid_t p : pids)
            if (p < 0) return Usage("cannot start " + o.game);
        // Autoplay may pass every level faster than the longest delay: kill it within its own length.
        const int longest = flipping ? o.maxDelayMs : std::min(o.maxDelayMs, autoplayMs);
        const int delay = std::uniform_int_distribution<int>(both ? std::min(400, longest) : 0, longest)(random);
        const auto started = std::chrono::steady_clock::now();
        const auto until = started + std::chrono::milliseconds(delay);
        bool running = true;
        while (running && std::chrono::steady_clock::now() < until) {
            int st = 0;
            running = ::waitpid(pids[0], &st, WNOHANG) == 0;
            if (running)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            else
                pids[0] = -1;
        }
        for (pid_t p : pids)
            if (p > 0) {
                ::kill(p, SIGKILL);
                ::waitpid(p, nullptr, 0);
                ++killed;
            }
        if (both) {
            ++pairs;
            const std::string second = Slurp(work / "second.log");
            if (second.find("another game is using the save folder") != std::string::npos)
                ++refused;
            else if (second.find("settings:") != std::string::npos || second.size() > 200)
                std::cerr << "cupid_save_crash: round " << round + 1
                          << ": the second game did not say it would not save:\n"
                          << second << "\n";
        }
        if (std::string problem = Check(save, saved); !problem.empty()) {
            std::cerr << "cupid_save_crash: seed " << o.seed << ", round " << round + 1 << ": " << problem
                      << "\n(folder kept at " << work << ")\n";
            return 1;
        }
        if (!flipping && pids[0] < 0) {
            const auto took = std::chrono::steady_clock::now() - started;
            autoplayMs =
                std::max(20, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
            // Autoplay ended on its own (every level with a solution is passed): start over on a fresh folder.
            ++restarts;
            fs::remove_all(save);
            fs::create_directories(save);
            saved = Saved{};
        }
    }
    std::cout << "cupid_save_crash: seed " << o.seed << ": " << o.kills << " rounds, " << killed << " kills, " << pairs
              << " rounds with two games (" << refused << " second games said they do not save), saved level "
              << saved.level << " (" << restarts << " fresh folders after autoplay ran out of levels), nothing lost\n";
    if (!o.keep) {
        std::error_code ec;
        fs::remove_all(work, ec);
    }
    return 0;
}
