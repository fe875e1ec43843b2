#include "wgsl/validator/uniformity_graph.h"

namespace trovik::wgsl::validation {

void UniformityGraph::index() {
    first_.assign(count_ + 1, 0);
    for (const auto& [from, to] : edges_) ++first_[from + 1];
    for (std::size_t i = 1; i < first_.size(); ++i) first_[i] += first_[i - 1];
    targets_.resize(edges_.size());
    // first_[n] serves as the fill position of node n's list, then is
    // moved back by one slot: afterwards it is the list's start again.
    for (const auto& [from, to] : edges_) targets_[first_[from]++] = to;
    for (std::size_t i = first_.size() - 1; i > 0; --i) first_[i] = first_[i - 1];
    first_[0] = 0;
    edges_.clear();
}

void UniformityGraph::clear() {
    count_ = 1;
    edges_.clear();
    first_.clear();
    targets_.clear();
}

void UniformityGraph::reachable(UniformityNode from, std::vector<bool>& seen) {
    seen.assign(count_, false);
    stack_.assign(1, from);
    seen[from] = true;
    while (!stack_.empty()) {
        UniformityNode n = stack_.back();
        stack_.pop_back();
        for (UniformityNode m : successors(n))
            if (!seen[m]) {
                seen[m] = true;
                stack_.push_back(m);
            }
    }
}

}  // namespace trovik::wgsl::validation
