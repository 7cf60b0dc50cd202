// Light-head definitions against the controller's EEPROM: which block each
// type names, what a write followed by a read returns, and the blocks that
// a read refuses.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <ctime>
#include <string>

#include "command_support.h"
#include "common/bytes.h"
#include "common/stored_block.h"

namespace {

using cmdset_test::Bytes;
using cmdset_test::error_fault;

// The identification fills all 16 characters and has no NUL, so it has to be compared with memcmp.
// Several values lose something on the way through the block: 0.0015 returns as 0.001, 42.9 as 42
// and 20 as 4.
tkcmdset_lighthead_record sample_record() {
  tkcmdset_lighthead_record record;
  std::memset(&record, 0, sizeof record);
  std::memcpy(record.identification, "LH58-IR850-00042", 16);
  for (int k = 0; k < 4; ++k) {
    tkcmdset_lighthead_channel& c = record.channel[k];
    c.tenths_a = 12.3f;
    c.thousandths_a = 0.0015f;
    c.raw = 0x01020304u * static_cast<uint32_t>(k + 1);
    c.whole = 42.9f;
    c.high_nibble = 20;
    c.low_nibble = 3;
    c.thousandths_e = 1.25f;
  }
  return record;
}

// Builds the expected stamp separately from the codec: no leading zero on day or hour, two digits
// for the minute, as in "5-Mar-2022 9:07". The month name follows LC_TIME, so the caller sets the
// locale first.
std::string stamp_now() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char month[16];
  std::strftime(month, sizeof month, "%b", &local);
  return std::to_string(local.tm_mday) + "-" + month + "-" + std::to_string(local.tm_year + 1900) +
         " " + std::to_string(local.tm_hour) + ":" + (local.tm_min < 10 ? "0" : "") +
         std::to_string(local.tm_min);
}

class CmdsetLighthead : public cmdset_test::OnEachTransport {};

TEST_P(CmdsetLighthead, WriteThenReadEachTypeAtItsAddress) {
  std::setlocale(LC_TIME, "C");
  // Indexed by type. The addresses do not rise with the type, so the order of this list is part of
  // what is tested.
  const uint16_t addresses[] = {0x2000, 0x1300, 0x2090, 0x1380};
  for (uint8_t type = 0; type < 4; ++type) {
    SCOPED_TRACE(type);
    tkcmdset_lighthead_record record = sample_record();
    // The last character runs from 'A' to 'D', so a block read from another type's address would
    // not match.
    record.identification[15] = static_cast<char>('A' + type);
    // The minute can change during the write, so the time is taken on both sides of it and either
    // text is accepted.
    const std::string before = stamp_now();
    ASSERT_EQ(0, tkcmdset_set_lighthead_data(0, type, &record));
    const std::string after = stamp_now();

    // Reading the simulator's EEPROM directly checks the address and layout without the library's
    // own read, which could otherwise hide a matching mistake in both directions.
    Bytes block = gen2().eeprom_read(addresses[type], 128);
    EXPECT_TRUE(common::stored_block_valid(block.data(), block.size(), 5));
    EXPECT_EQ(0, std::memcmp(block.data() + 8, record.identification, 16));

    tkcmdset_lighthead_record back;
    std::memset(&back, 0x5A, sizeof back);
    ASSERT_EQ(0, tkcmdset_get_lighthead_data(0, type, &back));
    EXPECT_EQ(0, std::memcmp(back.identification, record.identification, 16));
    EXPECT_TRUE(back.date_stamp == before || back.date_stamp == after) << back.date_stamp;
    // The last channel is checked because its raw word is unique: 0x01020304 x 4 = 0x04080C10.
    const tkcmdset_lighthead_channel& c = back.channel[3];
    EXPECT_EQ(12.3f, c.tenths_a);
    EXPECT_EQ(0.001f, c.thousandths_a);
    EXPECT_EQ(0x04080C10u, c.raw);
    EXPECT_EQ(42.0f, c.whole);
    EXPECT_EQ(4, c.high_nibble);
    EXPECT_EQ(3, c.low_nibble);
    EXPECT_EQ(1.25f, c.thousandths_e);
    EXPECT_EQ(0x5A, back.unused[0]);  // the record's unused bytes are not touched
  }
}

// Type 4 is the first value past the range and 255 the largest possible. The request count of zero
// shows that the type is checked before anything is sent.
TEST_P(CmdsetLighthead, OtherTypesAreRefusedWithoutATransfer) {
  tkcmdset_lighthead_record record = sample_record();
  EXPECT_EQ(API_INVALID_CHAN_ERR, tkcmdset_get_lighthead_data(0, 4, &record));
  EXPECT_EQ(API_INVALID_CHAN_ERR, tkcmdset_set_lighthead_data(0, 255, &record));
  EXPECT_EQ(0u, controller().request_count());
}

TEST_P(CmdsetLighthead, BlockOfAnotherFormatIsRefusedAndTheRecordKept) {
  // A manufacturing block (format 2) with a correct checksum is still not a
  // light-head block.
  Bytes block = gen2().eeprom_read(0, 128);
  // The copied block has to be valid as format 2, or the refusal below could come from a bad
  // checksum instead of the format.
  ASSERT_TRUE(common::stored_block_valid(block.data(), block.size(), 2));
  gen2().eeprom_write(0x2090, block);
  tkcmdset_lighthead_record record = sample_record();
  const tkcmdset_lighthead_record original = record;
  EXPECT_EQ(TKCMDSET_INVALID_LIGHTHEAD_CRC_ERR, tkcmdset_get_lighthead_data(0, 2, &record));

  block = gen2().eeprom_read(0x2000, 128);
  // One flipped bit in the last byte is enough for the block to be refused.
  block[127] ^= 0x01;
  gen2().eeprom_write(0x2000, block);
  EXPECT_EQ(TKCMDSET_INVALID_LIGHTHEAD_CRC_ERR, tkcmdset_get_lighthead_data(0, 0, &record));
  // Both refused reads were given the same record, so this single comparison shows that neither
  // wrote to it.
  EXPECT_EQ(0, std::memcmp(&original, &record, sizeof record));
}

TEST_P(CmdsetLighthead, TransferFailuresPassThrough) {
  gen2().set_head_attached(1, false);
  tkcmdset_lighthead_record record = sample_record();
  const tkcmdset_lighthead_record original = record;
  // With head 1 detached, the read of type 0 returns the controller's status, not the checksum
  // error, and leaves the record as it was.
  EXPECT_EQ(TKLIGHT_NOT_PRESENT_ERR, tkcmdset_get_lighthead_data(0, 0, &record));
  EXPECT_EQ(0, std::memcmp(&original, &record, sizeof record));

  // The fault is tied to opcode 0x54, and the write of type 2 must return its status unchanged.
  controller().set_fault(0x54, error_fault(TKEEPROM_WRITE_TIMEOUT_ERR));
  EXPECT_EQ(TKEEPROM_WRITE_TIMEOUT_ERR, tkcmdset_set_lighthead_data(0, 2, &record));
}

CMDSET_ON_EACH_TRANSPORT(CmdsetLighthead);

}  // namespace
