fn broken( {
    let x = ;
}
struct T { a: i32 }
#if
