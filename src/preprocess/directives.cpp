#include "preprocess/directives.h"

#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "preprocess/evaluator.h"
#include "preprocess/include.h"
#include "preprocess/limits.h"
#include "preprocess/macros.h"
#include "preprocess/paths.h"
#include "preprocess/run.h"
#include "preprocess/source_text.h"
#include "preprocess/text.h"

namespace trovik::preprocess {

std::optional<std::string_view> match_directive(std::string_view directive, std::string_view keyword) {
    if (!directive.starts_with(keyword)) return std::nullopt;
    const std::string_view argument = directive.substr(keyword.size());
    if (argument.empty() || argument.front() == ' ' || argument.front() == '\t') return argument;
    return std::nullopt;
}

bool match_closed_directive(std::string_view directive, std::string_view keyword) {
    if (!directive.starts_with(keyword)) return false;
    return directive.size() == keyword.size() || directive[keyword.size()] == ' ';
}

namespace {

// The name handed to push_ifdef for a block opened inside an inactive
// region; push_ifdef does not look it up there, the enclosing block decides.
constexpr std::string_view kNeverDefined = "__NEVER_DEFINED__";

void push_defined_test(ConditionalStack& stack, std::string_view name, const DefineMap& defines, bool want) {
    if (!stack.empty() && !stack.back().active) {
        stack.push_back({false, false, false});
        return;
    }
    const bool defined = defines.find(name) != defines.end();
    const bool d = defined == want;
    stack.push_back({d, d, true});
}

bool region_active(const ConditionalStack& stack) { return stack.empty() || stack.back().active; }

// Ordinary lines whose first byte is ASCII, not white space and not "#"
// need no trimming to be recognised.
bool may_be_directive(std::string_view line) {
    if (line.empty()) return false;
    const auto first = static_cast<unsigned char>(line.front());
    return first >= 0x80 || first == '#' || is_unicode_space(first);
}

}  // namespace

void push_ifdef(ConditionalStack& stack, std::string_view name, const DefineMap& defines) {
    push_defined_test(stack, name, defines, true);
}

void push_ifndef(ConditionalStack& stack, std::string_view name, const DefineMap& defines) {
    push_defined_test(stack, name, defines, false);
}

namespace {

// What one directive line did.
enum class LineKind { directive, ordinary };

using LineResult = std::expected<LineKind, PreprocessError>;

// One text being walked: the root text or an included file. Each has its
// own conditional stack, so a block can neither span files nor be closed
// by an included file.
struct SourceFrame {
    std::filesystem::path path;
    std::string owned_text;  // the contents of a file read from disk
    LineReader reader;
    std::uint32_t file = 0;    // index in the run's file registry
    std::uint32_t number = 0;  // 1-based number of the current line
    ConditionalStack stack;
    // Entered through process_file: the path is canonical and on the
    // include stack. Otherwise this is the root text under the caller's name.
    bool from_file = false;

    SourceFrame(std::filesystem::path frame_path, std::string text)
        : path(std::move(frame_path)), owned_text(std::move(text)), reader(owned_text), from_file(true) {}
    SourceFrame(std::filesystem::path frame_path, std::string_view text)
        : path(std::move(frame_path)), reader(text) {}
};

// Walks the root text and every file it includes. Includes are handled with
// an explicit stack of frames instead of recursion, so that a long chain of
// includes (only a cycle stops one) cannot exhaust the call stack.
class DirectiveLoop {
public:
    explicit DirectiveLoop(PreprocessState& state) : state_(state) {}

    void enter_text(std::string_view text, const std::filesystem::path& path) {
        push(std::make_unique<SourceFrame>(path, text));
    }

    // Enters a file as process_file does: skipped after "#pragma once",
    // circular while it is being processed, otherwise read from its open
    // text or from disk.
    std::expected<void, PreprocessError> enter_file(const std::filesystem::path& path) {
        // The once-only test comes first, so a file that executed
        // "#pragma once" and includes itself is skipped rather than
        // reported as circular.
        if (state_.once_files.contains(path, true)) return {};
        if (state_.include_stack.contains(path, true)) return std::unexpected(CircularIncludeError{path});
        auto text = read_source_text(state_.options, path);
        if (!text) return std::unexpected(io_error(path, text.error()));
        state_.include_stack.push_back(path, true);
        push(std::make_unique<SourceFrame>(path, std::move(*text)));
        return {};
    }

    std::expected<void, PreprocessError> run() {
        std::string_view line;
        while (!frames_.empty()) {
            SourceFrame& frame = *frames_.back();
            if (!frame.reader.next(line)) {
                if (auto finished = leave(frame); !finished) return finished;
                continue;
            }
            const std::uint32_t number = ++frame.number;
            if (may_be_directive(line)) {
                const std::string_view trimmed = trim_start(line);
                if (!trimmed.empty() && trimmed.front() == '#') {
                    // An include pushes a frame; `frame` stays valid (frames
                    // are held by pointer) but is not used after this call.
                    auto kind = directive(frame, trim(trimmed.substr(1)));
                    if (!kind) return std::unexpected(std::move(kind.error()));
                    if (*kind == LineKind::directive) continue;
                }
            }
            if (!region_active(frame.stack)) continue;
            if (auto emitted = emit(frame, LineOrigin{frame.file, number}, line); !emitted) return emitted;
        }
        return {};
    }

private:
    void push(std::unique_ptr<SourceFrame> frame) {
        frame->file = file_index(state_.files, frame->path, frame->from_file);
        frames_.push_back(std::move(frame));
    }

    // The end of a text: every conditional must be closed.
    std::expected<void, PreprocessError> leave(const SourceFrame& frame) {
        if (!frame.stack.empty()) {
            return fail(frame, fmt::format("unterminated conditional block ({} unclosed #if/#ifdef/#ifndef)",
                                           frame.stack.size()));
        }
        // Frames end in the reverse order of their start, so this file's
        // entry is the last one.
        if (frame.from_file) state_.include_stack.pop_back();
        // The end of a file that the root source included directly closes
        // the range of output lines of that #include.
        if (frames_.size() == 2) state_.root_includes.back().end = output_line_count();
        frames_.pop_back();
        return {};
    }

    std::uint32_t output_line_count() const { return static_cast<std::uint32_t>(state_.line_origins.size()); }

    std::expected<void, PreprocessError> emit(const SourceFrame& frame, LineOrigin origin, std::string_view line) {
        // Most lines name no macro; they are copied without expansion.
        if (state_.macros.empty() || !state_.macros.may_expand(line)) return append(frame, origin, line);
        const std::size_t growth = state_.options.limits.max_line_growth;
        const auto expanded = expand_line(line, state_.macros, growth);
        if (!expanded) {
            return fail(frame, fmt::format("macro expansion grows this line by more than {}", size_text(growth)));
        }
        if (*expanded == line) return append(frame, origin, line);
        // A configured define's value may hold line feeds: each line of the
        // expansion is an output line of its own with the source line's
        // origin, so that there stays one origin per output line.
        std::string_view rest = *expanded;
        for (std::size_t feed = rest.find('\n'); feed != std::string_view::npos; feed = rest.find('\n')) {
            if (auto appended = append_expanded(frame, origin, rest.substr(0, feed)); !appended) return appended;
            rest.remove_prefix(feed + 1);
        }
        return append_expanded(frame, origin, rest);
    }

    std::expected<void, PreprocessError> append_expanded(const SourceFrame& frame, LineOrigin origin,
                                                         std::string_view line) {
        state_.expanded_lines.push_back(output_line_count());
        return append(frame, origin, line);
    }

    // Appends an output line, unless the output would outgrow its bound.
    // The error stands on the #include line that brought in the file being
    // read, or on the line itself in the root text.
    std::expected<void, PreprocessError> append(const SourceFrame& frame, LineOrigin origin, std::string_view line) {
        const std::size_t limit = state_.options.limits.max_output_bytes;
        const std::size_t separator = state_.line_origins.empty() ? 0 : 1;
        if (line.size() + separator > limit - std::min(limit, state_.output.size())) {
            const SourceFrame& at = frames_.size() >= 2 ? *frames_[frames_.size() - 2] : frame;
            return fail(at, fmt::format("preprocessed text larger than {}", size_text(limit)));
        }
        state_.emit(origin, line);
        return {};
    }

    // A directive error on the frame's current line, with the #include lines
    // of the frames below it (the frame is the innermost one).
    std::unexpected<PreprocessError> fail(const SourceFrame& frame, std::string message) const {
        DirectiveError error{.file = frame.path, .message = std::move(message), .line = frame.number,
                             .include_chain = {}};
        for (const auto& outer : frames_) {
            if (outer.get() == &frame) break;
            error.include_chain.push_back(IncludeSite{.file = outer->path, .line = outer->number});
        }
        return std::unexpected(PreprocessError(std::move(error)));
    }

    // Executes the directive text `d` of the frame's current line. A line
    // that no keyword claims is an ordinary line (dropped in an inactive
    // region).
    LineResult directive(SourceFrame& frame, std::string_view d) {
        ConditionalStack& stack = frame.stack;
        const bool active = region_active(stack);
        if (auto a = match_directive(d, "ifdef")) {
            push_ifdef(stack, active ? trim(*a) : kNeverDefined, state_.defines);
            return LineKind::directive;
        }
        if (auto a = match_directive(d, "ifndef")) {
            if (active) {
                push_ifndef(stack, trim(*a), state_.defines);
            } else {
                push_ifdef(stack, kNeverDefined, state_.defines);
            }
            return LineKind::directive;
        }
        if (auto a = match_directive(d, "if")) {
            if (!active) {
                push_ifdef(stack, kNeverDefined, state_.defines);
                return LineKind::directive;
            }
            auto value = evaluate_condition(trim(*a), state_.defines);
            if (!value) return fail(frame, std::move(value.error()));
            stack.push_back({*value, *value, true});
            return LineKind::directive;
        }
        if (auto a = match_directive(d, "elif")) {
            if (stack.empty()) return fail(frame, "#elif without matching #if");
            ConditionalFrame& top = stack.back();
            if (top.taken || !top.parent_active) {
                top.active = false;
                return LineKind::directive;
            }
            auto value = evaluate_condition(trim(*a), state_.defines);
            if (!value) return fail(frame, std::move(value.error()));
            top.active = *value;
            if (*value) top.taken = true;
            return LineKind::directive;
        }
        if (match_closed_directive(d, "else")) {
            if (stack.empty()) return fail(frame, "#else without matching #if");
            ConditionalFrame& top = stack.back();
            if (top.taken || !top.parent_active) {
                top.active = false;
            } else {
                top.taken = true;
                top.active = true;
            }
            return LineKind::directive;
        }
        if (match_closed_directive(d, "endif")) {
            if (stack.empty()) return fail(frame, "#endif without matching #if");
            stack.pop_back();
            return LineKind::directive;
        }
        if (!active) return LineKind::ordinary;  // dropped by the caller

        if (auto a = match_directive(d, "pragma")) {
            if (trim(*a) == "once") {
                if (!state_.once_files.contains(frame.path, frame.from_file)) {
                    state_.once_files.push_back(frame.path, frame.from_file);
                }
                return LineKind::directive;
            }
            return LineKind::ordinary;
        }
        if (auto a = match_directive(d, "include")) return include(frame, trim(*a));
        if (auto a = match_directive(d, "define")) {
            auto parsed = parse_define(trim(*a));
            if (!parsed) return fail(frame, std::move(parsed.error()));
            const auto* object = std::get_if<MacroDef::ObjectLike>(&parsed->def.form);
            state_.defines.insert_or_assign(parsed->name, object ? object->body : std::string());
            state_.macros.set(std::move(parsed->name), std::move(parsed->def));
            return LineKind::directive;
        }
        if (auto a = match_directive(d, "undef")) {
            const std::string_view name = trim(*a);
            if (const auto it = state_.defines.find(name); it != state_.defines.end()) state_.defines.erase(it);
            state_.macros.erase(name);
            return LineKind::directive;
        }
        return LineKind::ordinary;
    }

    // Resolves an include and enters the file; its lines follow next.
    LineResult include(const SourceFrame& frame, std::string_view argument) {
        auto parsed = parse_include(argument);
        if (!parsed) return fail(frame, std::move(parsed.error()));
        auto resolved = resolve_include(*parsed, frame.path, state_.options);
        if (!resolved) return fail(frame, std::move(resolved.error()));
        auto canonical = canonical_path(*resolved);
        if (!canonical) return std::unexpected(io_error(*resolved, canonical.error()));
        // Files skipped by "#pragma once" are not read and do not count.
        if (!state_.once_files.contains(*canonical, true) && ++state_.inclusions > state_.options.limits.max_includes) {
            return fail(frame, fmt::format("too many includes (more than {})", state_.options.limits.max_includes));
        }
        const bool from_root = frames_.size() == 1;
        auto entered = enter_file(*canonical);
        if (!entered) return std::unexpected(std::move(entered.error()));
        // A file skipped after "#pragma once" pushes no frame.
        if (from_root && frames_.size() == 2) {
            state_.root_includes.push_back(
                RootInclude{.line = frame.number, .first = output_line_count(), .end = output_line_count()});
        }
        return LineKind::directive;
    }

    PreprocessState& state_;
    std::vector<std::unique_ptr<SourceFrame>> frames_;
};

}  // namespace

std::expected<void, PreprocessError> process_lines(PreprocessState& state, std::string_view text,
                                                   const std::filesystem::path& path) {
    DirectiveLoop loop(state);
    loop.enter_text(text, path);
    return loop.run();
}

std::expected<void, PreprocessError> process_file(PreprocessState& state, const std::filesystem::path& path) {
    DirectiveLoop loop(state);
    if (auto entered = loop.enter_file(path); !entered) return entered;
    return loop.run();
}

}  // namespace trovik::preprocess
