#define SCALE 2.0
#define MUL(a, b) ((a) * (b))
struct S {
    a: f32,
    b: vec2<f32>,
}
fn f(s: S) -> f32 {
    let x = MUL(s.a, SCALE);
    if (x > 1.0) {
        return x;
    }
    return s.b.x;
}
