/*
 * Turns the text of trovik.json into a TrovikConfig by feeding nlohmann's SAX parser events to
 * ConfigReader. ConfigReader keeps one Frame per open object or array, and gives each incoming
 * value a Slot taken from its key or its array position. parse_config rejects a byte-order mark or
 * a NUL byte and repairs a copy of the text before parsing. load_config reads the file and hands
 * the text to parse_config. resolve_packages then turns the parsed package entries into a
 * PackageMap.
 */
#include "preprocess/config.h"

#include <fmt/format.h>

#include <cstddef>
#include <exception>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "preprocess/file_io.h"
#include "preprocess/json_repair.h"
#include "preprocess/paths.h"

namespace trovik::preprocess {
namespace {

using json = nlohmann::json;

// Stores a configuration under its name: a repeated name keeps the place of
// its first entry and takes the later value.
void set_configuration(ConfigurationList& configurations, std::string name, ConfigurationDef configuration) {
    // This is a linear scan. The vector is only appended to, never reordered, so every name keeps
    // the position where it first appeared.
    for (auto& [existing, value] : configurations) {
        if (existing == name) {
            value = std::move(configuration);
            return;
        }
    }
    // Only a new name is added at the end. For example, the names a, b, a give [a with its second
    // value, b].
    configurations.emplace_back(std::move(name), std::move(configuration));
}

std::filesystem::path path_from_text(std::string_view text) {
    // Building the path from a std::u8string makes std::filesystem read the bytes as UTF-8, not in
    // the native narrow encoding.
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// What the next JSON value must be, by where it stands.
enum class Slot {
    top,             // the whole file: object or array
    packages,        // array of package entries
    manifest_dir,    // string or null, dropped
    configurations,  // object: name -> configuration entry
    package,         // object or array
    package_name,    // string
    package_path,    // string
    configuration,   // object or array
    defines,         // object: name -> string
    define_value,    // string
    unknown,         // any value, skipped
    none,            // no value may stand here (too many array elements)
};

enum class FrameKind { top, packages, configurations, package, configuration, defines, skip };

struct Frame {
    FrameKind kind;
    // In object form, seen[i] is set by known_key for the i-th known key. In array form, next_slot
    // sets it for element i. Because both use the same index, close() checks required fields the
    // same way for both forms.
    bool array_form = false;
    std::size_t index = 0;       // next element, array form
    bool seen[3] = {};           // known keys read so far, object form
    // Whatever value follows uses this slot once; next_slot then resets it to none.
    Slot pending = Slot::none;   // slot of the value after a key, object form
    std::string key;             // last member name of a map
    // A skip frame starts at 1 for its own container and counts each nested container opened
    // inside it.
    std::size_t skip_depth = 0;  // nesting inside a skipped value
    PackageConfig package;
    ConfigurationDef configuration;
};

// Builds a TrovikConfig straight from the parser's events, so that a
// repeated known key, repeated map names (the last one counts) and the
// array form of each record can be told apart. Unrecognised values are
// skipped without being stored, however deeply they nest.
class ConfigReader {
public:
    using number_integer_t = json::number_integer_t;
    using number_unsigned_t = json::number_unsigned_t;
    using number_float_t = json::number_float_t;
    using string_t = json::string_t;
    using binary_t = json::binary_t;

    TrovikConfig config;
    std::string error;

    // Only "manifestDir" accepts null. For example, "name": null fails with "\"name\" cannot be
    // null".
    bool null() { return scalar(Slot::manifest_dir, "null"); }
    // Passing Slot::none means these scalars are accepted only where the slot is unknown.
    bool boolean(bool) { return scalar(Slot::none, "a boolean"); }
    bool number_integer(number_integer_t) { return scalar(Slot::none, "a number"); }
    bool number_unsigned(number_unsigned_t) { return scalar(Slot::none, "a number"); }
    bool number_float(number_float_t, const string_t&) { return scalar(Slot::none, "a number"); }
    bool binary(binary_t&) { return scalar(Slot::none, "binary data"); }

    bool string(string_t& value) {
        if (skipping()) return true;
        const Slot slot = next_slot();
        switch (slot) {
            case Slot::unknown:
            case Slot::manifest_dir:
                return true;
            case Slot::package_name:
                // String values for package slots arrive while the package frame is on top of the
                // stack.
                frames_.back().package.name = std::move(value);
                return true;
            case Slot::package_path:
                frames_.back().package.path = std::move(value);
                return true;
            case Slot::define_value:
                // A define_value slot arises only inside a defines frame, and the frame below it
                // is the enclosing configuration. The key moves out here, and insert_or_assign
                // makes a repeated define name keep its last value.
                frames_[frames_.size() - 2].configuration.defines.insert_or_assign(std::move(frames_.back().key),
                                                                                    std::move(value));
                return true;
            default:
                return fail_type(slot, "a string");
        }
    }

    bool start_object(std::size_t) { return open(false); }
    bool start_array(std::size_t) { return open(true); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(string_t& name) {
        Frame& frame = frames_.back();
        switch (frame.kind) {
            case FrameKind::skip:
                return true;
            case FrameKind::configurations:
            case FrameKind::defines:
                frame.key = std::move(name);
                // Map frames accept any member name. The slot for the value depends only on the
                // kind of map.
                frame.pending = frame.kind == FrameKind::configurations ? Slot::configuration : Slot::define_value;
                return true;
            case FrameKind::top:
                return known_key(frame, name, {"packages", "manifestDir", "configurations"},
                                 {Slot::packages, Slot::manifest_dir, Slot::configurations});
            case FrameKind::package:
                // Empty strings pad the lists to three entries so indexes match seen. known_key
                // ignores empty entries, so a member named "" is treated as unknown.
                return known_key(frame, name, {"name", "path", ""}, {Slot::package_name, Slot::package_path, Slot::none});
            case FrameKind::configuration:
                return known_key(frame, name, {"defines", "", ""}, {Slot::defines, Slot::none, Slot::none});
            case FrameKind::packages:
                break;
        }
        return fail("unexpected member in an array");
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
        // A message already stored is kept; the parser's own message is used only when none is
        // set.
        if (error.empty()) error = ex.what();
        return false;
    }

private:
    std::vector<Frame> frames_;

    bool skipping() const { return !frames_.empty() && frames_.back().kind == FrameKind::skip; }

    bool fail(std::string message) {
        error = std::move(message);
        return false;
    }

    static const char* slot_name(Slot slot) {
        switch (slot) {
            case Slot::top: return "the configuration";
            case Slot::packages: return "\"packages\"";
            case Slot::manifest_dir: return "\"manifestDir\"";
            case Slot::configurations: return "\"configurations\"";
            case Slot::package: return "a package entry";
            case Slot::package_name: return "\"name\"";
            case Slot::package_path: return "\"path\"";
            case Slot::configuration: return "a configuration entry";
            case Slot::defines: return "\"defines\"";
            case Slot::define_value: return "a define value";
            case Slot::unknown: return "an unrecognised value";
            case Slot::none: return "nothing";
        }
        return "";
    }

    bool fail_type(Slot slot, const char* found) {
        // Slot::none arises past the last fixed array position. For example, a package written as
        // ["a","b","c"] fails on "c".
        if (slot == Slot::none) return fail("too many elements in an array");
        // For example, "packages": {} gives "\"packages\" cannot be an object".
        return fail(fmt::format("{} cannot be {}", slot_name(slot), found));
    }

    // The slot of the value that is about to be read, advancing the array
    // position of the enclosing record.
    Slot next_slot() {
        // An empty stack means this value is the whole file.
        if (frames_.empty()) return Slot::top;
        Frame& frame = frames_.back();
        if (!frame.array_form) {
            const Slot slot = frame.pending;
            frame.pending = Slot::none;
            return slot;
        }
        // The index advances even for a value that is then rejected or skipped.
        const std::size_t i = frame.index++;
        switch (frame.kind) {
            case FrameKind::top: {
                // The top-level array form is [packages, manifestDir, configurations]. A fourth
                // element gets Slot::none and fails as too many elements.
                constexpr Slot order[] = {Slot::packages, Slot::manifest_dir, Slot::configurations};
                if (i < 3) frame.seen[i] = true;
                return i < 3 ? order[i] : Slot::none;
            }
            case FrameKind::packages:
                // A packages array has no length bound; every element is a package entry.
                return Slot::package;
            case FrameKind::package:
                if (i < 2) frame.seen[i] = true;
                return i == 0 ? Slot::package_name : i == 1 ? Slot::package_path : Slot::none;
            case FrameKind::configuration:
                if (i < 1) frame.seen[i] = true;
                return i == 0 ? Slot::defines : Slot::none;
            default:
                return Slot::none;
        }
    }

    bool scalar(Slot accepted, const char* found) {
        if (skipping()) return true;
        const Slot slot = next_slot();
        // Slot::unknown accepts any scalar. An accepted value of Slot::none never matches, so a
        // boolean fails everywhere else.
        if (slot == Slot::unknown || (slot == accepted && slot != Slot::none)) return true;
        return fail_type(slot, found);
    }

    bool known_key(Frame& frame, const std::string& name, std::initializer_list<std::string_view> keys,
                   std::initializer_list<Slot> slots) {
        std::size_t i = 0;
        for (std::string_view k : keys) {
            if (!k.empty() && k == name) {
                // For example, {"name":"a","name":"b"} fails with "duplicate key \"name\"".
                // Unknown keys may repeat freely.
                if (frame.seen[i]) return fail(fmt::format("duplicate key \"{}\"", name));
                frame.seen[i] = true;
                // slots is parallel to keys, so position i of one matches position i of the other.
                frame.pending = slots.begin()[i];
                return true;
            }
            ++i;
        }
        // The value of an unrecognised key, nested or not, is skipped.
        frame.pending = Slot::unknown;
        return true;
    }

    bool open(bool array) {
        if (skipping()) {
            // A container inside a skipped value only raises the depth; no frame is pushed for it.
            ++frames_.back().skip_depth;
            return true;
        }
        const Slot slot = next_slot();
        Frame frame{};
        frame.array_form = array;
        switch (slot) {
            case Slot::unknown:
                frame.kind = FrameKind::skip;
                frame.skip_depth = 1;
                break;
            case Slot::top:
                frame.kind = FrameKind::top;
                break;
            case Slot::package:
                frame.kind = FrameKind::package;
                break;
            case Slot::configuration:
                frame.kind = FrameKind::configuration;
                break;
            case Slot::packages:
                // "packages" must be an array, while "configurations" and "defines" must be
                // objects. The top level, package entries and configuration entries accept either
                // form.
                if (!array) return fail_type(slot, "an object");
                frame.kind = FrameKind::packages;
                break;
            case Slot::configurations:
                if (array) return fail_type(slot, "an array");
                frame.kind = FrameKind::configurations;
                break;
            case Slot::defines:
                if (array) return fail_type(slot, "an array");
                frame.kind = FrameKind::defines;
                break;
            default:
                // For example, "name": {} gives "\"name\" cannot be an object". Containers in the
                // manifest_dir and define_value slots are refused here too.
                return fail_type(slot, array ? "an array" : "an object");
        }
        frames_.push_back(std::move(frame));
        return true;
    }

    bool close() {
        Frame& frame = frames_.back();
        // A skip frame is popped only when its outermost container closes. For "x": [[1]], the
        // depth goes 1, 2, back to 1, then the frame pops.
        if (frame.kind == FrameKind::skip && --frame.skip_depth > 0) return true;
        Frame done = std::move(frame);
        frames_.pop_back();
        switch (done.kind) {
            case FrameKind::package:
                // This checks that the key was present, not its content, so an empty name passes.
                // In array form, ["a"] fails for the missing path.
                if (!done.seen[0]) return fail("package entry without \"name\"");
                if (!done.seen[1]) return fail("package entry without \"path\"");
                config.packages.push_back(std::move(done.package));
                break;
            case FrameKind::configuration:
                // After the pop, the top frame is the configurations map whose last key names this
                // entry. Slot::configuration is set only by that map.
                set_configuration(config.configurations, std::move(frames_.back().key), std::move(done.configuration));
                break;
            default:
                break;
        }
        return true;
    }
};

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

}  // namespace

// Names are kept unique by set_configuration, so the first match is the only one.
const ConfigurationDef* find_configuration(const ConfigurationList& configurations, std::string_view name) {
    for (const auto& [existing, value] : configurations) {
        if (existing == name) return &value;
    }
    return nullptr;
}

std::expected<TrovikConfig, ConfigError> parse_config(std::string_view text) {
    // The mark is reported as an error rather than skipped.
    if (text.starts_with(byte_order_mark)) {
        return std::unexpected(ConfigError{ConfigError::Kind::parse, {}, "byte-order mark before the JSON value"});
    }
    // The JSON reader takes a NUL byte for the end of the input, so that
    // whatever follows it would go unread; no JSON text holds one.
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
        // The message gives the offset of the first NUL byte.
        return std::unexpected(ConfigError{ConfigError::Kind::parse, {}, fmt::format("NUL byte at byte {}", nul)});
    }
    // What RFC 8259 allows and the reader rejects: a lone surrogate escape
    // (it becomes U+FFFD), and numbers out of a double's range, which can
    // only stand where any value is skipped, since no known key takes a
    // number.
    std::string repaired(text);
    // The repairs work on a copy, so the caller's text is untouched.
    replace_lone_surrogate_escapes(repaired);
    replace_out_of_range_numbers(repaired);
    try {
        ConfigReader reader;
        const bool ok =
            json::sax_parse(repaired.begin(), repaired.end(), &reader, json::input_format_t::json, true, false);
        if (!ok) {
            // This fallback covers a stop without any stored message.
            std::string message = reader.error.empty() ? std::string("invalid configuration") : std::move(reader.error);
            return std::unexpected(ConfigError{ConfigError::Kind::parse, {}, std::move(message)});
        }
        // The config is returned only when the whole parse succeeded, so it is never a partial
        // result.
        return std::move(reader.config);
    } catch (const std::exception& ex) {
        // Any std::exception raised while parsing becomes a parse error instead of propagating.
        return std::unexpected(ConfigError{ConfigError::Kind::parse, {}, ex.what()});
    }
}

std::expected<TrovikConfig, ConfigError> load_config(const std::filesystem::path& path) {
    auto text = read_text_file(path);
    if (!text) {
        // The path is shown in the message as its UTF-8 bytes.
        const std::u8string shown = path.u8string();
        return std::unexpected(ConfigError{ConfigError::Kind::read, text.error().code,
                                           fmt::format("cannot read {}: {}", std::string(shown.begin(), shown.end()),
                                                       text.error().message())});
    }
    return parse_config(*text);
}

PackageMap resolve_packages(const std::vector<PackageConfig>& packages, const std::filesystem::path& base) {
    PackageMap map;
    for (const PackageConfig& package : packages) {
        std::filesystem::path written = path_from_text(package.path);
        // For example, with base /ws, "lib/a" becomes /ws/lib/a, while "/opt/x" is kept as
        // written.
        std::filesystem::path root = is_absolute_path(written) ? std::move(written) : join_path(base, written);
        // A later package with the same name replaces the earlier one.
        map.insert_or_assign(package.name, std::move(root));
    }
    return map;
}

PackageMap empty_packages() { return {}; }

}  // namespace trovik::preprocess
