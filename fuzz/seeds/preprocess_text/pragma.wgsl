#pragma once
#pragma other
#warning x
# define SPACED 1
#   ifdef SPACED
ok
#endif
