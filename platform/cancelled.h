// What work throws when it gives up because it was cancelled.
#pragma once

#include <exception>

namespace quintorel {

// Thrown by work that gave up because it was cancelled; it is no failure and shows nothing.
class Cancelled : public std::exception {
 public:
  const char* what() const noexcept override { return "cancelled"; }
};

}  // namespace quintorel
