// The second-generation library meets a first-generation controller: what
// it reports is how the controller API tells the generations apart.
#include <gtest/gtest.h>

#include <chrono>

#include "gen1_fixture.h"
#include "kdx8.h"
#include "tkcmdset.h"

namespace {

using gen1test::kProduct;

TEST(KadrelwireBackendChoice, SystemInformationOverTcpFailsItsCheck) {
  vantorsim::testing::process_runtime_dir();  // linkwerk's port locks, not the user's
  gen1test::Gen1Simulator sim;
  ASSERT_EQ(tkcmdset_connect(9, kProduct, "127.0.0.1"), 0);
  uint8_t record[TKCMDSET_SYSINFO_SIZE];
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(tkcmdset_get_sysinfo(9, record), TKCMDSET_CRC_ERR);
  EXPECT_LT(gen1test::elapsed_ms(start), 2000);  // an answer, not a time-out

  // The fall-back the controller API then takes.
  tkcmdset_shutdown(9);
  ASSERT_EQ(kdx8_connect(9, kProduct, "127.0.0.1"), 0);
  char text[KDX8_ID_TEXT_SIZE];
  EXPECT_EQ(kdx8_fw_version(9, text), 0);
  EXPECT_STREQ(text, "58-FW 2.07");
  EXPECT_EQ(kdx8_shutdown(9), 0);
}

TEST(KadrelwireBackendChoice, UsbControllerIsFoundOnlyByItsOwnLibrary) {
  gen1test::Gen1Simulator sim;
  EXPECT_EQ(tkcmdset_init_ex(0, kProduct, nullptr), TKCMDSET_DEVICE_NOT_FOUND_ERR);
  ASSERT_EQ(kdx8_init_ex(0, kProduct, nullptr), 0);
  uint32_t word = 1;
  EXPECT_EQ(kdx8_status(0, &word), 0);
  EXPECT_EQ(kdx8_shutdown(0), 0);
}

}  // namespace
