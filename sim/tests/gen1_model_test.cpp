// The first-generation model at the frame level: what the library tests
// cannot see from outside (framing of foreign bytes, power-up, the state
// file).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/bytes.h"
#include "common/crc.h"
#include "common/stored_block.h"
#include "vantorsim/gen1_model.h"

namespace {

using vantorsim::Transport;

// Builds a request: 0xC5, opcode, argument count, sequence, arguments, then a big-endian CRC-16
// over everything before it. Without arguments that makes 4 + 0 + 2 = 6 bytes. The count is a
// single byte, so more than 255 arguments would not fit it.
std::vector<uint8_t> request(uint8_t opcode, uint8_t sequence, std::vector<uint8_t> arguments) {
  std::vector<uint8_t> frame(4 + arguments.size() + 2);
  frame[0] = 0xC5;
  frame[1] = opcode;
  frame[2] = static_cast<uint8_t>(arguments.size());
  frame[3] = sequence;
  std::copy(arguments.begin(), arguments.end(), frame.begin() + 4);
  common::store_be16(&frame[4 + arguments.size()],
                     common::crc16_arc(frame.data(), 4 + arguments.size()));
  return frame;
}

// Frames what the TCP face would take from the stream, and the answer.
std::vector<uint8_t> exchange(vantorsim::Model& model, const std::vector<uint8_t>& stream,
                              size_t* consumed) {
  // Starts true so that the check below passes only if the model itself writes false.
  bool garbage = true;
  *consumed = model.tcp_frame_length(stream.data(), stream.size(), &garbage);
  EXPECT_FALSE(garbage);
  vantorsim::Request req;
  vantorsim::Answer answer;
  // A request that fails to decode is never handled. The answer that decode was given then goes to
  // encode as it stands, and that is how a rejection gets its frame.
  if (model.decode(Transport::Tcp, stream.data(), *consumed, &req, &answer))
    model.handle(req, &answer);
  // The buffer has to offer the largest frame before encode writes into it; the length encode
  // returns then cuts it down.
  std::vector<uint8_t> frame(vantorsim::kMaxFrame);
  frame.resize(model.encode(Transport::Tcp, req, answer, frame.data()));
  return frame;
}

TEST(Gen1Model, AnswersForeignAndDamagedBytesWithOneWholeRejection) {
  auto model = vantorsim::make_gen1_model();
  std::vector<uint8_t> damaged = request(0x01, 9, {});
  // One flipped bit in the CRC leaves the length byte intact, so the frame is still cut at its
  // proper end and fails only on its check.
  damaged.back() ^= 1;
  const std::vector<std::vector<uint8_t>> cases = {
      {0x00, 0x99, common::crc8(std::vector<uint8_t>{0x00, 0x99}.data(), 2)},
      damaged,
  };
  for (const auto& stream : cases) {
    size_t consumed = 0;
    std::vector<uint8_t> answer = exchange(*model, stream, &consumed);
    // The whole stream must go in one step, 3 bytes for the foreign frame and 6 for the damaged
    // one. Bytes left over would be framed again and draw a second rejection.
    EXPECT_EQ(consumed, stream.size());
    ASSERT_EQ(answer.size(), 120u);
    EXPECT_EQ(answer[0], 0x5C);
    EXPECT_EQ(answer[1], 0);  // no sequence echoed
    EXPECT_EQ(answer[2], 0xFF);
    EXPECT_EQ(common::load_be16(&answer[3]), 65535);
    // The CRC fills the last two of the 120 bytes and covers the 118 before them, so a rejection
    // is checked like a normal answer.
    EXPECT_EQ(common::load_be16(&answer[118]), common::crc16_arc(answer.data(), 118));
  }
}

TEST(Gen1Model, WaitsForAWholeFrameAndEchoesItsSequence) {
  auto model = vantorsim::make_gen1_model();
  std::vector<uint8_t> status = request(0x01, 77, {});
  bool garbage = false;
  // Two bytes end before the length byte at index 2, and the next call lacks only the last CRC
  // byte. Both must give 0, which means wait for more.
  EXPECT_EQ(model->tcp_frame_length(status.data(), 2, &garbage), 0u);
  EXPECT_EQ(model->tcp_frame_length(status.data(), status.size() - 1, &garbage), 0u);
  size_t consumed = 0;
  std::vector<uint8_t> answer = exchange(*model, status, &consumed);
  EXPECT_EQ(consumed, status.size());
  EXPECT_EQ(answer[1], 77);
  EXPECT_EQ(answer[2], 0x01);
  EXPECT_EQ(common::load_be16(&answer[3]), 0);
  EXPECT_EQ(answer[5], 2);
}

TEST(Gen1Model, PowersUpFromTheChannelBlock) {
  auto model = vantorsim::make_gen1_model();
  std::vector<uint8_t> block = model->eeprom_read(512, 256);
  // The factory block has to be sound before it is edited, or a failure further down could come
  // from the starting bytes.
  ASSERT_TRUE(common::stored_block_valid(block.data(), block.size(), 4));
  // Output 2 becomes a falling-edge train on input 1.
  block[136] = 1;
  block[137] = 0;
  block[138] = 33;
  common::store_be16(&block[156], 4);
  // The seal must come after the last edit, because it is made over the bytes as they then stand.
  common::stored_block_seal(block.data(), block.size());

  char path[] = "/tmp/gen1-state-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  // mkstemp is used only to find an unused name. Its empty file is removed so that the first model
  // starts with no state file at all.
  unlink(path);
  vantorsim::Gen1Options options;
  options.state_file = path;
  // This model lives only for the statement, so nothing but the state file can carry the block
  // over to the next one.
  make_gen1_model(options)->eeprom_write(512, block);

  auto restarted = make_gen1_model(options);
  EXPECT_EQ(restarted->eeprom_read(512, 256), block);
  // No call after construction sets up an output or a trigger map, so these values can only come
  // from the stored block. The big-endian word written at offset 156 returns here as the count of
  // 4.
  EXPECT_EQ(restarted->output(2).mode, vantorsim::Gen1RunMode::Train);
  EXPECT_EQ(restarted->output(2).count, 4);
  EXPECT_EQ(restarted->trigger_map(1), (vantorsim::Gen1TriggerMap{3, 0}));
  EXPECT_EQ(restarted->trigger_map(2), (vantorsim::Gen1TriggerMap{0, 0}));
  unlink(path);
}

}  // namespace
