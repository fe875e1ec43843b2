/*
 * Runs the server's message loop over a Connection, with a Workspace built from the initialize
 * params. Requests go through dispatch_request, which tries each feature method in turn via
 * try_request and answers with a result, an invalid-params error or method-not-found.
 * Notifications go through handle_notification: open, change, save and close update the workspace,
 * then publish diagnostics for the document and for the open documents that watched its file.
 * Every failed send ends the loop with the disconnected-channel error. Root selection, tolerant
 * initialize decoding and word lookup are also here.
 */
#include "lsp/server.h"

#include <system_error>
#include <variant>

#include "lsp/compile.h"
#include "lsp/feature_requests.h"
#include "lsp/log_targets.h"
#include "lsp/logger/logger.h"
#include "lsp/path_text.h"
#include "lsp/position_encoding.h"
#include "lsp/protocol/did_change_text_document_params.h"
#include "lsp/protocol/did_close_text_document_params.h"
#include "lsp/protocol/did_open_text_document_params.h"
#include "lsp/protocol/did_save_text_document_params.h"
#include "lsp/protocol/publish_diagnostics_params.h"
#include "lsp/transport/channel.h"
#include "preprocess/file_io.h"
#include "preprocess/text.h"

namespace trovik::lsp {
namespace {

// Used as a plain prefix test: only URIs starting with it are turned into filesystem paths, for a
// save and for the workspace root.
constexpr std::string_view kFileScheme = "file://";

// Every failed send reports this one text, so the caller of run_server cannot tell which send
// failed.
ServerError send_error() { return ServerError{std::string(kDisconnectedChannelMessage)}; }

std::expected<void, ServerError> send(const Sender<Message>& sender, Message message) {
    // A false result from the sender becomes the disconnected-channel error, and the caller
    // returns it at once.
    if (!sender.send(std::move(message))) return std::unexpected(send_error());
    return {};
}

// Tries one method of the request table: nothing when the method differs,
// otherwise the response (the answer, or -32602 when the params do not
// decode). Gives the request back through `request` when it did not match.
template <typename Params, typename Answer>
std::optional<Response> try_request(Request& request, std::string_view method, Answer&& answer) {
    // cast_request consumes the request; on a method mismatch it hands it back in error(), and it
    // is moved back into `request` so that the next try in dispatch_request still sees the
    // original id and params.
    auto cast = cast_request<Params>(std::move(request), method);
    if (!cast) {
        request = std::move(cast.error());
        return std::nullopt;
    }
    // The method matched but decoding failed; the decoder's message goes into the error text.
    if (!cast->params) {
        return make_error_response(std::move(cast->id), error_code::kInvalidParams,
                                   "invalid params: " + cast->params.error().message);
    }
    // The answer is called only with params that decoded; its return value becomes the result.
    return make_result_response(std::move(cast->id), answer(*cast->params));
}

// The workspace is const here: requests only read documents, and all updates come from
// notifications.
Response dispatch_request(const Workspace& w, Request request) {
    // The methods in the order in which they are tried; each line wires in
    // one feature.
    if (auto r = try_request<TextDocumentPositionParams>(request, "textDocument/definition",
                                                         [&](const auto& p) { return answer_definition(w, p); }))
        return std::move(*r);
    if (auto r = try_request<TextDocumentPositionParams>(request, "textDocument/hover",
                                                         [&](const auto& p) { return answer_hover(w, p); }))
        return std::move(*r);
    if (auto r = try_request<DocumentSymbolParams>(request, "textDocument/documentSymbol",
                                                   [&](const auto& p) { return answer_document_symbols(w, p); }))
        return std::move(*r);
    if (auto r = try_request<CompletionParams>(request, "textDocument/completion",
                                               [&](const auto& p) { return answer_completion(w, p); }))
        return std::move(*r);
    if (auto r = try_request<SemanticTokensParams>(request, "textDocument/semanticTokens/full",
                                                   [&](const auto& p) { return answer_semantic_tokens(w, p); }))
        return std::move(*r);
    if (auto r = try_request<FoldingRangeParams>(request, "textDocument/foldingRange",
                                                 [&](const auto& p) { return answer_folding_ranges(w, p); }))
        return std::move(*r);
    if (auto r = try_request<DocumentFormattingParams>(request, "textDocument/formatting",
                                                       [&](const auto& p) { return answer_formatting(w, p); }))
        return std::move(*r);
    // The id is still usable here because every unmatched try moved the request back.
    return make_error_response(std::move(request.id), error_code::kMethodNotFound, "method not found");
}

// Tries one method of the notification table: nothing when the method
// differs (the notification comes back through `notification`), otherwise
// the outcome of its effect; params that do not decode drop it with a
// warning.
template <typename Params, typename Effect>
std::optional<std::expected<void, ServerError>> try_notification(Notification& notification, std::string_view method,
                                                                 Effect&& effect) {
    // Same hand-back scheme as try_request: a mismatch restores `notification` for the next try.
    auto cast = cast_notification<Params>(std::move(notification), method);
    if (!cast) {
        notification = std::move(cast.error());
        return std::nullopt;
    }
    // A notification whose params do not decode gives success, so a bad notification never ends
    // the loop.
    if (!*cast) {
        log_warn(kLogTargetServer, "dropped {} notification: invalid params: {}", method, cast->error().message);
        return std::expected<void, ServerError>{};
    }
    // The effect gets the params by mutable reference, so it can move the document text out
    // instead of copying it.
    return effect(**cast);
}

// Publishes fresh diagnostics for every open document that watched `file`
// in its last run, other than `uri`, re-analysing each from its own text.
std::expected<void, ServerError> refresh_watching(Connection& k, Workspace& w, const std::string& uri,
                                                  const std::optional<std::filesystem::path>& file) {
    // A document with no file on disk cannot be watched, so there is nothing to refresh.
    if (!file) return {};
    for (const std::string& watching : documents_watching(w, *file, uri)) {
        // Each watcher is re-run from its own text, so it picks up the updated or reread content
        // of `file`.
        std::vector<Diagnostic> diagnostics = refresh_document(w, watching);
        auto sent =
            send_diagnostics(k.sender, watching, document_positions(w, watching).each_to_client(std::move(diagnostics)));
        // The first failed send stops the loop; the remaining watchers stay unpublished.
        if (!sent) return sent;
    }
    return {};
}

// Updates the document and publishes its diagnostics, then those of the
// documents that include it.
std::expected<void, ServerError> update_and_publish(Connection& k, Workspace& w, const std::string& uri,
                                                    std::string text) {
    // Diagnostics are converted to the client's position encoding through the document's own
    // positions before sending.
    std::vector<Diagnostic> diagnostics = update_document(w, uri, std::move(text));
    auto sent = send_diagnostics(k.sender, uri, document_positions(w, uri).each_to_client(std::move(diagnostics)));
    if (!sent) return sent;
    // Watchers are refreshed only after this document's update, so their runs see its new text.
    return refresh_watching(k, w, uri, document_file(w, uri));
}

// Forgets the document and clears its diagnostics in the client; the
// documents that include it now read its file from disk again.
std::expected<void, ServerError> close_and_publish(Connection& k, Workspace& w, const std::string& uri) {
    // The file is looked up before closing, while the workspace still knows the document.
    const std::optional<std::filesystem::path> file = document_file(w, uri);
    close_document(w, uri);
    // An empty list clears this document's diagnostics in the client.
    auto sent = send_diagnostics(k.sender, uri, {});
    if (!sent) return sent;
    return refresh_watching(k, w, uri, file);
}

std::expected<void, ServerError> did_save(Connection& k, Workspace& w, const std::string& uri) {
    if (!uri.starts_with(kFileScheme)) return {};
    const std::optional<std::filesystem::path> path = uri_to_path(uri);
    // A URI that does not map to a path is ignored, just like a non-file scheme.
    if (!path) return {};
    auto text = preprocess::read_text_file(*path);
    // Missing, unreadable or not UTF-8: the document is left as it is, but
    // the documents that include the file see what became of it.
    if (!text) return refresh_watching(k, w, uri, path);
    // The text read from disk replaces the document's text, as a didChange would.
    return update_and_publish(k, w, uri, std::move(*text));
}

std::expected<void, ServerError> handle_notification(Connection& k, Workspace& w, Notification n) {
    // The text sent with didOpen becomes the document's content.
    if (auto r = try_notification<DidOpenTextDocumentParams>(n, "textDocument/didOpen", [&](auto& p) {
            return update_and_publish(k, w, p.text_document.uri.str(), std::move(p.text_document.text));
        }))
        return *r;
    if (auto r = try_notification<DidChangeTextDocumentParams>(
            n, "textDocument/didChange", [&](auto& p) -> std::expected<void, ServerError> {
                // An empty change list leaves everything as it is; otherwise the last change's
                // text is taken as the whole new content.
                if (p.content_changes.empty()) return {};
                return update_and_publish(k, w, p.text_document.uri.str(), std::move(p.content_changes.back().text));
            }))
        return *r;
    if (auto r = try_notification<DidSaveTextDocumentParams>(
            n, "textDocument/didSave", [&](auto& p) { return did_save(k, w, p.text_document.uri.str()); }))
        return *r;
    if (auto r = try_notification<DidCloseTextDocumentParams>(
            n, "textDocument/didClose", [&](auto& p) { return close_and_publish(k, w, p.text_document.uri.str()); }))
        return *r;
    return {};  // every other notification is dropped
}

}  // namespace

std::filesystem::path root_from_params(const InitializeParams& params) {
    if (params.root_uri && params.root_uri->str().starts_with(kFileScheme)) {
        if (auto path = uri_to_path(params.root_uri->str())) return *path;
    }
    if (params.root_path) return path_from_text(*params.root_path);
    // The error_code overload keeps a failing current_path from throwing; the failure gives the
    // empty path instead.
    std::error_code error;
    std::filesystem::path current = std::filesystem::current_path(error);
    if (error) return {};
    return current;
}

// Full decoding comes first; the field-by-field salvage below runs only when it fails.
InitializeParams decode_initialize_params(const nlohmann::json& json) {
    auto decoded = decode<InitializeParams>(json);
    if (decoded) return std::move(*decoded);
    log_warn(kLogTargetMain, "invalid initialize params: {}", decoded.error().message);
    InitializeParams params;
    // A non-object gives default params, with no root and no encodings.
    if (!json.is_object()) return params;
    if (const auto uri = json.find("rootUri"); uri != json.end() && uri->is_string()) {
        // Uri::parse gives nothing for text that is not URI syntax, so a malformed rootUri leaves
        // root_uri empty, and root_from_params then uses rootPath.
        params.root_uri = Uri::parse(uri->get_ref<const std::string&>());
    }
    if (const auto path = json.find("rootPath"); path != json.end() && path->is_string()) {
        params.root_path = path->get<std::string>();
    }
    if (const auto capabilities = json.find("capabilities"); capabilities != json.end()) {
        // The capabilities value is passed on whatever its JSON type, so client_position_encodings
        // decides what it can use.
        params.position_encodings = client_position_encodings(*capabilities);
    }
    return params;
}

std::optional<std::string_view> word_at_position(std::string_view text, std::uint32_t line, std::uint32_t character) {
    preprocess::LineReader lines(text);
    std::string_view current;
    // Lines are counted from 0; if the text runs out before reaching `line`, there is no word.
    for (std::uint32_t number = 0;; ++number) {
        if (!lines.next(current)) return std::nullopt;
        if (number == line) break;
    }
    // A cursor at or past the end gives nothing, even when it sits just after a word at the end of
    // the line.
    if (character >= current.size()) return std::nullopt;
    // The run is widened both ways from `character`. For example, in "let x = foo;" with character
    // 9, start moves back to 8 and end moves forward to 11, giving "foo".
    std::size_t start = character;
    while (start > 0 && preprocess::is_identifier_byte(current[start - 1])) --start;
    std::size_t end = character;
    while (end < current.size() && preprocess::is_identifier_byte(current[end])) ++end;
    // Neither the byte at the cursor nor the one before it is an identifier byte.
    if (start == end) return std::nullopt;
    return current.substr(start, end - start);
}

std::expected<void, ServerError> publish_diagnostics(const Sender<Message>& sender, const Workspace& workspace,
                                                     std::string_view uri) {
    // Uses the document's stored diagnostics, converted to client positions the same way as the
    // update path.
    return send_diagnostics(sender, uri,
                            document_positions(workspace, uri).each_to_client(document_diagnostics(workspace, uri)));
}

std::expected<void, ServerError> send_diagnostics(const Sender<Message>& sender, std::string_view uri,
                                                  std::vector<Diagnostic> diagnostics) {
    std::optional<Uri> parsed = Uri::parse(uri);
    // The fallback URI keeps the notification well-formed when the document's URI does not parse.
    if (!parsed) parsed = Uri::parse("file:///unknown");
    nlohmann::json params;
    to_json(params, PublishDiagnosticsParams{.uri = std::move(*parsed), .diagnostics = std::move(diagnostics),
                                             .version = std::nullopt});
    return send(sender, Notification{.method = "textDocument/publishDiagnostics", .params = std::move(params)});
}

std::expected<void, ServerError> run_server(Connection& connection, InitializeParams params,
                                            const ServerOptions& options) {
    // The root must be known before the config is loaded, and the position encoding is chosen once
    // from what the client offered.
    Workspace workspace(root_from_params(params));
    workspace.position_encoding = choose_position_encoding(params.position_encodings);
    load_workspace_config(workspace);
    log_info(kLogTargetServer, "trovik LSP server started");

    // recv giving nothing means the incoming channel closed, which ends the loop as a success.
    while (std::optional<Message> message = connection.receiver.recv()) {
        if (auto* request = std::get_if<Request>(&*message)) {
            // Every request passes through shutdown handling first: an error ends the loop with
            // its message, and true means shutdown finished.
            auto shutdown = handle_shutdown(connection, *request, options.exit_wait);
            if (!shutdown) return std::unexpected(ServerError{std::move(shutdown.error().message)});
            if (*shutdown) return {};
            // Any other request is answered; a failed send ends the loop.
            auto sent = send(connection.sender, dispatch_request(workspace, std::move(*request)));
            if (!sent) return sent;
        } else if (auto* notification = std::get_if<Notification>(&*message)) {
            // Notification handling fails only when a diagnostics send fails.
            auto handled = handle_notification(connection, workspace, std::move(*notification));
            if (!handled) return handled;
        }
        // Responses from the client are dropped: the server sends no requests.
    }
    // A channel that closes without a shutdown request also counts as success.
    return {};
}

}  // namespace trovik::lsp
