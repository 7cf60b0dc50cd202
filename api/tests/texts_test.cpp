/*
 * Checks the text helpers at the edges of their fixed-size fields: padding, scanning a firmware
 * revision, and parsing and formatting addresses. The loops over case tables put a marker such as
 * '#', -1 or 0xDEADBEEF in the output before each case. A write past the given length, or a result
 * stored on failure, then shows up as a changed marker.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "firmware_revision.h"
#include "ipv4_text.h"
#include "padded_text.h"

namespace vantorlib {
namespace {

// With 30 characters in a length of 64, bytes 0 to 29 hold the text, byte 30 the NUL and bytes 31
// to 63 the 33 spaces.
TEST(PaddedText, ShortTextGetsOneNulThenSpaces) {
  const std::string text(30, 'x');
  char buffer[70];
  std::memset(buffer, '#', sizeof buffer);
  copy_padded(buffer, 64, text.c_str());
  EXPECT_EQ(std::string(buffer, 30), text);
  EXPECT_EQ(buffer[30], '\0');
  EXPECT_EQ(std::string(buffer + 31, 33), std::string(33, ' '));
  EXPECT_EQ(buffer[64], '#');  // nothing beyond length
}

TEST(PaddedText, TextThatDoesNotFitIsCutWithoutTerminator) {
  struct Case {
    const char* text;
    size_t length;
  };
  // Exactly length characters, and one more than fits.
  for (const Case& c : {Case{"abcd", 4}, Case{"abcde", 4}, Case{"abcd", 5}}) {
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    copy_padded(buffer, c.length, c.text);
    // Includes the NUL only where it fits: "abcd" in 5 compares min(5, 5) = 5 bytes, terminator
    // included, while "abcd" in 4 compares just the 4 characters.
    const size_t copied = std::min(c.length, std::strlen(c.text) + 1);
    EXPECT_EQ(std::memcmp(buffer, c.text, copied), 0) << c.text << " in " << c.length;
    // Stays inside the 8-byte buffer as long as no case has a length above 7.
    EXPECT_EQ(buffer[c.length], '#');
  }
}

TEST(PaddedText, ZeroLengthWritesNothing) {
  char buffer[2] = {'#', '#'};
  copy_padded(buffer, 0, "text");
  EXPECT_EQ(buffer[0], '#');
}

TEST(FirmwareRevision, ScansThePartNumberAndUpToThreeDigits) {
  struct Case {
    const char* text;
    bool matches;
    int32_t revision;
  };
  const Case cases[] = {
      {"6300-000917-004.012", true, 12},  {"6300-000917-004.8", true, 8},
      {"6300-000917-004.0123", true, 12},  // a fourth digit is not part of it
      {"6300-000917-004.", false, 0},     {"6300-000917-004.x1", false, 0},
      {"6300-000917-005.012", false, 0},  {"", false, 0},
  };
  for (const auto& c : cases) {
    // Short texts are followed by NULs here, but the four-digit case is exactly 20 characters and
    // fills the field without one.
    char field[20] = {};
    std::memcpy(field, c.text, std::min(sizeof field, std::strlen(c.text)));
    int32_t revision = -1;
    EXPECT_EQ(scan_firmware_revision(field, sizeof field, &revision), c.matches) << c.text;
    // A text that does not match must leave the caller's value alone, hence the -1.
    EXPECT_EQ(revision, c.matches ? c.revision : -1) << c.text;
  }
}

TEST(FirmwareRevision, FieldWithoutTerminatorIsReadWithinItsSize) {
  char field[20];
  std::memcpy(field, "6300-000917-004.0999", 20);  // 20 characters, no NUL
  int32_t revision = 0;
  // The part number and its point take 16 characters, so a size of 18 leaves "09", which is 9; one
  // digit more would give 99.
  ASSERT_TRUE(scan_firmware_revision(field, 18, &revision));
  EXPECT_EQ(revision, 9);  // the digits beyond the field's size are not read
}

TEST(Ipv4Text, ParsesFourOctetsOnly) {
  struct Case {
    const char* text;
    bool valid;
    uint32_t value;
  };
  const Case cases[] = {
      {"192.168.1.50", true, 0xC0A80132u},
      {"0.0.0.0", true, 0},
      {"255.255.255.0", true, 0xFFFFFF00u},
      {"010.001.000.009", true, 0x0A010009u},
      {"256.1.1.1", false, 0},
      {"1.2.3", false, 0},
      {"1.2.3.4.5", false, 0},
      {"1.2.3.4 ", false, 0},
      {" 1.2.3.4", false, 0},
      {"-1.2.3.4", false, 0},
      {"1..3.4", false, 0},
      {"1234.1.1.1", false, 0},
      {"a.b.c.d", false, 0},
      {"", false, 0},
  };
  for (const auto& c : cases) {
    uint32_t value = 0xDEADBEEF;
    EXPECT_EQ(parse_ipv4(c.text, &value), c.valid) << '"' << c.text << '"';
    EXPECT_EQ(value, c.valid ? c.value : 0xDEADBEEFu) << '"' << c.text << '"';
  }
  uint32_t value = 0;
  EXPECT_FALSE(parse_ipv4(nullptr, &value));
}

TEST(Ipv4Text, FormatsAddressesAndMac) {
  // The longest address has 15 characters, which with the NUL fills the buffer exactly; the MAC
  // text below needs 17 and a NUL.
  char text[16];
  format_ipv4(0xFFFFFFFFu, text);
  EXPECT_STREQ(text, "255.255.255.255");
  format_ipv4(0xC0A80101u, text);
  EXPECT_STREQ(text, "192.168.1.1");
  const uint8_t mac[6] = {0x00, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F};
  char mac_text[18];
  format_mac(mac, mac_text);
  EXPECT_STREQ(mac_text, "00:1B:2C:3D:4E:5F");
}

}  // namespace
}  // namespace vantorlib
