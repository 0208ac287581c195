#pragma once
#include <cstdint>
#include <map>

#include "server/ScoreRules.h"

namespace vss {

// A board's ranks come from a Fenwick tree kept in the store beside the entries: each entry is
// one count at its score's place (the highest score first), so the entries above a score are a
// sum of at most 20 tree nodes, whatever the board's size; at most 2^20 nodes a board. Entries
// tied with it and there first are counted on the board's (score, reached) index: that count
// covers only the players at exactly that height.
namespace ranktree {

// Places run from 1 (the highest score) to 2^20.
inline constexpr int64_t kSize = int64_t{1} << 20;
static_assert(kMaxScore - kMinScore < kSize);

inline int64_t place(int32_t score) { return static_cast<int64_t>(kMaxScore - score) + 1; }

// The node deltas that move one entry from place `from` (0: it is new) to place `to`, merged so
// each node is written once; ascending, so concurrent writers lock nodes in the same order.
inline std::map<int64_t, int64_t> moveDeltas(int64_t from, int64_t to) {
    std::map<int64_t, int64_t> deltas;
    for (int64_t i = to; i > 0 && i <= kSize; i += i & -i) deltas[i] += 1;
    for (int64_t i = from; i > 0 && i <= kSize; i += i & -i) deltas[i] -= 1;
    std::erase_if(deltas, [](const auto& d) { return d.second == 0; });
    return deltas;
}

// The nodes whose counts add up to the number of entries at places 1..`last` (scores above).
template <typename Visit>
void prefixNodes(int64_t last, Visit visit) {
    for (int64_t i = last; i > 0; i -= i & -i) visit(i);
}

}  // namespace ranktree
}  // namespace vss
