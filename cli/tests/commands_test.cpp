// Each command's main path against simulated controllers of both
// generations, over TCP and USB, with --json read back field by field.
#include <QFile>
#include <QJsonArray>
#include <algorithm>
#include <fstream>
#include <thread>
#include <tuple>

#include "cli_fixture.h"
#include "vantorclient/profile_file.h"

namespace {

using clitest::CliFixture;
using clitest::Where;

// Runs vantorctl as a child process against simulated controllers, then checks the JSON it prints
// or the state the simulator holds afterwards. Tests on EachController run once per pair of
// generation and transport: SetUp starts a matching simulator, with_target adds the words that
// reach it, and output_json reads one output back. The other tests start their own simulators,
// with the options or faults they need. Each run is a new process, so a setting that reads back in
// a later run must have outlived the process that wrote it.
class EachController : public CliFixture, public ::testing::WithParamInterface<Where> {
 protected:
  void SetUp() override {
    CliFixture::SetUp();
    start(GetParam().generation);
  }
  // vantorctl with the target of this parameter in front.
  std::vector<std::string> with_target(std::initializer_list<std::string> args) const {
    std::vector<std::string> words = target(GetParam());
    words.insert(words.end(), args);
    return words;
  }
  // Asks for a single output, so its object is element 0 of the array whatever its number. The
  // check of "config" makes sure that the answer describes the requested copy, since active and
  // default values may be equal.
  QJsonObject output_json(int output, bool stored_default = false) {
    std::vector<std::string> args = with_target({"get", "--output", std::to_string(output)});
    if (stored_default) args.push_back("--default");
    const QJsonObject document = run_json(args);
    EXPECT_EQ(document["config"].toString(), stored_default ? "default" : "active");
    return document["outputs"].toArray().at(0).toObject();
  }
};

// Where{1, true} is the first generation over USB, and where_name turns it into the suffix
// Gen1Usb. A new pair added here runs through every TEST_P of this fixture.
INSTANTIATE_TEST_SUITE_P(Cli, EachController,
                         ::testing::Values(Where{1, true}, Where{1, false}, Where{2, true},
                                           Where{2, false}),
                         clitest::where_name);

// The expected strings are the identities the simulated models report by default, so a change to a
// model's defaults has to be repeated here.
TEST_P(EachController, InfoNamesTheController) {
  const QJsonObject info = run_json(with_target({"info"}));
  const bool first = GetParam().generation == 1;
  EXPECT_EQ(info["model"].toString(), first ? "Vantor 58" : "Vantor 58E");
  EXPECT_EQ(info["generation"].toInt(), GetParam().generation);
  EXPECT_EQ(info["serial"].toString(), first ? "K5800042" : "E5800123");
  EXPECT_EQ(info["firmware"].toString(), first ? "58-FW 2.07" : "6300-000917-004.017");
  EXPECT_EQ(info["lightHeads"].toArray().size(), first ? 1 : 2);
  EXPECT_EQ(info["statusWord"].toInt(), 0);
}

TEST_P(EachController, SetFieldsReadBackByName) {
  const auto result = run(
      with_target({"set", "--output", "2", "mode=train", "input=2", "trigger=falling",
                   "current=2.5", "pulseWidth=300", "pulseDelay=20", "offTime=400", "repeat=7"}));
  ASSERT_EQ(result.exit_code, 0) << result.err;

  const QJsonObject output = output_json(2);
  // The command line takes words but the JSON gives numbers: mode=train reads back as 1 and
  // trigger=falling as 0. The current of 2.5 has an exact binary form, so comparing doubles for
  // equality is sound.
  EXPECT_EQ(output["output"].toInt(), 2);
  EXPECT_EQ(output["mode"].toInt(), 1);
  EXPECT_EQ(output["input"].toInt(), 2);
  EXPECT_EQ(output["trigger"].toInt(), 0);
  EXPECT_EQ(output["current"].toDouble(), 2.5);
  EXPECT_EQ(output["pulseWidth"].toInt(), 300);
  EXPECT_EQ(output["pulseDelay"].toInt(), 20);
  EXPECT_EQ(output["offTime"].toInt(), 400);
  EXPECT_EQ(output["repeat"].toInt(), 7);
  // The limits must lie above the values just set. They are only bounded here because the test
  // covers both generations; GetShowsTheLightHeadsLimits checks exact figures.
  const QJsonObject limits = output["limits"].toObject();
  EXPECT_GT(limits["maxCurrent"].toDouble(), 2.5);
  EXPECT_GT(limits["maxWidth"].toInt(), 300);
  EXPECT_GT(limits["maxRate"].toInt(), 0);
}

TEST_P(EachController, SaveStoresTheDefaultToo) {
  ASSERT_EQ(
      run(with_target({"set", "--output", "1", "--save", "current=3", "pulseWidth=250"})).exit_code,
      0);
  // Reads the stored default rather than the active configuration, which a set without --save
  // could have satisfied as well.
  const QJsonObject stored = output_json(1, true);
  EXPECT_EQ(stored["current"].toDouble(), 3.0);
  EXPECT_EQ(stored["pulseWidth"].toInt(), 250);
}

TEST_P(EachController, ProgramsAProfileOfTheDesktopWriter) {
  DeviceConfig config{};
  // The two outputs differ in mode, input, current and width, so values that end up on the wrong
  // output are noticed. The currents 0.5 and 1.25 are exact as float and as double, which the
  // equality check below relies on.
  config.channel[0] = {1, 1, API_MODE_PULSED, 0, 15, 0.5f, 120, 0};
  config.channel[1] = {2, 0, API_MODE_TRAIN, 4, 0, 1.25f, 80, 600};
  const std::string path = temp_file("profile.json");
  QString error;
  ASSERT_TRUE(profile::saveJsonProfile(QString::fromStdString(path), config, &error));

  const auto result = run(with_target({"program", path}));
  ASSERT_EQ(result.exit_code, 0) << result.err;
  // The program command is given no --save, yet both the active configuration and the stored
  // default must hold the profile.
  for (bool stored_default : {false, true}) {
    for (int output = 1; output <= 2; ++output) {
      SCOPED_TRACE(stored_default ? "default" : "active");
      const ChannelConfig& want = config.channel[output - 1];
      const QJsonObject got = output_json(output, stored_default);
      EXPECT_EQ(got["input"].toInt(), want.input);
      EXPECT_EQ(got["trigger"].toInt(), want.trigger);
      EXPECT_EQ(got["mode"].toInt(), want.mode);
      EXPECT_EQ(got["pulseDelay"].toInt(), want.pulseDelay);
      EXPECT_EQ(got["current"].toDouble(), static_cast<double>(want.current));
      EXPECT_EQ(got["pulseWidth"].toInt(), static_cast<int>(want.pulseWidth));
      // Only a train has a repeat count and an off time; a first-generation
      // controller is not sent them for a single pulse.
      if (want.mode == API_MODE_TRAIN) {
        EXPECT_EQ(got["repeat"].toInt(), static_cast<int>(want.repeat));
        EXPECT_EQ(got["offTime"].toInt(), static_cast<int>(want.offTime));
      }
    }
  }
}

TEST_P(EachController, SavesAProfileTheDesktopReaderReads) {
  // 0.1 has no exact binary form, so this current tests that enough digits survive the trip
  // through controller and file to give back the same float, 0.1f.
  ASSERT_EQ(run(with_target({"set", "--output", "2", "current=0.1", "pulseWidth=90"})).exit_code,
            0);
  const std::string path = temp_file("saved.json");
  const auto result = run(with_target({"save", path}));
  ASSERT_EQ(result.exit_code, 0) << result.err;

  QFile file(QString::fromStdString(path));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  DeviceConfig config{};
  QString error;
  ASSERT_TRUE(profile::parseJsonProfile(file.readAll(), &config, &error)) << error.toStdString();
  EXPECT_EQ(config.channel[1].current, 0.1f);
  EXPECT_EQ(config.channel[1].pulseWidth, 90u);
  // Output 1 was never set, so its expected values come from a get on the same controller. This
  // shows that save writes both outputs and not just the one that was changed.
  const QJsonObject output1 = output_json(1);
  EXPECT_EQ(config.channel[0].pulseWidth, static_cast<uint32_t>(output1["pulseWidth"].toInt()));
  EXPECT_EQ(config.channel[0].input, output1["input"].toInt());
}

TEST_P(EachController, TriggerFiresTheOutputOnce) {
  ASSERT_EQ(run(with_target({"trigger", "--output", "2"})).exit_code, 0);
  // SetUp starts a new simulator for each test, so the counts begin at 0. The zero for output 1
  // shows that the trigger did not reach the other output.
  if (GetParam().generation == 1) {
    EXPECT_EQ(gen1().trigger_count(2), 1u);
    EXPECT_EQ(gen1().trigger_count(1), 0u);
  } else {
    EXPECT_EQ(gen2().trigger_count(2), 1u);
    EXPECT_EQ(gen2().trigger_count(1), 0u);
  }
}

TEST_P(EachController, SettingsChangeNamedFieldsOnly) {
  // The fields left out of the command are compared with this earlier read, so the test needs no
  // fixed defaults for either generation.
  const QJsonObject before = run_json(with_target({"settings"}));
  const auto result =
      run(with_target({"settings", "slew1=medium-slow", "diff2=on", "limit48v=on"}));
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const QJsonObject after = run_json(with_target({"settings"}));
  EXPECT_EQ(after["slew1"].toInt(), 1);
  EXPECT_EQ(after["slew2"].toInt(), before["slew2"].toInt());
  EXPECT_EQ(after["diff1"].toBool(), before["diff1"].toBool());
  EXPECT_TRUE(after["diff2"].toBool());
  EXPECT_TRUE(after["limit48v"].toBool());
}

// A first-generation controller whose channel block cannot be read still
// answers the settings read; neither showing nor writing may then pass made
// up slew rates off as the stored ones.
TEST_F(CliFixture, UnreadFirstGenerationSettingsAreNeitherShownNorWritten) {
  start(1);
  ASSERT_EQ(run({"settings", "slew1=fast", "diff1=on"}).exit_code, 0);
  const QJsonObject stored = run_json({"settings"});
  constexpr uint8_t kReadMemory = 0x10;
  for (const auto& words : {std::vector<std::string>{"settings"},
                            std::vector<std::string>{"settings", "limit48v=on"}}) {
    // The fault is set again for each command, and the read after the loop has to get through
    // without one. The first pass covers showing the settings, the second a change that names no
    // slew rate at all.
    sim().controller().set_fault(kReadMemory, vantorsim::Fault{vantorsim::FaultKind::ErrorResponse,
                                                               65535, std::string(), 1});
    const auto result = run(words);
    // 74 is EX_IOERR, the status command_exit_code gives for a failed call that is not a time-out.
    EXPECT_EQ(result.exit_code, 74) << result.out;
    EXPECT_NE(result.err.find("slew rates"), std::string::npos) << result.err;
  }
  // Comparing the whole object shows that the refused limit48v=on changed nothing, neither the
  // field it named nor the slew rates.
  EXPECT_EQ(run_json({"settings"}), stored);
}

TEST_P(EachController, NetworkSettingsChangeTheNamedAddress) {
  const QJsonObject before = run_json(with_target({"network"}));
  const auto result = run(with_target({"network", "gateway=192.168.1.254"}));
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const QJsonObject after = run_json(with_target({"network"}));
  EXPECT_EQ(after["gateway"].toString(), "192.168.1.254");
  // The gateway is the only address named, so the other three must equal what was read before the
  // change.
  for (const char* kept : {"ip", "mask", "mac"}) {
    EXPECT_EQ(after[kept].toString(), before[kept].toString()) << kept;
  }
}

class SecondGeneration : public CliFixture {};

TEST_F(SecondGeneration, GetShowsTheLightHeadsLimits) {
  start(2);
  give_output1_a_10A_head();
  ASSERT_EQ(run({"set", "--output", "1", "current=2.5", "pulseWidth=400"}).exit_code, 0);
  // The head allows 10 A for 100 µs, an I²t of 10 * 10 * 100 = 10000. At the set width of 400 µs
  // that permits sqrt(10000 / 400) = 5 A, and at the set 2.5 A it permits 10000 / 6.25 = 1600 µs.
  // A duty of 10 % turns 400 µs into a period of 4000 µs, or 250 pulses per second.
  const QJsonObject limits =
      run_json({"get", "--output", "1"})["outputs"].toArray().at(0)["limits"].toObject();
  EXPECT_EQ(limits["maxCurrent"].toDouble(), 5.0);
  EXPECT_EQ(limits["maxWidth"].toInt(), 1600);
  EXPECT_EQ(limits["maxRate"].toInt(), 250);
}

TEST_F(SecondGeneration, ErrorsListTheQueueWithCatalogueNames) {
  start(2);
  gen2().push_error(65185);
  gen2().push_error(65122);
  // Entries are listed in the order they were pushed, and listing them takes them off the
  // controller, which is why the queue is empty afterwards.
  const QJsonArray errors = run_json({"errors"})["errors"].toArray();
  ASSERT_EQ(errors.size(), 2);
  EXPECT_EQ(errors[0]["code"].toInt(), 65185);
  EXPECT_EQ(errors[0]["name"].toString(), "TKLIGHT_NOT_PRESENT_ERR");
  EXPECT_EQ(errors[0]["text"].toString(), "No lighthead detected.");
  EXPECT_EQ(errors[1]["code"].toInt(), 65122);
  EXPECT_TRUE(gen2().error_queue().empty());

  gen2().push_error(65185);
  EXPECT_EQ(run_json({"errors", "--clear"})["cleared"].toInt(), 1);
  EXPECT_TRUE(gen2().error_queue().empty());
}

TEST_F(SecondGeneration, ErrorsTakenBeforeAFailedReadAreHandedOn) {
  constexpr uint8_t kGetErrors = 0x9A;
  start(2);
  // One controller, and the same one as a list of controllers.
  const std::string list = temp_file("hosts");
  std::ofstream(list) << "127.0.0.1\n";
  const std::vector<std::string> one = {"--host", "127.0.0.1"};
  const std::vector<std::string> several = {"--hosts", list};
  const std::tuple<std::vector<std::string>, std::string, bool> cases[] = {
      {one, "errors", false}, {one, "errors", true}, {several, "errors", true},
      {one, "watch", false},  {one, "watch", true},
  };
  for (const auto& [where, command, json] : cases) {
    SCOPED_TRACE(where[0] + " " + command + (json ? " --json" : ""));
    // The previous case leaves its error response in force and its opcodes in the log. Without
    // both clears the first read would fail, or the thread below would see an old request and
    // switch the fault too early.
    sim().controller().clear_faults();
    sim().controller().clear_log();
    gen2().push_error(65185);
    gen2().push_error(65122);
    // The first answer is held back until the second read is made to fail.
    sim().controller().set_fault(
        kGetErrors, vantorsim::Fault{vantorsim::FaultKind::LateAnswer, 500, std::string(), 1});
    // Runs beside the blocking run call: it polls the request log every 5 ms until the first read
    // of the queue appears, then replaces the fault while that answer is still held back for 500
    // ms. The first read thus delivers an entry and the second one fails.
    std::thread arm([&] {
      const auto start = std::chrono::steady_clock::now();
      const auto asked = [&] {
        const std::vector<uint8_t> sent = opcodes();
        return std::find(sent.begin(), sent.end(), kGetErrors) != sent.end();
      };
      // The limit of 10 s lets the thread end, and the join below return, even if vantorctl never
      // asks for the queue.
      while (!asked() && vantorsim::testing::elapsed_ms(start) < 10000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      sim().controller().set_fault(kGetErrors,
                                   vantorsim::Fault{vantorsim::FaultKind::ErrorResponse, 65122});
    });
    std::vector<std::string> line = where;
    line.push_back(command);
    // watch would go on until a signal arrives, so it is held to one sample.
    if (command == "watch") line.insert(line.end(), {"--count", "1"});
    if (json) line.push_back("--json");
    const auto result = run(line);
    // The thread uses the simulator and captures locals by reference, so it must end before the
    // checks and the next case.
    arm.join();
    EXPECT_NE(result.exit_code, 0);
    EXPECT_NE(result.out.find("TKLIGHT_NOT_PRESENT_ERR"), std::string::npos) << result.out;
    // Only this case is parsed as a single document. With --json, watch prints the sample with its
    // entries on one line and the failure on another, so the other cases are checked by text
    // alone.
    if (json && command == "errors" && where == one) {
      const QJsonObject document =
          QJsonDocument::fromJson(QByteArray::fromStdString(result.out)).object();
      EXPECT_EQ(document["errors"].toArray().size(), 1) << result.out;
      EXPECT_EQ(document["error"]["exitStatus"].toInt(), result.exit_code) << result.out;
    }
  }
}

TEST_F(SecondGeneration, SettingsSayWhenAPowerCycleIsNeeded) {
  // Old firmware keeps these settings in the pulse configuration, which
  // takes them at once; newer firmware reads its settings block at power-up.
  const std::pair<int, bool> cases[] = {{8, false}, {11, true}};
  for (int port = 0; port < 2; ++port) {
    const auto [revision, needed] = cases[port];
    SCOPED_TRACE(revision);
    vantorsim::Gen2Options options;
    options.firmware_revision = revision;
    // Each pass adds a simulator and the earlier one keeps running, so the second has to be
    // addressed as USB port 1, matching its name device1.
    start(2, options, "device" + std::to_string(port));
    const std::string usb = std::to_string(port);
    const QJsonObject written = run_json({"--usb", usb, "settings", "slew2=slow"});
    EXPECT_EQ(written["powerCycleNeeded"].toBool(), needed);
    EXPECT_EQ(written["slew2"].toInt(), 0);
    const auto text = run({"--usb", usb, "settings", "slew2=slow"});
    // Compares two booleans, so the text must mention the power cycle for revision 11 and must not
    // mention it for revision 8.
    EXPECT_EQ(text.out.find("power cycle") != std::string::npos, needed) << text.out;
  }
}

TEST_F(SecondGeneration, NetworkFactoryTakesTheManufacturedAddress) {
  start(2);
  ASSERT_EQ(run({"network", "ip=10.1.2.3", "mask=255.0.0.0"}).exit_code, 0);
  EXPECT_EQ(gen2().network().address, 0x0A010203u);
  ASSERT_EQ(run({"network", "--factory"}).exit_code, 0);
  const QJsonObject after = run_json({"network"});
  EXPECT_EQ(after["ip"].toString(), "192.168.1.50");
  EXPECT_EQ(after["mask"].toString(), "255.255.255.0");
  EXPECT_EQ(after["gateway"].toString(), "192.168.1.50");
  EXPECT_EQ(after["mac"].toString(), "00:1B:2C:3D:4E:5F");
}

TEST_F(SecondGeneration, ListCountsUsbPortsInOrder) {
  vantorsim::Gen2Options first;
  first.serial = "E5800001";
  vantorsim::Gen2Options second;
  second.serial = "E5800002";
  // The two controllers differ only in their serial numbers, which are what shows below that port
  // 0 is device0 and port 1 is device1.
  start(2, first, "device0");
  start(2, second, "device1");
  const QJsonObject list = run_json({"list", "--no-network"});
  const QJsonArray usb = list["usb"].toArray();
  ASSERT_EQ(usb.size(), 2);
  for (int port = 0; port < 2; ++port) {
    EXPECT_EQ(usb[port]["port"].toInt(), port);
    EXPECT_EQ(usb[port]["generation"].toInt(), 2);
    EXPECT_EQ(usb[port]["model"].toString(), "Vantor 58E");
  }
  EXPECT_EQ(usb[0]["serial"].toString(), "E5800001");
  EXPECT_EQ(usb[1]["serial"].toString(), "E5800002");
  EXPECT_TRUE(list["network"].toArray().isEmpty());
}

}  // namespace
