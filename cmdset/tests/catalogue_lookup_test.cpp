// The lookups through the exported interface: which row a code finds, and
// the exact bytes the bounded copy leaves in the caller's buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "tkcmdset.h"

namespace {

struct Row {
  uint16_t code;
  const char* name;
  const char* text;
};

// Builds the expected rows by including the status list with a macro that turns each entry into an
// initializer. The order of the list is kept, which the ordering test relies on, and the vector is
// built once, on the first call.
const std::vector<Row>& catalogue() {
  static const std::vector<Row> rows = {
#define TKCMDSET_STATUS(name, code, text) {code, #name, text},
#include "tkcmdset_status.def"
#undef TKCMDSET_STATUS
  };
  return rows;
}

// The length is bounded by strnlen because the copy leaves no terminator when a name fills the
// buffer. A name longer than 64 characters would come back cut and fail the comparison.
std::string name_of(uint16_t code) {
  char buffer[64];
  EXPECT_EQ(0, tkcmdset_get_error_name(code, buffer, sizeof buffer));
  return std::string(buffer, strnlen(buffer, sizeof buffer));
}

std::string text_of(uint16_t code) {
  char buffer[300];
  EXPECT_EQ(0, tkcmdset_get_error_text(code, buffer, sizeof buffer));
  return std::string(buffer, strnlen(buffer, sizeof buffer));
}

TEST(CmdsetCatalogue, RowsAreUniqueNonzeroAndDescending) {
  const auto& rows = catalogue();
  // Pins the size of the list, so adding or removing a row means changing this number too.
  ASSERT_EQ(220u, rows.size());
  std::set<std::string> names;
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_NE(0, rows[i].code);
    if (i > 0) {
      // Strictly descending codes cannot repeat, which is why only the names need a set to prove
      // them unique.
      EXPECT_LT(rows[i].code, rows[i - 1].code) << rows[i].name;
    }
    EXPECT_TRUE(names.insert(rows[i].name).second) << rows[i].name;
  }
  EXPECT_EQ(65506, rows.front().code);
  EXPECT_EQ(45529, rows.back().code);
}

TEST(CmdsetCatalogue, EveryRowIsFoundWithItsNameAndText) {
  for (const Row& row : catalogue()) {
    EXPECT_EQ(row.name, name_of(row.code));
    EXPECT_EQ(row.text, text_of(row.code));
  }
}

TEST(CmdsetCatalogue, SignedAndUnsignedFormsFindTheSameRow) {
  // As an unsigned 16-bit value, -10201 is 65536 - 10201 = 55335. In the same way -20007 becomes
  // 45529, the code of the last row.
  const int16_t signed_code = -10201;
  EXPECT_EQ("TKCMDSET_DEVICE_NOT_FOUND_ERR", name_of(static_cast<uint16_t>(signed_code)));
  EXPECT_EQ("TKCMDSET_DEVICE_NOT_FOUND_ERR", name_of(55335));
  EXPECT_EQ(name_of(static_cast<uint16_t>(-20007)), name_of(API_INVALID_LIGHTHEAD_CRC_ERR));
}

TEST(CmdsetCatalogue, CodesWithoutARowGiveTheFallbacks) {
  // The codes cover zero, a named constant that has no row, two values just below the last row's
  // 45529, and 1. The lookups still return 0 for them, so the status does not tell a fallback from
  // a match.
  for (uint16_t code : {uint16_t{0}, uint16_t{TKCMDSET_DEVICE_OPEN_FAILED}, uint16_t{45526},
                        uint16_t{45525}, uint16_t{1}}) {
    EXPECT_EQ("Unknown Error", name_of(code)) << code;
    EXPECT_EQ("No further information.", text_of(code)) << code;
  }
}

TEST(CmdsetCatalogue, LongestTextFitsAFullBufferOf250) {
  std::string text = text_of(TKCMDSET_DEVICE_NOT_FOUND_ERR);
  EXPECT_EQ(249u, text.size());
  char buffer[250];
  std::memset(buffer, 'x', sizeof buffer);
  tkcmdset_get_error_text(TKCMDSET_DEVICE_NOT_FOUND_ERR, buffer, sizeof buffer);
  EXPECT_EQ('\0', buffer[249]);
}

// A guard byte after `length` shows that the copy stays inside its bound.
TEST(CmdsetCatalogue, CopyIsBoundedAndPadded) {
  struct Case {
    uint16_t length;
    std::string expected;  // all `length` bytes
  };
  // The name has 16 characters: length 16 leaves no terminator, 17 adds one and 20 pads with four
  // zeros. Those strings are built with an explicit size, as the constructor would otherwise stop
  // at the first zero.
  const Case cases[] = {
      {0, ""},
      {5, "TKCMD"},
      {16, "TKCMDSET_CRC_ERR"},
      {17, std::string("TKCMDSET_CRC_ERR\0", 17)},
      {20, std::string("TKCMDSET_CRC_ERR\0\0\0\0", 20)},
  };
  for (const Case& c : cases) {
    // Must stay longer than the largest case length, since the guard byte is read at
    // buffer[length].
    char buffer[32];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(0, tkcmdset_get_error_name(TKCMDSET_CRC_ERR, buffer, c.length));
    EXPECT_EQ(c.expected, std::string(buffer, c.length)) << "length " << c.length;
    EXPECT_EQ('#', buffer[c.length]) << "length " << c.length;
  }
}

// 512 is 0x0200, the major version in the high byte and the minor in the low byte.
TEST(CmdsetCatalogue, VersionIs2Point0) { EXPECT_EQ(512, tkcmdset_get_dll_version()); }

}  // namespace
