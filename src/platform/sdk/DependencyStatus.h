#pragma once
// The analytics SDK's dependency status: what its start-up check found.
// Available (0) means the SDK can run; every other value is a reason why not,
// UnavailableOther being the catch-all (and the last value).

#include <optional>
#include <string_view>

namespace engine {

enum class DependencyStatus {
    Available = 0,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdateRequired,
    UnavailableUpdating,
    UnavailableOther,
};

/// The status's name as written in log lines and settings ("UnavailableMissing").
std::string_view DependencyStatusName(DependencyStatus status);
/// The status of a name (as DependencyStatusName writes it) or of its number ("3"); none when unknown.
std::optional<DependencyStatus> ParseDependencyStatus(std::string_view text);

}  // namespace engine
