#endif
#else
#include
#include "missing.wgsl"
#define
#if (
