#include "common.wgsl"
#include <pkg/lib.wgsl>
#ifdef FEATURE
const k = LIB_SCALE;
#else
const k = 1.0;
#endif
@fragment
fn main(@location(0) c: vec3<f32>) -> @location(0) vec4<f32> {
    var l: Light;
    l.color = c * k;
    return vec4<f32>(l.color * shade(), 1.0);
}
