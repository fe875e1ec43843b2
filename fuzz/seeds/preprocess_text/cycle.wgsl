#include "c1.wgsl"
