#pragma once

// Puts standard input and output into binary mode where the platform
// distinguishes text mode, so that "\r\n" in framing passes unchanged.

namespace trovik::lsp {

void set_binary_stdio();

}  // namespace trovik::lsp
