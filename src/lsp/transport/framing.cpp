/*
 * Reads and writes Content-Length framed JSON-RPC messages on standard streams. read_frame parses
 * the header lines byte by byte under one budget for the whole block and accepts exactly one
 * Content-Length. It then reads the body in pieces that grow with what has arrived. read_message
 * passes that body through parse_json_body and message_from_json, and write_message dumps a
 * Message and hands it to write_frame, which adds the header and flushes. Failures come back as
 * IoError values with a readable text.
 */
#include "lsp/transport/framing.h"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>

#include "lsp/transport/json_body.h"

namespace trovik::lsp {
namespace {

// The body is read in pieces of at least this size and at most the size
// already read, so memory grows only with the bytes that actually arrive.
constexpr std::size_t kBodyChunk = 64 * 1024;

// Only spaces and tabs count as blanks; the trailing carriage return is removed by the caller
// before the line is split.
std::string_view trim_blanks(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// Texts of different lengths compare unequal; the cast to unsigned char keeps std::tolower defined
// for bytes above 0x7f.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// A text that is shown inside an error message, cut to a readable length.
std::string excerpt(std::string_view text) {
  constexpr std::size_t kMax = 40;
  std::string out;
  for (char c : text.substr(0, kMax)) {
    unsigned char u = static_cast<unsigned char>(c);
    // Control and non-ASCII bytes become '?', so the excerpt stays one printable line.
    out += (u >= 0x20 && u < 0x7f) ? c : '?';
  }
  if (text.size() > kMax) out += "...";
  return out;
}

// A sign, a blank or any other non-digit is refused, while leading zeros are accepted, so "007"
// gives 7.
std::expected<std::size_t, IoError> parse_content_length(std::string_view value) {
  if (value.empty() || !std::ranges::all_of(value, [](char c) { return c >= '0' && c <= '9'; })) {
    return std::unexpected(IoError{fmt::format("invalid Content-Length \"{}\"", excerpt(value))});
  }
  std::size_t length = 0;
  for (char c : value) {
    length = length * 10 + static_cast<std::size_t>(c - '0');
    // The check runs after each digit, so length never passes 64 MiB before the next multiply and
    // cannot wrap; "67108865" is refused at its last digit.
    if (length > kMaxContentLength) {
      return std::unexpected(IoError{fmt::format("Content-Length {} exceeds the limit of {} bytes",
                                                 excerpt(value), kMaxContentLength)});
    }
  }
  return length;
}

}  // namespace

std::expected<std::optional<std::string>, IoError> read_frame(std::istream& in) {
  std::optional<std::size_t> content_length;
  // Counts every header byte, newlines included, across all lines of the block, not per line.
  std::size_t header_bytes = 0;
  std::string line;
  while (true) {
    line.clear();
    bool ended_line = false;
    // Reading one byte at a time stops exactly after the blank line, so no byte of the body is
    // consumed here.
    for (int c = in.get(); c != std::char_traits<char>::eof(); c = in.get()) {
      if (++header_bytes > kMaxHeaderBytes) {
        return std::unexpected(IoError{fmt::format("message header longer than {} bytes", kMaxHeaderBytes)});
      }
      if (c == '\n') {
        ended_line = true;
        break;
      }
      line.push_back(static_cast<char>(c));
    }
    if (!ended_line) {
      // A clean end holds only when no byte of this message was read and the stream is not bad; an
      // end inside the header block is an error.
      if (header_bytes == 0 && !in.bad()) return std::optional<std::string>();
      return std::unexpected(IoError{"unexpected end of input in message header"});
    }
    // Both CRLF and a bare LF end a line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) break;

    auto colon = line.find(':');
    if (colon == std::string::npos) {
      return std::unexpected(IoError{fmt::format("invalid header line \"{}\"", excerpt(line))});
    }
    std::string_view name = trim_blanks(std::string_view(line).substr(0, colon));
    std::string_view value = trim_blanks(std::string_view(line).substr(colon + 1));
    // Lines with other names are checked for a colon but otherwise skipped.
    if (!equals_ignoring_case(name, "Content-Length")) continue;  // e.g. Content-Type
    // A second Content-Length is refused even when it carries the same value.
    if (content_length) return std::unexpected(IoError{"duplicate Content-Length header"});
    auto length = parse_content_length(value);
    if (!length) return std::unexpected(length.error());
    content_length = *length;
  }
  if (!content_length) return std::unexpected(IoError{"missing Content-Length header"});

  std::string body;
  while (body.size() < *content_length) {
    // Each piece is as large as what has arrived so far, and is read
    // straight into the string's new room without filling it first.
    const std::size_t done = body.size();
    // For 200000 bytes the pieces are 65536, 65536 and then 68928, so a header that claims 64 MiB
    // allocates no more than about twice what has arrived.
    const std::size_t piece = std::min(std::max(kBodyChunk, done), *content_length - done);
    std::size_t got = 0;
    body.resize_and_overwrite(done + piece, [&](char* data, std::size_t) {
      in.read(data + done, static_cast<std::streamsize>(piece));
      got = static_cast<std::size_t>(in.gcount());
      // The returned size keeps only the bytes actually read, so after a short read the string
      // holds no unfilled room.
      return done + got;
    });
    // A short read means the stream ended or failed inside the body.
    if (got != piece) {
      return std::unexpected(IoError{"unexpected end of input in message body"});
    }
  }
  return std::optional<std::string>(std::move(body));
}

std::expected<std::optional<Message>, IoError> read_message(std::istream& in) {
  auto frame = read_frame(in);
  if (!frame) return std::unexpected(frame.error());
  // A clean end of input passes through as an empty optional, not as an error.
  if (!*frame) return std::optional<Message>();
  auto json = parse_json_body(std::move(**frame));
  if (!json) return std::unexpected(IoError{"malformed message body: " + json.error()});
  auto message = message_from_json(std::move(*json));
  if (!message) return std::unexpected(IoError{"malformed message: " + message.error()});
  return std::optional<Message>(std::move(*message));
}

std::expected<void, IoError> write_frame(std::ostream& out, const std::string& body) {
  out << "Content-Length: " << body.size() << "\r\n\r\n";
  out.write(body.data(), static_cast<std::streamsize>(body.size()));
  out.flush();
  // The stream state is checked once after the flush, so a failure in the header, the body or the
  // flush is reported; a failed stream stays failed for later writes.
  if (!out) return std::unexpected(IoError{"failed to write a message"});
  return {};
}

std::expected<void, IoError> write_message(std::ostream& out, const Message& message) {
  // Invalid UTF-8 in a text the server built is replaced, not thrown about.
  std::string body = message_to_json(message).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return write_frame(out, body);
}

}  // namespace trovik::lsp
