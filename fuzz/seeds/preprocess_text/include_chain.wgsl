#include "a.wgsl"
#include "once.wgsl"
#include "once.wgsl"
#include <pkg/lib.wgsl>
#include <d.wgsl>
fn main() {}
