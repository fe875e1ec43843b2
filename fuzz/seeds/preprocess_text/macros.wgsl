#define A B
#define B A
#define F(x, y) x + y
const v = F(A, NAME) + F((1, 2), 3);
#define LONG ABC ABC ABC ABC
const w = LONG;
