// Writes the seed corpora: every library call answered by a simulated
// controller of its generation (and the status call once more under each
// fault the simulator can put into an answer), the requests the libraries
// sent, factory EEPROM images, and blocks the codecs make.
//
//   build/fuzz/bin/fuzz_write_seeds fuzz/corpus
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "common/bytes.h"
#include "common/crc.h"
#include "common/stored_block.h"
#include "vantorclient/connections_file.h"
#include "kadrelwire_calls.h"
#include "vantorclient/legacy_connections_file.h"
#include "kadrelwire_link.h"
#include "lighthead_codec.h"
#include "linkwerk_calls.h"
#include "linkwerk_link.h"
#include "vantorclient/profile_file.h"
#include "sim_models.h"

namespace {

using fuzz::Bytes;
using fuzz::Generation;
using vantorsim::Fault;
using vantorsim::FaultKind;
using vantorsim::Transport;

// Root folder of the corpora; main sets it before the first write_seed.
std::string g_corpus;

// Writes one seed as target/name under the corpus root, replacing a file of that name. The mkdir
// fails without effect when an earlier seed made the folder, and it creates only the last level of
// the path, so the corpus root has to exist already.
void write_seed(const std::string& target, const std::string& name, const Bytes& bytes) {
  std::string folder = g_corpus + "/" + target;
  mkdir(folder.c_str(), 0755);
  std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

Bytes joined(const std::vector<Bytes>& parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// One library over one transport. The name is also the corpus folder, status_opcode tells the
// simulator which answer a fault applies to, and run makes one call with its transactions answered
// by the responder.
struct LibraryTarget {
  const char* name;
  Generation generation;
  Transport transport;
  uint8_t status_opcode;
  uint16_t (*run)(const fuzz::Call&, fuzz::Responder&);
};

// The answer with a frame of an earlier request ahead of it, as a late
// answer leaves one in the stream.
Bytes with_stale_frame_ahead(const Bytes& answer) {
  // The answer must hold at least one whole frame, because its first kFrame bytes become the stale
  // one.
  constexpr size_t kFrame = kadrelwire::kResponseFrame;
  Bytes stale(answer.begin(), answer.begin() + kFrame);
  // The byte wraps modulo 256, so 0xFE becomes 0x04. The checksum over all but the last two bytes
  // is then made anew, high byte first; without that the frame would be a damaged one instead of
  // an intact one from another request.
  stale[1] = static_cast<uint8_t>(stale[1] + 6);
  common::store_be16(stale.data() + kFrame - 2, common::crc16_arc(stale.data(), kFrame - 2));
  stale.insert(stale.end(), answer.begin(), answer.end());
  return stale;
}

// Gives each call a fresh simulated controller, so none sees state left by another, and records
// both directions: the replies become a seed for the library's own target, the requests one for
// sim_request. Entry 0 of the table has to be the status call, since the stale-frame and fault
// seeds are made from it.
template <size_t N>
void record_library(const LibraryTarget& target, const fuzz::Call (&calls)[N]) {
  const bool usb = target.transport == Transport::Usb;
  // Bit 1 marks USB on top of the generation's number, so a generation numbered 1 gives 1 | 2 = 3
  // over USB.
  const uint8_t sim_selector = static_cast<uint8_t>(target.generation) | (usb ? 2 : 0);
  for (size_t i = 0; i < N; ++i) {
    auto controller = fuzz::make_controller(target.generation);
    fuzz::RecordingResponder recorder(*controller, target.transport);
    target.run(calls[i], recorder);
    // The table index, cut to one byte, goes into the script, so reordering the table changes the
    // seeds.
    write_seed(target.name, calls[i].name,
               fuzz::write_script(static_cast<uint8_t>(i), recorder.replies()));
    // The stale frame is built with the first generation's frame size and models a leftover in a
    // byte stream, hence this generation and TCP only.
    if (i == 0 && target.generation == Generation::First && !usb) {
      write_seed(target.name, "status-stale-frame-first",
                 fuzz::write_script(0, {with_stale_frame_ahead(recorder.replies().at(0))}));
    }
    Bytes requests{sim_selector};
    Bytes frames = joined(recorder.requests());
    requests.insert(requests.end(), frames.begin(), frames.end());
    write_seed("sim_request", std::string(target.name) + "-" + calls[i].name, requests);
  }
  const struct {
    const char* name;
    Fault fault;
  } faults[] = {
      {"status-error-response", Fault(FaultKind::ErrorResponse, 0x1234)},
      {"status-error-zero", Fault(FaultKind::ErrorResponse, 0)},
      {"status-bad-check", Fault(FaultKind::BadCheck)},
      {"status-truncated", Fault(FaultKind::Truncate, 3)},
      {"status-other-opcode", Fault(FaultKind::OtherOpcode, 0x01)},
      {"status-unknown-opcode", Fault(FaultKind::UnknownOpcode)},
      {"status-wrong-report", Fault(FaultKind::WrongReportId, 7)},
  };
  for (const auto& entry : faults) {
    auto controller = fuzz::make_controller(target.generation);
    // The fault is tied to the opcode and must be set before the run, so that the recorder sees
    // the altered answer.
    controller->set_fault(target.status_opcode, entry.fault);
    fuzz::RecordingResponder recorder(*controller, target.transport);
    target.run(calls[0], recorder);
    write_seed(target.name, entry.name, fuzz::write_script(0, recorder.replies()));
  }
}

// Each seed is a selector byte followed by an EEPROM image, so image offset n is at n + 1. One
// buffer is changed step by step, which means the short file carries the damaged byte as well.
void write_state_files() {
  for (Generation generation : {Generation::Second, Generation::First}) {
    const auto selector = static_cast<uint8_t>(generation);
    const std::string prefix = generation == Generation::First ? "first-" : "second-";
    Bytes image = fuzz::factory_image(generation);
    Bytes seed{selector};
    seed.insert(seed.end(), image.begin(), image.end());
    write_seed("sim_state_file", prefix + "factory", seed);
    seed[1 + 40] ^= 0x5A;  // inside the first block: its checksum fails
    write_seed("sim_state_file", prefix + "damaged-block", seed);
    seed.resize(1 + 300);
    seed[0] = static_cast<uint8_t>(selector | 2);
    write_seed("sim_state_file", prefix + "short-file", seed);
  }
}

tkcmdset_lighthead_record sample_head() {
  tkcmdset_lighthead_record record{};
  // Ten characters are copied, without the literal's terminating zero.
  std::memcpy(record.identification, "LH58-W 10A", 10);
  for (tkcmdset_lighthead_channel& channel : record.channel) {
    channel.tenths_a = 10.0f;
    channel.thousandths_a = 0.5f;
    channel.raw = 5802;
    channel.thousandths_b = 6.4f;
    channel.whole = 25.0f;
    channel.high_nibble = 3;
    channel.low_nibble = 7;
    channel.tenths_b = 2.0f;
    channel.thousandths_c = 0.1f;
    channel.thousandths_d = 1.0f;
    channel.thousandths_e = 0.25f;
  }
  return record;
}

void write_codec_seeds() {
  const tkcmdset_lighthead_record record = sample_head();
  std::tm stamp{};
  stamp.tm_mday = 5;
  stamp.tm_mon = 2;
  // Months count from 0 and years from 1900, so 2 is March and 122 is 2022.
  stamp.tm_year = 122;
  stamp.tm_hour = 9;
  stamp.tm_min = 7;
  uint8_t block[linkwerk::kLightheadBlockSize];
  linkwerk::encode_lighthead_block(record, stamp, block);

  // The order of block, record and time is the one in which the codec target takes its input. The
  // record goes in as raw memory, so this seed depends on the structure's layout on the building
  // machine.
  Bytes codec(block, block + sizeof block);
  const auto* record_bytes = reinterpret_cast<const uint8_t*>(&record);
  codec.insert(codec.end(), record_bytes, record_bytes + sizeof record);
  // The codec target turns these into the stamp used above: day 1 + 4 % 31 = 5, month 2, year 0 <<
  // 8 | 122 = 122, then 9 hours and 7 minutes.
  codec.insert(codec.end(), {4, 2, 0, 122, 9, 7});
  write_seed("lighthead_codec", "head", codec);

  // Two bytes precede the block, so block byte n is at n + 2 in the seed.
  Bytes stored{0, linkwerk::kLightheadFormat};
  stored.insert(stored.end(), block, block + sizeof block);
  write_seed("stored_block", "lighthead", stored);
  // Changes block byte 60 without sealing again, so the stored checksum no longer matches.
  stored[2 + 60] ^= 1;
  write_seed("stored_block", "lighthead-bad-checksum", stored);
  write_seed("stored_block", "too-short", {0, 5, 0x12, 0x34, 0});
}

Bytes text_bytes(const QByteArray& text) { return Bytes(text.begin(), text.end()); }

void write_profile_seeds() {
  DeviceConfig config{};
  config.channel[0] = {1, 1, 1, 3, 10, 1.5f, 100, 1000};
  config.channel[1] = {2, 0, 2, 1, 0, 0.25f, 2500, 0};
  const QByteArray json = profile::jsonProfileText(config);
  write_seed("profile_json", "two-outputs", text_bytes(json));
  write_seed("profile_json", "cut-short", text_bytes(json.left(json.size() / 2)));
  write_seed("profile_json", "not-an-array", text_bytes(R"({"current": 1.5, "mode": 1})"));
  // Mixes wrong types with values out of range: 3.5e38 is above the largest float, about 3.4e38,
  // and 70000 does not fit the two bytes of a pulse delay. There is also a third entry for only
  // two outputs.
  write_seed("profile_json", "odd-values",
             text_bytes(R"([{"current": "2", "pulseWidth": 1.5, "input": 9, "repeat": -1},)"
                        R"( {"current": 3.5e38, "pulseDelay": 70000}, {"mode": 1}])"));

  Bytes layout(profile::kLegacyProfileSize, 0);
  // Fills 18 bytes from offset and leaves byte 3 zero. Wider values go in byte by byte, least
  // significant first, whatever the machine's own order or padding: a repeat of 1000, 0x3E8,
  // becomes E8 03 00 00.
  auto put_record = [&layout](size_t offset, const ChannelConfig& record) {
    uint8_t* at = layout.data() + offset;
    at[0] = record.input;
    at[1] = record.trigger;
    at[2] = record.mode;
    uint32_t current_bits;
    // Shifts need an integer, so the float's bit pattern is copied, not its value converted.
    std::memcpy(&current_bits, &record.current, sizeof current_bits);
    for (int i = 0; i < 4; ++i) {
      at[4 + i] = static_cast<uint8_t>(record.repeat >> (8 * i));
      at[10 + i] = static_cast<uint8_t>(current_bits >> (8 * i));
      at[14 + i] = static_cast<uint8_t>(record.pulseWidth >> (8 * i));
    }
    at[8] = static_cast<uint8_t>(record.pulseDelay);
    at[9] = static_cast<uint8_t>(record.pulseDelay >> 8);
  };
  put_record(485, config.channel[0]);
  put_record(516, config.channel[1]);
  write_seed("profile_legacy", "two-outputs", layout);
  // Bytes 0 to 499 remain. The first record spans 485 to 502, so it loses the upper three bytes of
  // its pulse width, and the second, from 516, is gone entirely.
  layout.resize(500);
  write_seed("profile_legacy", "cut-short", layout);
  write_seed("profile_legacy", "empty", {});
}

void write_connections_seeds() {
  const DeviceList devices = {connections::makeDevice("Lab bench", "192.168.1.50"),
                              connections::makeDevice("Line 3: inspection", "10.0.0.7")};
  const QByteArray json = connections::connectionsText(devices);
  write_seed("connections_json", "two-entries", text_bytes(json));
  write_seed("connections_json", "cut-short", text_bytes(json.left(json.size() / 2)));
  write_seed("connections_json", "not-an-array", text_bytes(R"({"name": "a", "ip": "1.2.3.4"})"));
  write_seed("connections_json", "odd-values",
             text_bytes(R"([{"name": 5, "ip": "192.168.001.010"}, {"name": "x"}, 7])"));

  Bytes legacy(110, 0);  // the header
  for (const char* entry : {"Lab bench:::192.168.1.50", "Line 3:::10.0.0.7"}) {
    // The text goes in without its terminating zero; the eight bytes after it separate it from the
    // next entry.
    legacy.insert(legacy.end(), entry, entry + std::strlen(entry));
    legacy.insert(legacy.end(), {0, 0, 6, 0, 0, 0, 0, 0});
  }
  write_seed("connections_legacy", "two-entries", legacy);
  // Past the 110-byte header, 20 of the first entry's 24 characters remain, so the file ends in
  // the middle of its address.
  legacy.resize(130);
  write_seed("connections_legacy", "cut-short", legacy);
  // One byte over the limit is the smallest size that the reader has to refuse.
  legacy.assign(connections::kLegacyFileMaxSize + 1, ':');
  write_seed("connections_legacy", "too-large", legacy);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS-FOLDER\n", argv[0]);
    return 2;
  }
  g_corpus = argv[1];
  // Comes before the recordings, since they run the real libraries in this process.
  fuzz::private_folder();
  // Each call table is recorded over both transports; the status opcode is 0x02 for this
  // generation and 0x01 for the first.
  record_library({"linkwerk_tcp", Generation::Second, Transport::Tcp, 0x02, fuzz::run_linkwerk_tcp},
                 fuzz::kLinkwerkCalls);
  record_library({"linkwerk_usb", Generation::Second, Transport::Usb, 0x02, fuzz::run_linkwerk_usb},
                 fuzz::kLinkwerkCalls);
  record_library(
      {"kadrelwire_tcp", Generation::First, Transport::Tcp, 0x01, fuzz::run_kadrelwire_tcp},
      fuzz::kKadrelwireCalls);
  record_library(
      {"kadrelwire_usb", Generation::First, Transport::Usb, 0x01, fuzz::run_kadrelwire_usb},
      fuzz::kKadrelwireCalls);
  write_state_files();
  write_codec_seeds();
  write_profile_seeds();
  write_connections_seeds();
  return 0;
}
