#include "wgsl/validator/uniformity_graph.h"

namespace trovik::wgsl::validation {

void UniformityGraph::index() {
    first_.assign(count_ + 1, 0);
    for (const auto& [from, to] : edges_) ++first_[from + 1];
    for (std::size_t i = 1; i < first_.size(); ++i) first_[i] += first_[i - 1];
    targets_.resize(edges_.size());
    std::vector<std::uint32_t> next(first_.begin(), first_.end() - 1);
    for (const auto& [from, to] : edges_) targets_[next[from]++] = to;
    edges_.clear();
    edges_.shrink_to_fit();
}

std::vector<bool> UniformityGraph::reachable(UniformityNode from) const {
    std::vector<bool> seen(count_, false);
    std::vector<UniformityNode> stack{from};
    seen[from] = true;
    while (!stack.empty()) {
        UniformityNode n = stack.back();
        stack.pop_back();
        for (UniformityNode m : successors(n))
            if (!seen[m]) {
                seen[m] = true;
                stack.push_back(m);
            }
    }
    return seen;
}

}  // namespace trovik::wgsl::validation
