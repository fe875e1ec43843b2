#if FEATURE && LEVEL >= 2
const a = 1;
#elif defined(NAME)
const a = 2;
#else
const a = 3;
#endif
#ifndef MISSING
#define MISSING 1
#endif
#undef MISSING
