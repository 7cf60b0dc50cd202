// The commands both generations offer reach the library of the port's
// generation, and there the command of the same meaning: the API's figure is
// the one that library gives for the same request.
#include <gtest/gtest.h>

#include <ostream>

#include <kdx8.h>

#include "api_fixture.h"

namespace {

// The port's library, stated here independently of the library's own table.
struct Library {
  // Chooses between open_gen1 and open_gen2, so it has to agree with the library that the pointers
  // below belong to.
  int generation;
  // Each pointer takes its type from the API function, so a library function with another
  // signature does not compile in the tables below.
  decltype(&api_calc_led_temp) led_temp;
  decltype(&api_calc_max_current) max_current;
  decltype(&api_calc_max_freq) max_freq;
  decltype(&api_calc_max_width) max_width;
  decltype(&api_calc_supply_voltage) supply_voltage;
  decltype(&api_measure_voltage) volts;
};

// Filled by position. The LED temperature and supply voltage calls take the same arguments and
// both give a float, so the compiler may not notice if those two are swapped.
const Library kKadrelwire{1,
                          kdx8_calc_led_temp,
                          kdx8_calc_max_current,
                          kdx8_calc_max_freq,
                          kdx8_calc_max_width,
                          kdx8_calc_supply_voltage,
                          kdx8_get_volts};
const Library kLinkwerk{2,
                        tkcmdset_calc_led_temp,
                        tkcmdset_calc_max_current,
                        tkcmdset_calc_max_freq,
                        tkcmdset_calc_max_width,
                        tkcmdset_calc_supply_voltage,
                        tkcmdset_get_volts};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Library;
// without it a failure would print the raw bytes of the struct.
void PrintTo(const Library& library, std::ostream* out) {
  *out << "generation " << library.generation;
}

class Routing : public apitest::ApiFixture, public ::testing::WithParamInterface<Library> {
 protected:
  // Must run before any figure is requested, since expect_same_figure asks for port 0 on both
  // sides.
  void open() {
    if (GetParam().generation == 1) {
      open_gen1();
    } else {
      open_gen2();
    }
  }
};

// Result occurs in no parameter, so each caller must name it. Call is deduced from both functions,
// which therefore need the identical pointer type.
template <typename Result, typename Call, typename... Args>
void expect_same_figure(const char* name, Call api, Call library, Args... args) {
  Result from_api{};
  Result from_library{};
  // Both results start at zero, so two failed calls would compare equal; checking each status
  // keeps that from passing as agreement.
  EXPECT_EQ(api(0, args..., &from_api), 0) << name;
  EXPECT_EQ(library(0, args..., &from_library), 0) << name;
  EXPECT_EQ(from_api, from_library) << name;
}

TEST_P(Routing, FiguresAreThoseOfThePortsLibrary) {
  open();
  const Library& library = GetParam();
  const uint8_t output = 2;
  const uint32_t width = 500;
  const float current = 2.0f;
  expect_same_figure<float>("led temperature", api_calc_led_temp, library.led_temp, output, width,
                            current);
  // The maximum current is worked out from the width alone, and the maximum width below from the
  // current alone; the other calc calls take both.
  expect_same_figure<float>("max current", api_calc_max_current, library.max_current, output,
                            width);
  expect_same_figure<uint16_t>("max frequency", api_calc_max_freq, library.max_freq, output, width,
                               current);
  expect_same_figure<uint32_t>("max width", api_calc_max_width, library.max_width, output, current);
  expect_same_figure<float>("supply voltage", api_calc_supply_voltage, library.supply_voltage,
                            output, width, current);
  expect_same_figure<uint32_t>("voltage", api_measure_voltage, library.volts, uint8_t{1});
}

INSTANTIATE_TEST_SUITE_P(BothGenerations, Routing, ::testing::Values(kKadrelwire, kLinkwerk),
                         [](const ::testing::TestParamInfo<Library>& param_info) {
                           // Suffixes must be unique within the suite. Any generation other than 1
                           // gets the second name, so a third library needs a name of its own
                           // here.
                           return param_info.param.generation == 1 ? "FirstGeneration"
                                                                   : "SecondGeneration";
                         });

}  // namespace
