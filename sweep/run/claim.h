// Claims: which worker holds which run. Workers on one machine or on several
// that share the study directory claim a run before they start it, so no two
// of them run it at once. A claim is a file of its own per run (where it
// stands, sweep/run/records.h says), created exclusively (O_EXCL) and holding
// "<host> <pid> <process start> <boot id> <time>".
//
// A worker that dies leaves its claims behind; the next worker takes them
// over. On the claim's own host (same host name and boot id) a claim is stale
// as soon as its process is gone (or its pid now belongs to a process started
// later). Another host's
// process cannot be asked, so workers refresh the modification time of the
// claims they hold every kHeartbeat, and a claim from another host is stale
// once it has not been refreshed for kStaleAfter (the hosts' clocks are
// assumed to agree to within a fraction of that).
//
// For tests only, the environment variable XCH_SWEEP_STALE_AFTER (whole
// seconds, at least 2) replaces kStaleAfter, and the heartbeat then comes
// every max(1, stale/6) seconds: a test of a dead host sees its claims taken
// over within seconds. On a real cluster so short a timeout would take over
// the claims of workers that are merely slowed down (a stalled shared
// filesystem, a suspended job).
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

inline constexpr std::chrono::seconds kHeartbeat{10};
inline constexpr std::chrono::seconds kStaleAfter{60};

// Sets the timeout and heartbeat in force from XCH_SWEEP_STALE_AFTER (the
// constants above when it is unset). Returns "" or the error line naming the
// variable; the timing is then left as it was.
std::string TimeClaimsFromEnvironment();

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
