#pragma once
// Small helpers for window texts and effects: numbers padded on the left,
// elapsed-time texts, short number texts with unit letters, array/list
// copies, shuffling a list, and switching a material's rendering mode.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Random.h"

namespace engine {
class Material;
}

class ToolsManager {
public:
    enum class RenderingMode : int {
        Opaque = 0,
        Cutout = 1,
        Fade = 2,
        Transparent = 3,
    };

    /// The current engine's instance, made on first use and destroyed with the engine.
    static ToolsManager& Instace();

    /// `_target` in decimal, with `_formatStr` repeated in front of it when
    /// `_target` is below `_cout` * 10 - 10. The repeat count is `_cout` minus
    /// floor(`_target` * 0.1) (in float), one less when that floor is 0, so
    /// (7, 2, "0") gives "07", (10, 2, "0") "10" and (15, 3, "0") "0015".
    std::string NumberFormatString(int _target, int _cout, std::string_view _formatStr) const;
    /// Minutes within the hour and seconds, "mm:ss": 3725 gives "02:05".
    std::string GetElapsedFormatT(int elapsed) const;
    /// Hours, minutes within the hour and seconds, "hh:mm:ss": 3725 gives
    /// "01:02:05"; hours of 100 or more are written in full.
    std::string GetElapsedFormat(int elapsed) const;
    /// A short text with a unit letter (the rows of Config/NumberUnits.json): K for thousands (1K to 9K), W for ten
    /// thousands (1W to 999W), B for ten millions, M for ten thousand
    /// millions, Q for ten million millions; below 1000 (negative numbers
    /// included) the number itself. Quotients are rounded down.
    std::string NumberUnit(std::int64_t num) const;
    /// Reads the unit table NumberUnit uses (Config/NumberUnits.json) in
    /// `assets`; false with `error` naming the file, the row and the fault.
    static bool CheckUnitTable(const std::filesystem::path& assets, std::string& error);

    /// A new list holding the array's elements in order.
    template <class T>
    std::vector<T> ArrToList(std::span<const T> arr) const {
        return std::vector<T>(arr.begin(), arr.end());
    }
    template <class T, std::size_t N>
    std::vector<T> ArrToList(const T (&arr)[N]) const {
        return ArrToList(std::span<const T>(arr));
    }
    template <class T, std::size_t N>
    std::vector<T> ArrToList(const std::array<T, N>& arr) const {
        return ArrToList(std::span<const T>(arr));
    }

    /// A new array of the list's length (list.size()) holding its elements in order.
    template <class T>
    std::unique_ptr<T[]> ListToArr(const std::vector<T>& list) const {
        auto arr = std::make_unique<T[]>(list.size());
        for (std::size_t i = 0; i < list.size(); ++i) arr[i] = list[i];
        return arr;
    }

    /// Puts the list in a random order in place (Fisher-Yates, drawing from
    /// the engine's random source on every call) and returns the same list.
    template <class T>
    std::vector<T>& SortList(std::vector<T>& list) const {
        for (std::size_t i = list.size(); i > 1; --i) {
            const std::size_t j = static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(i)));
            using std::swap;
            swap(list[i - 1], list[j]);
        }
        return list;
    }

    /// Sets the blend factors, depth writing, alpha keywords, render queue and
    /// "_Mode" that make `material` draw opaque, alpha-tested, faded or
    /// premultiplied-transparent. A value outside the four modes changes nothing.
    void SetMaterialRenderingMode(engine::Material& material, RenderingMode mode) const;

    ToolsManager(const ToolsManager&) = delete;
    ToolsManager& operator=(const ToolsManager&) = delete;

private:
    friend class GameServices;  // makes and destroys the one instance
    ToolsManager() = default;
};
