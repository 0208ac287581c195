#pragma once
#include <string>

namespace vs {

// The text of a shared replay at a score server's address (`vaultspire replay http://...`),
// fetched before it plays: bounded in time and size. AppError(2) with one line when the address
// is not reachable or the server does not hand over a replay.
std::string downloadReplay(const std::string& address);

}  // namespace vs
