// The message of the fatal I/O error a statement raises, for the tests of fatal errors.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "textio/io.h"

namespace textio_test {

// Runs `statement` and gives the message of the FatalIoError it throws. A statement that ends
// without one fails the test and gives an empty message.
template <class Statement>
std::string fatal_message(Statement&& statement) {
  try {
    statement();
  } catch (const textio::FatalIoError& e) {
    return e.what();
  }
  ADD_FAILURE() << "no fatal error";
  return {};
}

}  // namespace textio_test
