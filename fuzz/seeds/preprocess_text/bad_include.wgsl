#include "bad.wgsl"
#include "self.wgsl"
