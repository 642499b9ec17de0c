// The steps of the BI_RLE8 row coder's dynamic program as the path records them, and what
// each does to absolute stretches.
#pragma once

#include <array>
#include <cstdint>

namespace quintorel::rle8 {

// The states between pieces: closed, the cheapest of the three with an open stretch ended
// there (so one stretch may end where the next begins); an absolute stretch open of even
// length; one open of odd length.
enum State : std::uint8_t { kClosed = 0, kEven = 1, kOdd = 2 };

// How a piece was coded, from which state: the step's kind times 4 plus the state before.
enum Kind : std::uint8_t {
  kRuns = 0,             // the whole piece as runs (single indices and pairs as runs of 1, 2)
  kOpen = 1,             // a new absolute stretch holds the whole piece
  kRunsThenOpen = 2,     // runs, then the piece's last pixel begins an absolute stretch
  kExtend = 3,           // the open stretch takes the whole piece
  kAbsorbCloseRuns = 4,  // the open stretch takes the first pixel and ends; the rest as runs
};

constexpr std::uint32_t step(Kind kind, std::uint32_t from) { return kind * 4 + from; }

// What each step does to absolute stretches: leaves one open after the piece, begins one (at
// the piece's first pixel or at its last), ends one after the piece's first pixel. One left
// open ends where the piece after it does not take it on (its step is from the closed state),
// or at the row's end.
struct Switches {
  std::uint8_t leavesOpen, begins, beginsAtLast, endsAfterFirst;
};
inline constexpr auto kSwitches = [] {
  std::array<Switches, 20> table{};
  for (std::uint32_t from = 0; from < 3; ++from) {
    table[step(kRuns, from)] = {0, 0, 0, 0};
    table[step(kOpen, from)] = {1, 1, 0, 0};
    table[step(kRunsThenOpen, from)] = {1, 1, 1, 0};
    table[step(kExtend, from)] = {1, 0, 0, 0};
    table[step(kAbsorbCloseRuns, from)] = {0, 0, 0, 1};
  }
  return table;
}();

}  // namespace quintorel::rle8
