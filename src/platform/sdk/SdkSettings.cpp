/*
 * Builds the SDK settings in layers: the defaults of the struct, then the JSON file in the save
 * folder, then the environment, each overwriting the one before. One table, kFields, ties a
 * setting's file key and environment variable to its member and its form, and both sources go
 * through Apply, so they share the same range checks. A value of the wrong form is logged by name
 * and rule and leaves the earlier layer's value in place. The key and ad units are checked for
 * shape at the end, after both sources have been merged.
 */
#include "platform/sdk/SdkSettings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <locale>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>
#include <variant>
#include <vector>

#include "platform/core/Debug.h"
#include "platform/core/SafeFile.h"

namespace engine {

namespace {

using nlohmann::json;

// Selects the parser and the member pointer that Apply uses for a row of kFields.
enum class Kind { Text, Flag, Number, Status };

// One setting. The member pointer that matches `kind` must be set, since Apply dereferences it
// unchecked; the others stay null. A Status row needs none, because Apply writes analyticsStatus
// directly. The bounds and numberRule matter to Number rows alone, and both bounds are allowed
// values.
struct Field {
    const char* key;  // in sdk.json
    const char* env;  // environment variable
    Kind kind;
    std::string SdkSettings::*text = nullptr;
    bool SdkSettings::*flag = nullptr;
    double SdkSettings::*number = nullptr;
    double minimum = 0.0;
    double maximum = 0.0;
    const char* numberRule = "";
};

// A new setting needs a row here to be read from either source. The text in numberRule repeats the
// bounds by hand, so the two must be changed together.
const Field kFields[] = {
    {"sdkKey", "CUPID_SDK_KEY", Kind::Text, &SdkSettings::sdkKey},
    {"interstitialAdUnitId", "CUPID_INTERSTITIAL_AD_UNIT", Kind::Text, &SdkSettings::interstitialAdUnitId},
    {"rewardedAdUnitId", "CUPID_REWARDED_AD_UNIT", Kind::Text, &SdkSettings::rewardedAdUnitId},
    {"bannerAdUnitId", "CUPID_BANNER_AD_UNIT", Kind::Text, &SdkSettings::bannerAdUnitId},
    {"testAds", "CUPID_TEST_ADS", Kind::Flag, nullptr, &SdkSettings::testAds},
    {"testAdFailureRate", "CUPID_TEST_AD_FAILURE_RATE", Kind::Number, nullptr, nullptr, &SdkSettings::testAdFailureRate,
     0.0, 1.0, "a number from 0 to 1"},
    {"testAdLatency", "CUPID_TEST_AD_LATENCY", Kind::Number, nullptr, nullptr, &SdkSettings::testAdLatency, 0.0, 60.0,
     "a number of seconds from 0 to 60"},
    {"testRewardedSeconds", "CUPID_TEST_REWARDED_SECONDS", Kind::Number, nullptr, nullptr,
     &SdkSettings::testRewardedSeconds, 0.0, 600.0, "a number of seconds from 0 to 600"},
    {"firstInterstitialLevel", "CUPID_FIRST_INTERSTITIAL_LEVEL", Kind::Number, nullptr, nullptr,
     &SdkSettings::firstInterstitialLevel, 1.0, 99999.0, "a level number from 1 to 99999"},
    {"analyticsStatus", "CUPID_ANALYTICS_STATUS", Kind::Status},
    {"androidAdBridgeClass", "CUPID_ANDROID_AD_BRIDGE_CLASS", Kind::Text, &SdkSettings::androidAdBridgeClass},
    {"androidActivityClass", "CUPID_ANDROID_ACTIVITY_CLASS", Kind::Text, &SdkSettings::androidActivityClass},
};

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char can hold for bytes above 127.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Capitals do not matter, but the whole text must match: "ON" is true, while "on " with a space
// gives no value, which the caller reports as a wrong form.
std::optional<bool> ParseFlag(std::string_view s) {
    const std::string l = Lower(s);
    if (l == "1" || l == "on" || l == "true" || l == "yes") return true;
    if (l == "0" || l == "off" || l == "false" || l == "no") return false;
    return std::nullopt;
}

std::optional<double> ParseNumber(std::string_view s) {
    // A plain decimal number, the whole text (no spaces, no sign but '-', no
    // hex), read in the classic locale; the same on every C++ library.
    if (s.empty() || !(s[0] == '-' || s[0] == '.' || std::isdigit(static_cast<unsigned char>(s[0]))))
        return std::nullopt;
    // Checks characters, not their order: "1e3" and also "1-2" get past this loop, and the stream
    // below decides which of them is a number.
    for (char c : s)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return std::nullopt;
    std::istringstream in{std::string(s)};
    in.imbue(std::locale::classic());
    double v = 0.0;
    in >> std::noskipws >> v;
    // Text left over refuses the value, so "1-2" is not taken as 1. fail() has to be asked first:
    // after a number that ends the text, peek() itself can set the fail bit.
    if (in.fail() || in.peek() != std::char_traits<char>::eof()) return std::nullopt;
    return v;
}

// A value from the environment (a text) or from the file (any JSON value).
using Source = std::variant<std::string, const json*>;

// Completes the log sentence "... must be ...", so each rule is worded to follow those words and
// never includes the value.
std::string RuleOf(const Field& f) {
    switch (f.kind) {
        case Kind::Text:
            return "a text";
        case Kind::Flag:
            return "true or false (on/off)";
        case Kind::Number:
            return f.numberRule;
        case Kind::Status:
            return "an analytics status name such as Available or UnavailableOther";
    }
    return "";
}

// Applies one value; false when it has the wrong form (nothing is changed then).
bool Apply(const Field& f, SdkSettings& s, const Source& src) {
    // Exactly one of `text` and `j` is non-null from here on, which is why each case may use `j`
    // once `text` is ruled out.
    const std::string* text = std::get_if<std::string>(&src);
    const json* j = text ? nullptr : std::get<const json*>(src);
    switch (f.kind) {
        case Kind::Text:
            if (text) {
                s.*f.text = *text;
                return true;
            }
            if (!j->is_string()) return false;
            s.*f.text = j->get<std::string>();
            return true;
        // The file is stricter than the environment here: the text "1" from a variable means true,
        // but a JSON 1 or "true" in quotes is refused.
        case Kind::Flag: {
            std::optional<bool> v;
            if (text)
                v = ParseFlag(*text);
            else if (j->is_boolean())
                v = j->get<bool>();
            if (!v) return false;
            s.*f.flag = *v;
            return true;
        }
        case Kind::Number: {
            std::optional<double> v;
            if (text)
                v = ParseNumber(*text);
            else if (j->is_number())
                v = j->get<double>();
            // Written as a negated range test so that NaN, for which both comparisons are false,
            // is refused too. For testAdLatency, 60 passes and 60.5 does not.
            if (!v || !(*v >= f.minimum && *v <= f.maximum)) return false;
            s.*f.number = *v;
            return true;
        }
        // A JSON integer is turned into text first, so that 2 in the file and "2" in the
        // environment go through the same parser and the same range check.
        case Kind::Status: {
            std::optional<DependencyStatus> v;
            if (text)
                v = ParseDependencyStatus(*text);
            else if (j->is_string())
                v = ParseDependencyStatus(j->get<std::string>());
            else if (j->is_number_integer())
                v = ParseDependencyStatus(std::to_string(j->get<long long>()));
            if (!v) return false;
            s.analyticsStatus = *v;
            return true;
        }
    }
    return false;
}

// True when `name` is a setting's name with one or two letters wrong, missing,
// extra or swapped, or in other capitals.
bool IsNearMiss(std::string_view name, std::string_view known) {
    // Edit distance over the lower-cased names, kept in two rows. A wrong, missing or extra letter
    // costs 1 and a swap of neighbours costs 2: "tesAds" is 1 away from "testAds", and "sdkeky" is
    // 2 away from "sdkKey".
    const std::string a = Lower(name), b = Lower(known);
    // Each edit changes the length by at most one, so a gap of more than 2 already rules out a
    // match.
    if (a.size() > b.size() + 2 || b.size() > a.size() + 2) return false;
    std::vector<std::size_t> prev(b.size() + 1), cur(b.size() + 1);
    // Row zero: reaching the first j letters from an empty name takes j insertions.
    for (std::size_t j = 0; j <= b.size(); ++j) prev[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        cur[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j)
            cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
        // The row just filled becomes `prev`, which is why the result is read from `prev` after
        // the loop.
        std::swap(prev, cur);
    }
    return prev[b.size()] <= 2;
}

void ReadFile(const std::filesystem::path& saveDir, SdkSettings& s) {
    // With an empty folder the path would be the bare file name, and the file would be read from
    // the working directory.
    if (saveDir.empty()) return;
    const std::filesystem::path path = saveDir / SdkSettings::kFileName;
    json root;
    std::string error;
    // The error names the file, the place and the fault, never the text there.
    const ReadStatus status = ReadJsonFile(path, FileKind::SdkSettings, root, error);
    if (status == ReadStatus::Missing) return;
    if (status == ReadStatus::Refused) {
        Debug::Log(error + "; its settings are ignored");
        return;
    }
    if (!root.is_object()) {
        Debug::Log(path.string() + " is not a JSON object; its settings are ignored");
        return;
    }
    std::size_t index = 0;
    for (auto it = root.begin(); it != root.end(); ++it, ++index) {
        const Field* field = nullptr;
        // Keys must match exactly, capitals included. "testads" is therefore not applied, but it
        // is at distance 0 for IsNearMiss and gets the hint below.
        for (const Field& f : kFields)
            if (it.key() == f.key) field = &f;
        if (!field) {
            // A name that is no setting may be a key pasted in the wrong place:
            // it is never shown, only the setting it may be a slip for.
            const Field* near = nullptr;
            for (const Field& f : kFields)
                if (IsNearMiss(it.key(), f.key)) near = &f;
            std::string line = SdkSettings::kFileName;
            line += ": member ";
            line += std::to_string(index + 1);
            line += " is not a known setting";
            if (near) {
                line += "; did you mean \"";
                line += near->key;
                line += "\"?";
            } else {
                line += " (its name is not shown)";
            }
            line += "; ignored";
            Debug::Log(line);
            continue;
        }
        if (!Apply(*field, s, Source(&it.value())))
            Debug::Log(std::string(SdkSettings::kFileName) + ": \"" + field->key + "\" must be " + RuleOf(*field) +
                       "; ignored");
    }
}

}  // namespace

// The log and ParseDependencyStatus rely on these spellings, so changing one changes what the
// settings accept.
std::string_view DependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission:
            return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdateRequired:
            return "UnavailableUpdateRequired";
        case DependencyStatus::UnavailableUpdating:
            return "UnavailableUpdating";
        case DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    // Reached for a value outside the enumerators, which a cast from an integer can produce.
    return "UnavailableOther";
}

// Tries the names first, in any capitals, then a decimal number. The loop and the range check both
// need the enumerators to run from 0 without gaps and UnavailableOther to stay the last.
std::optional<DependencyStatus> ParseDependencyStatus(std::string_view text) {
    constexpr int kLast = static_cast<int>(DependencyStatus::UnavailableOther);
    for (int i = 0; i <= kLast; ++i) {
        const auto status = static_cast<DependencyStatus>(i);
        if (Lower(text) == Lower(DependencyStatusName(status))) return status;
    }
    int n = -1;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // The number must use up the whole text, so "3x" is refused, as is a value above kLast.
    if (ec == std::errc() && p == text.data() + text.size() && n >= 0 && n <= kLast)
        return static_cast<DependencyStatus>(n);
    return std::nullopt;
}

// Keeps unset apart from empty, though Load skips both. The text is copied because a later change
// to the environment may invalidate the pointer from getenv.
std::optional<std::string> SdkSettings::ProcessEnv(const char* name) {
    const char* v = std::getenv(name);
    if (!v) return std::nullopt;
    return std::string(v);
}

// The file is read first so that the environment can override it. With testAdLatency 2 in the
// file, a variable of "1" gives 1, while "abc" is logged and leaves 2. An empty `env` function
// leaves the file's values as they are.
SdkSettings SdkSettings::Load(const std::filesystem::path& saveDir, const EnvLookup& env) {
    SdkSettings s;
    ReadFile(saveDir, s);
    for (const Field& f : kFields) {
        std::optional<std::string> v = env ? env(f.env) : std::nullopt;
        if (!v || v->empty()) continue;
        if (!Apply(f, s, Source(*v))) Debug::Log(std::string(f.env) + " must be " + RuleOf(f) + "; ignored");
    }
    // A malformed key or ad unit is reported but kept as it was given, so callers cannot take a
    // non-empty value as well formed.
    if (!s.sdkKey.empty() && !IsWellFormedSdkKey(s.sdkKey))
        Debug::Log("The SDK key is set but is not 86 letters, digits or underscores");
    const std::pair<const char*, const std::string*> units[] = {
        {"interstitial", &s.interstitialAdUnitId}, {"rewarded", &s.rewardedAdUnitId}, {"banner", &s.bannerAdUnitId}};
    for (const auto& [name, id] : units)
        if (!id->empty() && !IsWellFormedAdUnitId(*id))
            Debug::Log(std::string("The ") + name + " ad unit is set but is not 16 lower-case hexadecimal digits");
    return s;
}

// Tells empty from non-empty and nothing more: a malformed key still counts as "set".
std::string SdkSettings::Describe() const {
    auto state = [](const std::string& v) { return v.empty() ? "missing" : "set"; };
    return std::string("SDK key ") + state(sdkKey) + ", interstitial ad unit " + state(interstitialAdUnitId) +
           ", rewarded ad unit " + state(rewardedAdUnitId) + ", banner ad unit " + state(bannerAdUnitId);
}

bool IsWellFormedSdkKey(const std::string& key) {
    if (key.size() != 86) return false;
    for (char c : key)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

// Compares against explicit ranges, so capitals A to F are refused and the result does not depend
// on the locale.
bool IsWellFormedAdUnitId(const std::string& id) {
    if (id.size() != 16) return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace engine
