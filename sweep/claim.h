// Claims: which worker holds which run. Workers on one machine or on several
// that share the study directory claim a run before they start it, so no two
// of them run it at once. A claim is a file of its own per run (where it
// stands, sweep/records.h says), created exclusively (O_EXCL) and holding
// "<host> <pid> <process start> <boot id> <time>".
//
// A worker that dies leaves its claims behind; the next worker takes them
// over. On the claim's own host (same host name and boot id) a claim is stale
// as soon as its process is gone (or its pid now belongs to a process started
// later). Another host's
// process cannot be asked, so workers refresh the modification time of the
// claims they hold every HeartbeatEvery(), and a claim from another host is
// stale once it has not been refreshed for StaleAfter() (the hosts' clocks
// are assumed to agree to within a fraction of that).
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

inline constexpr std::chrono::seconds kHeartbeat{10};
inline constexpr std::chrono::seconds kStaleAfter{60};

// For tests that cannot wait a minute: the environment variable
// XCH_SWEEP_STALE_AFTER, whole seconds of at least 2, replaces kStaleAfter,
// and the heartbeat then comes every max(1, stale / 6) seconds.
inline constexpr const char* kStaleAfterVariable = "XCH_SWEEP_STALE_AFTER";

// Reads the variable once. Returns "" (also when it is not set) or the
// usage error line naming it.
std::string ReadClaimTiming();

std::chrono::seconds StaleAfter();
std::chrono::seconds HeartbeatEvery();

enum class ClaimState { kNone, kLive, kStale };

// The state of the claim file now.
ClaimState InspectClaim(const std::filesystem::path& claim);

enum class ClaimResult { kTaken, kHeld, kError };

// Claims the run for this process: creates the claim file, or takes over a
// stale one. kHeld when another live worker holds it; kError (with *error
// set) when the claim cannot be written.
ClaimResult TakeClaim(const std::filesystem::path& claim, std::string* error);

// The heartbeat of a claim this process holds.
void RefreshClaim(const std::filesystem::path& claim);

// Gives up a claim this process holds.
void ReleaseClaim(const std::filesystem::path& claim);
