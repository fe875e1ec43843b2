#pragma once
// The text of an open document, exactly as the editor last sent it.
//
// The text lives in one shared, immutable string: when preprocessing leaves
// a document as it is, its analysis parses that very string instead of a
// copy, so a large document is held once and not twice.

#include <memory>
#include <string>
#include <string_view>

namespace trovik::lsp {

class DocumentText {
public:
    DocumentText() : text_(std::make_shared<const std::string>()) {}
    DocumentText(std::string text) : text_(std::make_shared<const std::string>(std::move(text))) {}
    DocumentText(const char* text) : DocumentText(std::string(text)) {}

    const std::string& str() const { return *text_; }
    operator std::string_view() const { return *text_; }
    // The string itself, for a reader that keeps it beyond the next update.
    const std::shared_ptr<const std::string>& shared() const { return text_; }

    friend bool operator==(const DocumentText& a, std::string_view b) { return a.str() == b; }

private:
    std::shared_ptr<const std::string> text_;  // never null
};

}  // namespace trovik::lsp
