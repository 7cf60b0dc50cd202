/*
 * Checks the second-generation model's 16384-byte EEPROM, both over the wire and on disk. Requests
 * go through gen2test::tcp or gen2test::usb, with opcode 84 to write and 85 to read, and
 * eeprom_read then looks at the memory directly, so a fault shared by both wire paths cannot hide.
 * The Gen2Eeprom tests run on a model with default options. The Gen2StateFile tests put the image
 * in a temporary directory, where a second model built from the same options plays the part of a
 * restart.
 */
#include <dirent.h>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

#include "common/stored_block.h"
#include "gen2_wire.h"

using gen2test::Bytes;

namespace {

// Lays out a zero upper address half, the address, the length and the data, padded with zeros to
// the fixed 118 bytes. Six header bytes leave room for 112 data bytes; more would be cut off by
// the resize while the length field still counted them.
std::vector<uint8_t> write_request(uint16_t address, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> payload =
      Bytes().be16(0).be16(address).be16(static_cast<uint16_t>(data.size()));
  payload.insert(payload.end(), data.begin(), data.end());
  payload.resize(118, 0);
  return payload;
}

std::vector<uint8_t> read_request(uint16_t address, uint16_t length) {
  return Bytes().be16(0).be16(address).be16(length);
}

// The step of 7 wraps at 256 and repeats no value within 256 bytes, so shifted or swapped data
// shows. Seed 3 gives 3, 10, 17 and so on.
std::vector<uint8_t> pattern(size_t length, uint8_t seed) {
  std::vector<uint8_t> bytes(length);
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(seed + 7 * i);
  return bytes;
}

class Gen2Eeprom : public ::testing::Test {
 protected:
  std::unique_ptr<vantorsim::Gen2Model> model = vantorsim::make_gen2_model();
};

TEST_F(Gen2Eeprom, BlockWriteThenReadOnBothTransports) {
  std::vector<uint8_t> data = pattern(104, 3);
  ASSERT_EQ(gen2test::tcp(*model, 84, write_request(0x2000, data)).status, 0);
  gen2test::Reply tcp = gen2test::tcp(*model, 85, read_request(0x2000, 104));
  ASSERT_EQ(tcp.status, 0);
  // The TCP answer to a read has a fixed size larger than the 104 bytes asked for, so only the
  // front of the payload is compared.
  EXPECT_EQ(std::vector<uint8_t>(tcp.payload.begin(), tcp.payload.begin() + 104), data);
  EXPECT_EQ(model->eeprom_read(0x2000, 104), data);

  // A USB report has room for 118 data bytes in one read.
  gen2test::Reply usb = gen2test::usb(*model, 85, read_request(0x1F90, 118));
  ASSERT_EQ(usb.status, 0);
  // The read starts at 0x1F90 and ends at 0x2006, so its last six bytes are the first six of the
  // data written above.
  EXPECT_EQ(std::vector<uint8_t>(usb.payload.begin(), usb.payload.begin() + 118),
            model->eeprom_read(0x1F90, 118));
}

TEST_F(Gen2Eeprom, TheUpperHalfOfTheAddressIsIgnored) {
  // Taken as one 32-bit number the address would be 0x12000, far past the end at 0x4000. Success
  // with the bytes of 0x2000 shows that only the lower half counts.
  gen2test::Reply reply = gen2test::tcp(*model, 85, Bytes().be16(0x0001).be16(0x2000).be16(4));
  ASSERT_EQ(reply.status, 0);
  EXPECT_EQ(std::vector<uint8_t>(reply.payload.begin(), reply.payload.begin() + 4),
            model->eeprom_read(0x2000, 4));
}

TEST_F(Gen2Eeprom, BadAddressesAndLengthsAreRefused) {
  struct Case {
    uint8_t opcode;
    uint16_t address;
    uint16_t length;
    uint16_t status;
  };
  // The limits are tried one step over: 0x3FF0 + 17 is 0x4001, one past the end, and 113 is one
  // more than the 118 - 6 = 112 bytes that fit beside the header.
  const Case cases[] = {
      {85, 0x4000, 1, 65010},                            // past the end
      {85, 0x3FFF, 2, 65010},                            // runs past the end
      {84, 0x3FF0, 17, 65010},  {85, 0x0000, 0, 65012},  // nothing to move
      {85, 0x0000, 113, 65012},                          // more than a TCP answer holds
      {84, 0x0000, 113, 65012},                          // more than the request carries
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << int{c.opcode} << " at " << c.address << " for " << c.length);
    std::vector<uint8_t> payload =
        c.opcode == 84 ? write_request(c.address, {}) : read_request(c.address, 0);
    // The length is patched in afterwards so that it can disagree with the data really supplied,
    // which the helpers by themselves would not allow.
    common::store_be16(&payload[4], c.length);
    // The last 256 bytes include the target of the write at 0x3FF0, so a refused write that had
    // stored its first 16 bytes would be noticed.
    std::vector<uint8_t> before = model->eeprom_read(0x3F00, 256);
    EXPECT_EQ(gen2test::tcp(*model, c.opcode, payload).status, c.status);
    EXPECT_EQ(model->eeprom_read(0x3F00, 256), before);
  }
  // The refusals reach the controller's error queue, oldest first.
  gen2test::Reply first = gen2test::tcp(*model, 154);
  // 0xFDF2 is 65010, the status of the first case. The 6 counts the waiting errors with this one
  // included, one for each case.
  EXPECT_EQ(first.payload, (std::vector<uint8_t>{0xFD, 0xF2, 6}));
}

TEST_F(Gen2Eeprom, FactoryImageHoldsValidBlocks) {
  std::vector<uint8_t> mfg = model->eeprom_read(0, 128);
  EXPECT_TRUE(common::stored_block_valid(mfg.data(), 128, 2));
  // Read as C strings, so this also relies on a NUL after each text.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&mfg[6])), "E5800123");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&mfg[38])), "58E-PCB-REV-D");
  EXPECT_EQ(std::vector<uint8_t>(mfg.begin() + 61, mfg.begin() + 71),
            (std::vector<uint8_t>{0x00, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F, 50, 1, 168, 192}));

  EXPECT_TRUE(common::stored_block_crc_valid(model->eeprom_read(128, 64).data(), 64));
  EXPECT_TRUE(common::stored_block_crc_valid(model->eeprom_read(4096, 128).data(), 128));
  EXPECT_TRUE(common::stored_block_valid(model->eeprom_read(4480, 128).data(), 128, 6));
  for (uint16_t head : {uint16_t{8192}, uint16_t{4864}, uint16_t{8336}, uint16_t{4992}}) {
    std::vector<uint8_t> block = model->eeprom_read(head, 128);
    EXPECT_TRUE(common::stored_block_valid(block.data(), 128, 5)) << head;
    EXPECT_EQ(std::vector<uint8_t>(block.begin() + 4, block.begin() + 8),
              (std::vector<uint8_t>{0x01, 0x00, 0x0F, 0x07}));
  }
}

TEST_F(Gen2Eeprom, AbsentHeadAnswersItsCodeForItsBlocksOnly) {
  model->set_head_attached(1, false);
  EXPECT_EQ(gen2test::tcp(*model, 85, read_request(8192, 16)).status, 65185);
  // 8180 + 16 is 8196, so only the last four bytes fall in the head's block at 8192, yet the whole
  // read is refused.
  EXPECT_EQ(gen2test::tcp(*model, 85, read_request(8180, 16)).status, 65185);  // overlaps
  EXPECT_EQ(gen2test::tcp(*model, 84, write_request(4864, {1})).status, 65185);
  EXPECT_EQ(gen2test::tcp(*model, 85, read_request(8336, 16)).status, 0);  // output 2's head

  // The new code applies at once to a head that is already absent, and on USB as well.
  model->set_absent_code(65434);
  EXPECT_EQ(gen2test::usb(*model, 85, read_request(8192, 16)).status, 65434);

  model->set_head_attached(1, true);
  EXPECT_EQ(gen2test::tcp(*model, 85, read_request(8192, 16)).status, 0);
}

// Gives each test a directory of its own, so that tests can count what is in it or take it away
// without disturbing one another.
class Gen2StateFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char dir[] = "/tmp/gen2-state-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    directory = dir;
    options.state_file = directory + "/eeprom.bin";
  }
  void TearDown() override {
    // The file goes first because rmdir removes only an empty directory. Results are ignored,
    // since a test may already have deleted either one.
    std::remove(options.state_file.c_str());
    rmdir(directory.c_str());
  }
  std::string directory;
  vantorsim::Gen2Options options;
};

TEST_F(Gen2StateFile, EepromSurvivesARestart) {
  std::vector<uint8_t> data = pattern(40, 11);
  {
    // The inner scope destroys this model before the next one is built, so the data can reach the
    // second only through the file.
    auto model = vantorsim::make_gen2_model(options);
    ASSERT_EQ(gen2test::tcp(*model, 84, write_request(4480 + 8, data)).status, 0);
  }
  auto restarted = vantorsim::make_gen2_model(options);
  EXPECT_EQ(restarted->eeprom_read(4480 + 8, 40), data);
  // The whole image and nothing else: no temporary file is left behind.
  std::ifstream file(options.state_file, std::ios::binary | std::ios::ate);
  // Opening with ate places the position at the end, which makes tellg the file's size.
  EXPECT_EQ(file.tellg(), std::streamoff{16384});
  // Names that begin with a dot are passed over, which keeps the "." and ".." entries out of the
  // count.
  size_t entries = 0;
  DIR* folder = opendir(directory.c_str());
  while (dirent* entry = readdir(folder)) entries += entry->d_name[0] != '.';
  closedir(folder);
  EXPECT_EQ(entries, 1u);
}

TEST_F(Gen2StateFile, ChangeTheFileCannotKeepIsRefused) {
  auto model = vantorsim::make_gen2_model(options);
  // Without its folder the image can no longer be replaced.
  std::remove(options.state_file.c_str());
  // The directory has to go for the test to mean anything, so a failure here ends it. Success also
  // shows that nothing but the image was in there.
  ASSERT_EQ(rmdir(directory.c_str()), 0);
  struct Case {
    uint8_t opcode;
    std::vector<uint8_t> payload;
  };
  // The EEPROM write is joined by three settings commands, and all four must report the same
  // status when the image cannot be saved.
  const Case cases[] = {
      {84, write_request(4480 + 8, {1, 2, 3})},
      {169, Bytes().be32(0xC0A80114).be32(0xFFFFFF00).be32(0xC0A80101)},
      {149, {7}},
      {175, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "opcode " << int{c.opcode});
    EXPECT_EQ(gen2test::tcp(*model, c.opcode, c.payload).status, 64932);
  }
}

// A mistyped path must not cost the file it names: anything but an image
// is refused and left as it is.
TEST_F(Gen2StateFile, FileThatIsNoImageIsRefusedAndKept) {
  // The temporary stream closes at the end of the statement, so the text is in the file before the
  // model opens it.
  std::ofstream(options.state_file) << "not an image";
  EXPECT_THROW(vantorsim::make_gen2_model(options), std::invalid_argument);
  std::ifstream kept(options.state_file);
  std::string text;
  std::getline(kept, text);
  EXPECT_EQ(text, "not an image");
  std::remove(options.state_file.c_str());

  // The file was removed just above so that a directory can take its name, the second kind of path
  // that holds no image.
  ASSERT_EQ(mkdir(options.state_file.c_str(), 0700), 0);
  EXPECT_THROW(vantorsim::make_gen2_model(options), std::invalid_argument);
  rmdir(options.state_file.c_str());
}

}  // namespace
