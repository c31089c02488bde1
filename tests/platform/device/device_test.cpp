/*
 * Exercises the device service: which addresses it hands to the system opener, how it starts
 * programs, and the settings a fresh engine gives it. The address tests put a recording or failing
 * launcher in place of the real one, so no browser starts; the spawn test does start a real
 * process.
 */
#include "platform/device/device.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/log.hpp"
#include "tests/support/test_engine.hpp"

namespace dd {
namespace {

TEST(Device, OpensOnlyWebAndStoreAddressesThroughAnArgumentVector) {
  test::TestEngine t;
  Device& d = Device::of(*t);
  std::vector<std::vector<std::string>> launched;
  // Returning true stands for a successful launch, which open_url needs before it reports success
  // and records the address.
  d.set_launcher([&](const std::vector<std::string>& argv) {
    launched.push_back(argv);
    return true;
  });
  struct Case {
    const char* url;
    bool opens;
  } cases[] = {
      {"https://example.org/page?a=1&b=2", true},
      {"http://example.org", true},
      {"HTTPS://example.org", true},
      {"market://details?id=com.digdeep.game", true},
      {"ftp://example.org", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"--help", false},
      {"https://example.org/a b", false},
      {"https://example.org/\n", false},
      {"https://", false},
      {"", false},
      {"httpx://example.org", false},
  };
  for (const auto& c : cases) {
    LogCapture log;
    launched.clear();
    EXPECT_EQ(d.open_url(c.url), c.opens) << c.url;
    if (c.opens) {
      ASSERT_EQ(launched.size(), 1u) << c.url;
      // The address must arrive unchanged as one argument, so the & in the first case is never
      // split or interpreted by a shell.
      EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", c.url}));
    } else {
      EXPECT_TRUE(launched.empty()) << c.url;
      EXPECT_TRUE(log.has_line("device: refused to open \"" + std::string(c.url) +
                               "\": only http, https and market addresses are opened"))
          << c.url;
    }
  }
  // Unlike launched, this list is not cleared between cases, so it holds the four accepted
  // addresses of the whole table.
  EXPECT_EQ(d.opened_urls().size(), 4u);
}

TEST(Device, FailedLaunchIsReportedAndNotRecorded) {
  test::TestEngine t;
  Device& d = Device::of(*t);
  d.set_launcher([](const std::vector<std::string>&) { return false; });
  LogCapture log;
  EXPECT_FALSE(d.open_url("https://example.org"));
  EXPECT_TRUE(log.has_line("device: could not start xdg-open for https://example.org"));
  EXPECT_TRUE(d.opened_urls().empty());
}

TEST(Device, SpawnStartsARealProgramAndReportsAMissingOne) {
  if (!Device::kProcessesAvailable) {
    // Where processes are unavailable the call must still return false rather than claim a start.
    EXPECT_FALSE(Device::spawn_detached({"true"}));
    GTEST_SKIP() << "no programs can be started here";
  }
  EXPECT_TRUE(Device::spawn_detached({"true"}));
  // Although the program is detached, a failure to start it has to get back to the caller; an
  // empty argument list is refused as well.
  EXPECT_FALSE(Device::spawn_detached({"digdeep-no-such-program-xyz"}));
  EXPECT_FALSE(Device::spawn_detached({}));
}

TEST(Device, SettingsHaveTheirDefaults) {
  test::TestEngine t;
  Device& d = Device::of(*t);
  EXPECT_EQ(&d, &Device::of(*t));
  EXPECT_EQ(d.reachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
  EXPECT_TRUE(d.internet_reachable());
  d.set_reachability(NetworkReachability::NotReachable);
  EXPECT_FALSE(d.internet_reachable());
  // A carrier connection counts as internet access just like the local network; of the three
  // states only NotReachable does not.
  d.set_reachability(NetworkReachability::ReachableViaCarrierDataNetwork);
  EXPECT_TRUE(d.internet_reachable());
  EXPECT_FALSE(d.screen_never_sleeps());
  d.set_sleep_timeout(SleepTimeout::NeverSleep);
  EXPECT_TRUE(d.screen_never_sleeps());
  EXPECT_EQ(Device::store_listing_url(d.package_identifier()), "market://details?id=com.digdeep.game");
}

}  // namespace
}  // namespace dd
