// What a reader of the command line gives back: the value it read, or the
// ending that stands in its place, the report with which the program ends.
// An Ending has a Kind whose None means that the value holds.
#pragma once

template <typename Value, typename Ending>
struct ValueOrEnding {
  Value value{};
  Ending ending{};
  bool Ends() const { return ending.kind != Ending::Kind::None; }
};
