// No stand-in is linked here: the hid_* functions this process finds first are
// linkwerk's exports, and they must be the system's one shared hidapi at work,
// not a copy with its own state.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <hidapi.h>

#include <cwchar>
#include <string>

namespace {

// RTLD_NOLOAD loads nothing, so the result is null unless the library is already in the process. A
// non-null handle counts as a reference, which the tests give back with dlclose.
void* shared_hidapi() { return dlopen("libhidapi-hidraw.so.0", RTLD_LAZY | RTLD_NOLOAD); }

template <typename Function>
Function* own_definition(void* library, const char* name) {
  // Looking up through this handle skips the process-wide search order, so it finds hidapi's own
  // function although linkwerk exports the same name.
  return reinterpret_cast<Function*>(dlsym(library, name));
}

std::string library_of(void* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return {};
  return info.dli_fname;
}

TEST(HidapiExports, CallsReachTheProcesssOneSharedHidapi) {
  void* hidapi = shared_hidapi();
  ASSERT_NE(hidapi, nullptr) << "linkwerk did not bring the shared hidapi into the process";
  // If the default lookup did not land in liblinkwerk, the comparisons below would only compare
  // hidapi with itself.
  EXPECT_NE(library_of(dlsym(RTLD_DEFAULT, "hid_version_str")).find("liblinkwerk"),
            std::string::npos);

  auto* version_str = own_definition<decltype(::hid_version_str)>(hidapi, "hid_version_str");
  auto* version = own_definition<decltype(::hid_version)>(hidapi, "hid_version");
  ASSERT_NE(version_str, nullptr);
  ASSERT_NE(version, nullptr);
  // This compares pointers, not text: a second copy of hidapi would return equal text from another
  // address.
  EXPECT_EQ(hid_version_str(), version_str());
  EXPECT_EQ(hid_version(), version());
  EXPECT_EQ(hid_init(), 0);
  dlclose(hidapi);
}

TEST(HidapiExports, StateSetThroughLinkwerkIsHidapisOwn) {
  void* hidapi = shared_hidapi();
  ASSERT_NE(hidapi, nullptr);
  auto* error = own_definition<decltype(::hid_error)>(hidapi, "hid_error");
  ASSERT_NE(error, nullptr);

  EXPECT_EQ(hid_open_path("/nonexistent/hidraw"), nullptr);
  const wchar_t* text = error(nullptr);
  ASSERT_NE(text, nullptr);
  EXPECT_NE(std::wcsstr(text, L"/nonexistent/hidraw"), nullptr);
  // The same pointer through both routes means one error state. The comparison comes before the
  // next hid_* call, which may replace the text.
  EXPECT_EQ(hid_error(nullptr), text);

  EXPECT_EQ(hid_enumerate(0xFFFF, 0xFFFE), nullptr);
  hid_free_enumeration(nullptr);
  EXPECT_EQ(hid_exit(), 0);
  dlclose(hidapi);
}

}  // namespace
