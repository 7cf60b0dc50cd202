/*
 * Checks the status catalogue through the exported lookup functions, without opening a port. Two
 * helpers fetch a code's name and text, and the tests cover listed codes, fallbacks and buffer
 * limits.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kdx8.h"

namespace {

// EXPECT is used because gtest's ASSERT macros need a function that returns void.
std::string name_of(uint16_t code) {
  char buffer[KDX8_ERROR_TEXT_SIZE];
  EXPECT_EQ(kdx8_get_error_name(code, buffer, sizeof buffer), 0);
  return buffer;
}

std::string text_of(uint16_t code) {
  char buffer[KDX8_ERROR_TEXT_SIZE];
  EXPECT_EQ(kdx8_get_error_text(code, buffer, sizeof buffer), 0);
  return buffer;
}

TEST(KadrelwireCatalogue, EveryCodeHasItsOwnNameAndAText) {
  struct Row {
    uint16_t code;
    const char* name;
  };
  // The rows expand from the .def list, so a status added there is tested without a change here.
  const Row rows[] = {
#define KDX8_STATUS(name, code, text) {code, #name},
#include "kdx8_status.def"
#undef KDX8_STATUS
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(name_of(row.code), row.name);
    std::string text = text_of(row.code);
    EXPECT_FALSE(text.empty());
    EXPECT_LT(text.size(), 400u);
    // The fallback text here would mean that a listed code has no text of its own.
    EXPECT_NE(text, "No further information.");
  }
}

TEST(KadrelwireCatalogue, UnknownCodesAndSuccessHaveFallbacks) {
  EXPECT_EQ(name_of(0), "KDX8_OK");
  for (uint16_t code : {uint16_t{1}, uint16_t{55329}, uint16_t{45536}}) {
    EXPECT_EQ(name_of(code), "Unknown Error");
    EXPECT_EQ(text_of(code), "No further information.");
  }
}

TEST(KadrelwireCatalogue, ShortBuffersGetACutTerminatedText) {
  char buffer[8];
  std::memset(buffer, 'x', sizeof buffer);
  // Length 5 holds the four characters of "KDX8" and the terminator, so index 5 must keep its 'x'.
  ASSERT_EQ(kdx8_get_error_name(KDX8_TIMEOUT_ERR, buffer, 5), 0);
  EXPECT_STREQ(buffer, "KDX8");
  EXPECT_EQ(buffer[5], 'x');  // nothing written past the length given
  EXPECT_EQ(kdx8_get_error_text(KDX8_TIMEOUT_ERR, buffer, 0), KDX8_INVALID_ARGUMENT_ERR);
  EXPECT_EQ(kdx8_get_error_text(KDX8_TIMEOUT_ERR, nullptr, 10), KDX8_INVALID_ARGUMENT_ERR);
}

TEST(KadrelwireCatalogue, VersionNeedsNoPort) { EXPECT_EQ(kdx8_get_dll_version(), 0x0100); }

}  // namespace
