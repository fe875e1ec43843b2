#pragma once

namespace trovik::wgsl {

struct ParseOptions {
    bool parse_doc_comments = true;  // keep `///` and `/** */` documentation comments
};

}  // namespace trovik::wgsl
