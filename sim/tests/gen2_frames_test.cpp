/*
 * Checks the framing of the second-generation protocol against a table of payload lengths kept
 * apart from the model's own. For each row a valid request is built and sent over TCP and then
 * over USB, and the size, opcode and check byte or report number of the answer are compared. The
 * other tests cover what falls outside the table: damaged frames, an unknown opcode, a refused
 * command and the echo of a full USB report.
 */
#include <gtest/gtest.h>

#include <map>

#include "gen2_wire.h"

using gen2test::Bytes;
using vantorsim::Transport;

namespace {

// The payload sizes for one opcode, n in the request and m in the answer. A TCP frame adds three
// bytes to either, so n = 6 makes a request of 9 bytes.
struct Row {
  uint8_t opcode, n, m;
};

// The controller's command length table, written out independently of the
// model's copy so that a slip in either shows.
const Row kTable[] = {
    {0, 50, 50},   {1, 0, 20},   {2, 0, 2},    {3, 1, 0},    {4, 2, 0},    {5, 6, 4},
    {32, 3, 0},    {33, 1, 2},   {36, 1, 2},   {37, 1, 4},   {64, 2, 0},   {65, 1, 1},
    {66, 1, 1},    {80, 6, 0},   {81, 4, 2},   {82, 118, 0}, {83, 6, 112}, {84, 118, 0},
    {85, 6, 112},  {86, 4, 0},   {128, 9, 0},  {129, 1, 9},  {130, 3, 0},  {131, 1, 3},
    {132, 5, 0},   {133, 1, 4},  {134, 4, 0},  {135, 0, 4},  {136, 1, 0},  {137, 1, 0},
    {138, 0, 1},   {139, 3, 0},  {144, 7, 4},  {145, 5, 2},  {146, 3, 4},  {147, 7, 2},
    {148, 7, 4},   {160, 11, 0}, {161, 1, 11}, {162, 9, 4},  {163, 5, 4},  {164, 5, 4},
    {165, 9, 2},   {166, 9, 4},  {167, 0, 12}, {168, 0, 6},  {169, 12, 0}, {170, 6, 0},
    {171, 7, 0},   {172, 1, 6},  {149, 1, 0},  {150, 0, 1},  {151, 1, 0},  {152, 0, 1},
    {173, 33, 48}, {174, 1, 48}, {153, 0, 84}, {154, 0, 3},  {175, 1, 0},  {177, 1, 0},
};

// A request each opcode accepts: zeros, except where a zero channel, length
// or function would be refused.
std::vector<uint8_t> valid_payload(const Row& row) {
  // Starts with n zeros and overwrites only the front, so the size stays right whatever the
  // prefix. No prefix may be longer than its row's n; for opcode 85 the address and length fill
  // all six bytes.
  std::vector<uint8_t> payload(row.n, 0);
  static const std::map<uint8_t, std::vector<uint8_t>> kPrefixes = {
      {5, Bytes().be16(112)},
      {82, Bytes().be32(0x1000).be16(16)},
      {83, Bytes().be32(0x1000).be16(16)},
      {84, Bytes().be32(0x3F00).be16(16)},
      {85, Bytes().be32(0x3F00).be16(16)},
      {160, Bytes().u8(1).be32(100).be16(0).f32(1.0f)},
      {162, Bytes().u8(1).be32(100).f32(1.0f)},
      {163, Bytes().u8(1).f32(1.0f)},
      {164, Bytes().u8(1).be32(100)},
      {165, Bytes().u8(1).be32(100).f32(1.0f)},
      {166, Bytes().u8(1).be32(100).f32(1.0f)},
  };
  // These opcodes need only a channel number other than zero in their first byte. The list is
  // consulted only when the opcode has no prefix above.
  static const uint8_t kChannelFirst[] = {132, 133, 136, 161, 171, 172, 173, 174, 175, 177};
  auto prefix = kPrefixes.find(row.opcode);
  if (prefix != kPrefixes.end()) {
    std::copy(prefix->second.begin(), prefix->second.end(), payload.begin());
  } else if (std::find(std::begin(kChannelFirst), std::end(kChannelFirst), row.opcode) !=
             std::end(kChannelFirst)) {
    payload[0] = 1;
  }
  return payload;
}

class Gen2Frames : public ::testing::Test {
 protected:
  std::unique_ptr<vantorsim::Gen2Model> model = vantorsim::make_gen2_model();
};

TEST_F(Gen2Frames, EveryOpcodeAnswersWithItsLengthOnBothTransports) {
  for (const Row& row : kTable) {
    SCOPED_TRACE(::testing::Message() << "opcode " << int{row.opcode});
    std::vector<uint8_t> request = gen2test::tcp_request(row.opcode, valid_payload(row));
    // Starts true so that the later check proves the model cleared it.
    bool garbage = true;
    // With one byte missing the model must ask for more, whatever the opcode. For opcode 0 that
    // means 52 of 53 bytes.
    EXPECT_EQ(model->tcp_frame_length(request.data(), request.size() - 1, &garbage), 0u);
    EXPECT_EQ(model->tcp_frame_length(request.data(), request.size() + 0, &garbage), 3u + row.n);
    EXPECT_FALSE(garbage);

    // The answer's two leading bytes count towards the limit of 20: m = 12 gives 14 and report 1,
    // while m = 20 gives 22 and report 2. No row lies between those two.
    uint8_t report_id = 2 + row.m > 20 ? 2 : 1;
    gen2test::Reply tcp = gen2test::answer_frame(*model, Transport::Tcp, request);
    ASSERT_EQ(tcp.status, 0);
    EXPECT_EQ(tcp.frame.size(), 3u + row.m);
    EXPECT_EQ(tcp.frame[1], row.opcode);
    // The check byte is last and covers everything before it, the first byte included.
    EXPECT_EQ(tcp.frame.back(), common::crc8(tcp.frame.data(), tcp.frame.size() - 1));

    gen2test::Reply usb = gen2test::usb(*model, row.opcode, valid_payload(row));
    ASSERT_EQ(usb.status, 0);
    // USB reports have one fixed size however short the answer, so here the report number is what
    // follows from m.
    EXPECT_EQ(usb.frame.size(), vantorsim::kUsbReportSize);
    EXPECT_EQ(usb.frame[0], report_id);
    EXPECT_EQ(usb.frame[1], row.opcode);
  }
  // One model has taken every row on both transports, so an empty queue shows that none of them
  // left an error behind, not even one the status did not show.
  EXPECT_TRUE(model->error_queue().empty());
}

TEST_F(Gen2Frames, BadCheckByteAndUnknownOpcodeGetAnErrorResponse) {
  // Opcode 2 carries no payload, so this frame is three bytes long and the flipped bit lands in
  // its check byte.
  std::vector<uint8_t> corrupt = gen2test::tcp_request(2, {});
  corrupt.back() ^= 0x01;
  std::vector<uint8_t> unknown = {1, model->unknown_opcode(), 0, 0, 0};
  bool garbage = true;
  // Without a length the model takes the buffered bytes as the bad frame.
  EXPECT_EQ(model->tcp_frame_length(unknown.data(), unknown.size(), &garbage), unknown.size());
  EXPECT_FALSE(garbage);

  for (const auto& frame : {corrupt, unknown}) {
    gen2test::Reply reply = gen2test::answer_frame(*model, Transport::Tcp, frame);
    // An error response is two leading bytes, a two-byte status and the check byte. The '*' stands
    // where the opcode would be, so the caller cannot read from it which command failed.
    ASSERT_EQ(reply.frame.size(), 5u);
    EXPECT_EQ(reply.frame[1], '*');
    EXPECT_EQ(reply.status, 65026);  // the command processor's invalid message
    EXPECT_EQ(reply.frame[4], common::crc8(reply.frame.data(), 4));
  }

  // A USB request with the same opcode gets the same status, carried in a full-size report
  // numbered 1.
  gen2test::Reply usb = gen2test::usb(*model, model->unknown_opcode(), {});
  ASSERT_EQ(usb.frame.size(), vantorsim::kUsbReportSize);
  EXPECT_EQ(usb.frame[0], 1);
  EXPECT_EQ(usb.frame[1], '*');
  EXPECT_EQ(usb.status, 65026);
}

TEST_F(Gen2Frames, RefusalIsAnErrorResponseAndQueued) {
  gen2test::Reply reply = gen2test::tcp(*model, 174, {9});  // no output 9
  EXPECT_EQ(reply.frame.size(), 5u);
  EXPECT_EQ(reply.status, 65125);
  // The code must be in the queue exactly once, the same one that the response carried.
  EXPECT_EQ(model->error_queue(), std::vector<uint16_t>{65125});
}

TEST_F(Gen2Frames, UsbEchoReturnsTheWholeReport) {
  std::vector<uint8_t> payload(119);
  // The values run from 1 to 119 with no zero among them, so zero padding cannot pass for echoed
  // data.
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(i + 1);
  gen2test::Reply usb = gen2test::usb(*model, 0, payload);
  EXPECT_EQ(usb.payload, payload);

  // Over TCP the echo has a fixed payload of 50 bytes, so only the front of the pattern is sent.
  gen2test::Reply tcp =
      gen2test::tcp(*model, 0, std::vector<uint8_t>(payload.begin(), payload.begin() + 50));
  EXPECT_EQ(tcp.payload, std::vector<uint8_t>(payload.begin(), payload.begin() + 50));
}

}  // namespace
