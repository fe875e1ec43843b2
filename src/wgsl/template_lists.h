#pragma once
// Template-list discovery, run by the lexer as it scans: decides which '<'
// and '>' delimit template lists (`array<vec3<f32>, 4>`) and which are
// operators (`a < b`, `x >> 1`).
//
// The lexer reports each token that matters as it emits it. A '<' right
// after an identifier or keyword becomes a candidate; a later '>' at the
// same bracket depth closes the newest candidate, turning both into
// template-list delimiters. Assignments and ';', '{', ':' drop all
// candidates; ')' and ']' drop those opened inside the brackets; '&&' and
// '||' drop those of the current depth (`a<b || c>d` holds no list).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "wgsl/token.h"

namespace trovik::wgsl {

class TemplateListTracker {
public:
    // A '<' (the token at `index`) directly after a word.
    void candidate(std::size_t index) { pending_.push_back({index, depth_}); }

    // True if a '>' here closes a template list; `start` is then the index
    // of the '<' that opens it, which is no longer a candidate.
    bool close(std::size_t& start) {
        if (pending_.empty() || pending_.back().depth != depth_) return false;
        start = pending_.back().index;
        pending_.pop_back();
        return true;
    }
    // True if a '>' here would close a template list (nothing changes).
    bool would_close() const { return !pending_.empty() && pending_.back().depth == depth_; }

    // Whether a '<' is still waiting for a '>'; if so, the index of the
    // oldest such one (tokens before it can no longer change).
    bool waiting() const { return !pending_.empty(); }
    std::size_t oldest_waiting() const { return pending_.front().index; }

    void open_bracket() { ++depth_; }  // '(' or '['
    void close_bracket() {             // ')' or ']'
        drop_current_depth();
        if (depth_ > 0) --depth_;
    }
    void logical_operator() { drop_current_depth(); }  // '&&' or '||'
    void clear() {  // an assignment, ';', '{' or ':'
        pending_.clear();
        depth_ = 0;
    }

private:
    void drop_current_depth() {
        while (!pending_.empty() && pending_.back().depth >= depth_) pending_.pop_back();
    }

    struct Candidate {
        std::size_t index;
        std::uint32_t depth;
    };
    std::vector<Candidate> pending_;
    std::uint32_t depth_ = 0;
};

}  // namespace trovik::wgsl
