// EEPROM and memory transfers: how a block is cut into commands on each
// transport, what the address fields carry, and what a failure leaves.
#include <gtest/gtest.h>

#include <cstring>

#include "command_support.h"
#include "common/bytes.h"

namespace {

using cmdset_test::Bytes;
using cmdset_test::opcode_of;
using cmdset_test::payload_of;

// One chunk as the controller saw it: the address field and the length.
struct Chunk {
  // Taken from the first four payload bytes, so it is the address the library sent, after any
  // cutting or masking, and not the caller's argument.
  uint32_t address;
  uint16_t length;
  bool operator==(const Chunk& other) const {
    return address == other.address && length == other.length;
  }
};

// Lets a failed EXPECT_EQ on chunk lists print readable pairs. Numbers come out in decimal, so
// {0x2068, 24} shows as {8296, 24}.
std::ostream& operator<<(std::ostream& out, const Chunk& chunk) {
  return out << "{" << chunk.address << ", " << chunk.length << "}";
}

// Reads fit a small request and writes need a large one; on TCP the report
// byte of a port never opened over USB is 0.
uint8_t expected_report_id(const vantorsim::LoggedRequest& request) {
  if (request.transport == vantorsim::Transport::Tcp) return 0;
  // The conditional binds more loosely than ||, so both comparisons form its condition: memory
  // writes (0x52) and EEPROM writes (0x54) expect report 2, other opcodes report 1.
  return opcode_of(request) == 0x52 || opcode_of(request) == 0x54 ? 2 : 1;
}

// Picks one opcode out of the log and keeps the order of sending, so a test that writes and reads
// back can check each direction separately. The report byte is checked on the way, for matching
// requests only.
std::vector<Chunk> chunks_of(const std::vector<vantorsim::LoggedRequest>& requests,
                             uint8_t opcode) {
  std::vector<Chunk> chunks;
  for (const auto& request : requests) {
    if (opcode_of(request) != opcode) continue;
    EXPECT_EQ(expected_report_id(request), request.bytes[0]);
    Bytes payload = payload_of(request);
    // A block request starts with a big-endian address and length: 00 00 20 68 00 18 becomes
    // {0x2068, 24}. The write data behind these six bytes is ignored here.
    chunks.push_back({common::load_be32(payload.data()), common::load_be16(payload.data() + 4)});
  }
  return chunks;
}

// The step of 7 is odd, so values repeat only after 256 bytes. A chunk stored at the wrong offset
// or in the wrong order therefore shows up in the comparison. Seed 1 gives 1, 8, 15, 22, 29.
Bytes pattern(size_t length, uint8_t seed) {
  Bytes bytes(length);
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7);
  return bytes;
}

class CmdsetBlockTransfer : public cmdset_test::OnEachTransport {};

TEST_P(CmdsetBlockTransfer, EepromReadIsCutToTheResponseCapacity) {
  Bytes expected = gen2().eeprom_read(0, 128);
  Bytes buffer(128);
  ASSERT_EQ(0, tkcmdset_read_eemem_block(0, 0, buffer.data(), 128));
  EXPECT_EQ(expected, buffer);
  // Each chunk starts where the previous one ended, and the lengths add up to the request: 110 +
  // 18 over TCP and 118 + 10 over USB, both 128.
  std::vector<Chunk> want =
      tcp() ? std::vector<Chunk>{{0, 110}, {110, 18}} : std::vector<Chunk>{{0, 118}, {118, 10}};
  EXPECT_EQ(want, chunks_of(requests(), 0x55));
}

TEST_P(CmdsetBlockTransfer, EepromWriteIsCutToTheRequestCapacity) {
  Bytes data = pattern(128, 3);
  ASSERT_EQ(0, tkcmdset_write_eemem_block(0, 0x2000, data.data(), 128));
  EXPECT_EQ(data, gen2().eeprom_read(0x2000, 128));
  // Write chunks are six bytes shorter than EEPROM read chunks, the size of the address and length
  // that travel with the data. Over TCP, 0x2000 + 104 = 0x2068, which leaves 24 bytes.
  std::vector<Chunk> want = tcp() ? std::vector<Chunk>{{0x2000, 104}, {0x2068, 24}}
                                  : std::vector<Chunk>{{0x2000, 112}, {0x2070, 16}};
  EXPECT_EQ(want, chunks_of(requests(), 0x54));
}

TEST_P(CmdsetBlockTransfer, MemoryBlocksRoundTripWithFullAddresses) {
  Bytes data = pattern(300, 11);
  ASSERT_EQ(0, tkcmdset_write_mem_block(0, 0x12345678, data.data(), 300));
  Bytes back(300);
  ASSERT_EQ(0, tkcmdset_read_mem_block(0, 0x12345678, back.data(), 300));
  EXPECT_EQ(data, back);
  // One list serves both directions, because memory reads are cut to the same size as memory
  // writes, unlike EEPROM reads. Over USB, 300 bytes split into 112 + 112 + 76.
  std::vector<Chunk> want =
      tcp() ? std::vector<Chunk>{{0x12345678, 104}, {0x123456E0, 104}, {0x12345748, 92}}
            : std::vector<Chunk>{{0x12345678, 112}, {0x123456E8, 112}, {0x12345758, 76}};
  EXPECT_EQ(want, chunks_of(requests(), 0x52));
  EXPECT_EQ(want, chunks_of(requests(), 0x53));
}

TEST_P(CmdsetBlockTransfer, WriteChunksArePaddedToTheFullPayload) {
  Bytes data = pattern(5, 1);
  ASSERT_EQ(0, tkcmdset_write_eemem_block(0, 0x2000, data.data(), 5));
  ASSERT_EQ(1u, requests().size());
  Bytes payload = payload_of(requests()[0]);
  Bytes want = {0x00, 0x00, 0x20, 0x00, 0x00, 0x05};
  want.insert(want.end(), data.begin(), data.end());
  // Eleven bytes are in use, six of header and five of data, and the remaining 107 must be zero.
  // Over TCP the payload keeps its logged size, so the comparison also pins the frame length at
  // 118.
  want.resize(118, 0);
  payload.resize(tcp() ? payload.size() : 118);  // a USB report pads on to 119
  EXPECT_EQ(want, payload);
}

TEST_P(CmdsetBlockTransfer, EepromAddressesKeepOnlyTheirLow16Bits) {
  Bytes data = pattern(4, 9);
  ASSERT_EQ(0, tkcmdset_write_eemem_block(0, 0x12000, data.data(), 4));
  Bytes back(4);
  ASSERT_EQ(0, tkcmdset_read_eemem_block(0, 0xFFFF2000, back.data(), 4));
  EXPECT_EQ(data, back);
  EXPECT_EQ(data, gen2().eeprom_read(0x2000, 4));
  // Both logged requests, the write to 0x12000 and the read from 0xFFFF2000, must carry 0x2000.
  // This shows that the upper half is dropped before sending and not by the controller.
  for (const auto& request : requests()) {
    EXPECT_EQ((Bytes{0x00, 0x00, 0x20, 0x00}), cmdset_test::payload_head(request, 4));
  }
}

// The port is open and the pointer is valid, so the zero length alone decides the outcome: success
// without a request.
TEST_P(CmdsetBlockTransfer, LengthZeroSendsNothing) {
  uint8_t byte = 0;
  EXPECT_EQ(0, tkcmdset_read_eemem_block(0, 0, &byte, 0));
  EXPECT_EQ(0, tkcmdset_write_eemem_block(0, 0, &byte, 0));
  EXPECT_EQ(0, tkcmdset_read_mem_block(0, 0, &byte, 0));
  EXPECT_EQ(0, tkcmdset_write_mem_block(0, 0, &byte, 0));
  EXPECT_EQ(0u, controller().request_count());
}

// The controller refuses the chunk that runs past its EEPROM; the chunks
// before it have already been carried out.
TEST_P(CmdsetBlockTransfer, FailingChunkStopsTheTransferAndKeepsEarlierChunks) {
  const uint16_t first = tcp() ? 104 : 112;
  // The first chunk is placed to end exactly on the last EEPROM byte, so it succeeds and the
  // second one starts just past the end.
  const uint16_t start = static_cast<uint16_t>(vantorsim::kGen2EepromSize - first);
  Bytes before = gen2().eeprom_read(start, first);
  Bytes data = pattern(128, 5);
  EXPECT_EQ(TKCMDSET_EEMEM_ADDR_ERR, tkcmdset_write_eemem_block(0, start, data.data(), 128));
  EXPECT_EQ(Bytes(data.begin(), data.begin() + first), gen2().eeprom_read(start, first));
  // Rules out that the pattern was already there, which would let the check above pass without a
  // write.
  EXPECT_NE(before, gen2().eeprom_read(start, first));

  // Reads are cut larger than writes, so the start is worked out again to put the chunk boundary
  // on the end of the EEPROM.
  const uint16_t read_first = tcp() ? 110 : 118;
  const uint16_t read_start = static_cast<uint16_t>(vantorsim::kGen2EepromSize - read_first);
  Bytes buffer(128, 0xEE);
  EXPECT_EQ(TKCMDSET_EEMEM_ADDR_ERR, tkcmdset_read_eemem_block(0, read_start, buffer.data(), 128));
  EXPECT_EQ(gen2().eeprom_read(read_start, read_first),
            Bytes(buffer.begin(), buffer.begin() + read_first));
  // The tail of the refused chunk, 18 bytes over TCP or 10 over USB, keeps its 0xEE fill: a failed
  // read leaves that part of the caller's buffer alone.
  EXPECT_EQ(Bytes(128 - read_first, 0xEE), Bytes(buffer.begin() + read_first, buffer.end()));
}

TEST_P(CmdsetBlockTransfer, SingleMemoryBytes) {
  ASSERT_EQ(0, tkcmdset_write_mem(0, 0x80001234, 0xAB));
  uint8_t value = 0;
  ASSERT_EQ(0, tkcmdset_read_mem(0, 0x80001234, &value));
  EXPECT_EQ(0xAB, value);
  auto log = requests();
  ASSERT_EQ(2u, log.size());
  EXPECT_EQ((Bytes{0x80, 0x00, 0x12, 0x34, 0xAB, 0x00}), cmdset_test::payload_head(log[0], 6));
  EXPECT_EQ((Bytes{0x80, 0x00, 0x12, 0x34}), cmdset_test::payload_head(log[1], 4));

  controller().set_fault(0x51, cmdset_test::error_fault(TKCMDSET_INVALID_PARAM_ERR));
  // The successful read left 0xAB here, so a new marker is needed to see whether the failing call
  // writes to it.
  value = 0x5A;
  EXPECT_EQ(TKCMDSET_INVALID_PARAM_ERR, tkcmdset_read_mem(0, 0x80001234, &value));
  EXPECT_EQ(0x5A, value);  // written only on success
}

CMDSET_ON_EACH_TRANSPORT(CmdsetBlockTransfer);

class CmdsetBlockTransferPorts : public cmdset_test::SimFixture {};

// A port whose commands go over USB but that was never opened has no report
// sizes to cut a block by; it must fail rather than loop.
TEST_F(CmdsetBlockTransferPorts, UnopenedAndInvalidPortsAreRefused) {
  uint8_t buffer[16] = {};
  // Port 7 is in range but unopened, while 50 and 255 are out of range, and the two cases have
  // different statuses. Each of the four block exports is tried once.
  EXPECT_EQ(TKUSB_NO_PORT_INIT_ERR, tkcmdset_read_eemem_block(7, 0, buffer, 16));
  EXPECT_EQ(TKUSB_NO_PORT_INIT_ERR, tkcmdset_write_mem_block(7, 0, buffer, 16));
  EXPECT_EQ(TKUSB_INVALID_PORT_ERR, tkcmdset_read_mem_block(50, 0, buffer, 16));
  EXPECT_EQ(TKUSB_INVALID_PORT_ERR, tkcmdset_write_eemem_block(255, 0, buffer, 16));
  EXPECT_EQ(0u, controller().request_count());
}

}  // namespace
