#pragma once
// The graph that the uniformity analysis builds for one function. A node
// stands for "this value, or this point of the control flow, is uniform";
// an edge A -> B says that A is uniform only if B is. Node 0 stands for
// "may be non-uniform": whatever reaches it cannot be proven uniform. One
// graph is reused for function after function (see `clear`), so that its
// buffers are allocated once, at the size of the largest function.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace trovik::wgsl::validation {

using UniformityNode = std::uint32_t;

class UniformityGraph {
public:
    static constexpr UniformityNode kMayBeNonUniform = 0;
    static constexpr UniformityNode kNone = ~UniformityNode{0};  // no node

    UniformityNode add() { return count_++; }
    void edge(UniformityNode from, UniformityNode to) {
        if (from != to && to != kNone) edges_.emplace_back(from, to);
    }
    UniformityNode size() const { return count_; }
    // Back to the empty graph, keeping the buffers.
    void clear();

    // Freezes the edges into per-node successor lists; call once, after the
    // last edge and before the first query.
    void index();
    std::span<const UniformityNode> successors(UniformityNode n) const {
        return {targets_.data() + first_[n], first_[n + 1] - first_[n]};
    }
    // Sets `seen[n]` for every node n reachable from `from` (itself
    // included), clearing the rest; `seen` is resized to the graph.
    void reachable(UniformityNode from, std::vector<bool>& seen);

private:
    UniformityNode count_ = 1;  // kMayBeNonUniform
    std::vector<std::pair<UniformityNode, UniformityNode>> edges_;
    std::vector<std::uint32_t> first_;
    std::vector<UniformityNode> targets_;
    std::vector<UniformityNode> stack_;  // scratch of `reachable`
};

}  // namespace trovik::wgsl::validation
