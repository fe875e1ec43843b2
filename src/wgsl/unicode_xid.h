#pragma once
// Unicode identifier classes (XID_Start, XID_Continue) used by the lexer.

namespace trovik::wgsl {

bool is_xid_start(char32_t c);
bool is_xid_continue(char32_t c);

}  // namespace trovik::wgsl
