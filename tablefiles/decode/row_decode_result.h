#pragma once
// What a row decoder made of the bytes it was given.
enum class RowDecodeResult {
    Ended,     // the row was read to its end (or the walk stopped at a value that ends it)
    GivenUp,   // a field ran past the row's bytes or held a length no row can: not a row
    Undecided, // a trial read ran out of the bytes it may look at before it could tell
    NotStarted // the run was stopped before the row began
};
