/*
 * Exercises a simulated ad network inside a test engine, from the settings string that shapes its
 * behaviour to the ads, banners and consent form it puts up. An ad is loaded, arrives through a
 * callback once enough engine time has passed, and is then shown on a single overlay that
 * full-screen ads share with the consent form. Tests therefore run the engine after a request, and
 * close what is up before expecting something else to show. Consent has its own order, an info
 * update first and then the form, and its answer is kept in a file that a later engine reads.
 */
#include "platform/adnet/local_ad_network.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/log.hpp"
#include "platform/device/device.hpp"
#include "platform/files/files.hpp"
#include "tests/support/test_engine.hpp"

namespace dd {
namespace {

// A key without a prefix applies across formats and a prefixed one overrides a single format:
// fill=0.5 reaches interstitials while rewarded.fill=0 wins for rewarded ads. app_open.duration=2
// leaves the interstitial duration at its default of 5.
TEST(LocalAdSettings, ParsesEveryKeyAndRejectsBadStrings) {
  auto s = LocalAdSettings::parse("fill=0.5,latency=1.5,init=never,rewarded.fill=0,app_open.duration=2");
  ASSERT_TRUE(s);
  EXPECT_DOUBLE_EQ(s->of(AdFormat::Interstitial).fill, 0.5);
  EXPECT_DOUBLE_EQ(s->of(AdFormat::Rewarded).fill, 0.0);
  EXPECT_DOUBLE_EQ(s->of(AdFormat::Banner).latency, 1.5);
  EXPECT_DOUBLE_EQ(s->of(AdFormat::AppOpen).duration, 2.0);
  EXPECT_DOUBLE_EQ(s->of(AdFormat::Interstitial).duration, 5.0);
  EXPECT_EQ(s->init, InitOutcome::Never);

  // A plus sign separates adapters, and colons separate class name, state and an optional
  // description, which may contain spaces.
  auto ad = LocalAdSettings::parse("adapters=A.MobileAds:ready+B:not_ready:Timed out");
  ASSERT_TRUE(ad);
  ASSERT_EQ(ad->adapters.size(), 2u);
  EXPECT_EQ(ad->adapters[1].class_name, "B");
  EXPECT_EQ(ad->adapters[1].state, AdapterState::NotReady);
  EXPECT_EQ(ad->adapters[1].description, "Timed out");

  auto def = LocalAdSettings::parse("");
  ASSERT_TRUE(def);
  ASSERT_EQ(def->adapters.size(), 1u);
  EXPECT_NE(def->adapters[0].class_name.find("MobileAds"), std::string::npos);
  EXPECT_EQ(def->adapters[0].state, AdapterState::Ready);

  // Fill and show_error must lie within 0 to 1, latency may not be negative and duration may not
  // be zero. NaN needs its own rejection, because a comparison such as latency < 0 is false for
  // it. A key without a value, an unknown key, an unknown format prefix and an unknown state are
  // refused too.
  for (const char* bad :
       {"fill=2", "fill=-0.1", "fill=abc", "latency=-1", "init=maybe", "nonsense=1", "fill", "video.fill=1",
        "duration=0", "adapters=X:sleepy", "latency=nan", "show_error=1.5"}) {
    std::string err;
    // The error text is an optional output, which the calls above leave out; when it is given, a
    // refusal must fill it in.
    EXPECT_FALSE(LocalAdSettings::parse(bad, &err)) << bad;
    EXPECT_FALSE(err.empty()) << bad;
  }
}

// An engine with its ad network already configured. The order of the members matters: net is
// looked up through t, so t has to be constructed first. The settings must parse, since the result
// is dereferenced directly.
struct Net {
  test::TestEngine t;
  LocalAdNetwork& net = LocalAdNetwork::of(*t);
  explicit Net(const char* settings = "") { net.configure(*LocalAdSettings::parse(settings)); }
};

// A failed initialisation still calls back, with the adapter reported as not ready and
// initialized() false. Only init=never leaves the callback uncalled, which is why the status is
// held in an optional.
TEST(LocalAdNetwork, InitialisationReportsTheAdapterMapOrNever) {
  for (const char* init : {"init=ok", "init=fail", "init=never"}) {
    Net n(init);
    std::optional<InitializationStatus> got;
    n.net.initialize([&](const InitializationStatus& s) { got = s; });
    n.t->run_for(1.0);
    if (std::string(init) == "init=never") {
      EXPECT_FALSE(got);
      continue;
    }
    ASSERT_TRUE(got) << init;
    ASSERT_EQ(got->adapter_status_map().size(), 1u);
    bool ok = std::string(init) == "init=ok";
    EXPECT_EQ(got->adapter_status_map()[0].second.initialization_state,
              ok ? AdapterState::Ready : AdapterState::NotReady);
    EXPECT_EQ(n.net.initialized(), ok);
  }
}

TEST(LocalAdNetwork, LoadsCompleteAfterTheirLatencyInRealTimeEvenWhilePaused) {
  Net n("latency=1");
  // Scaled time stands still from here on, so a load timed by it would never complete.
  n.t->clock().set_time_scale(0.0f);
  std::shared_ptr<InterstitialAd> ad;
  std::optional<AdError> err;
  bool done = false;
  n.net.load_interstitial("unit", AdRequest{},
                          [&](std::shared_ptr<InterstitialAd> a, std::optional<AdError> e) {
                            ad = a;
                            err = e;
                            done = true;
                          });
  // The latency of one second has to end between frame 50 and frame 65. At 60 frames a second
  // these are about 0.83 s and 1.08 s.
  n.t->run_frames(50);
  EXPECT_FALSE(done);
  n.t->run_frames(15);
  ASSERT_TRUE(done);
  ASSERT_TRUE(ad);
  EXPECT_FALSE(err);
  EXPECT_TRUE(ad->can_show());
  EXPECT_NE(ad->response_info().find("\"unit\": \"unit\""), std::string::npos);
  // Destroying an ad that was never shown makes it unusable even though a reference to it is still
  // held.
  ad->destroy();
  EXPECT_FALSE(ad->can_show());
}

// A failed load calls back with a null ad and an error. With fill=0 the code is 3; with the device
// unreachable it is 2, although nothing in the settings asks for a failure.
TEST(LocalAdNetwork, FailedLoadsCarryTheirReason) {
  struct Case {
    const char* settings;
    const char* unit;
    bool offline;
    int code;
  } cases[] = {
      {"fill=0", "unit", false, 3},
      {"", "", false, 1},
      {"", "unit", true, 2},
  };
  for (const auto& c : cases) {
    Net n(c.settings);
    Device::of(*n.t).set_reachability(c.offline ? NetworkReachability::NotReachable
                                                : NetworkReachability::ReachableViaLocalAreaNetwork);
    std::optional<AdError> err;
    std::shared_ptr<RewardedAd> ad;
    n.net.load_rewarded(c.unit, AdRequest{}, [&](std::shared_ptr<RewardedAd> a, std::optional<AdError> e) {
      ad = a;
      err = e;
    });
    n.t->run_for(1.0);
    ASSERT_TRUE(err) << c.settings;
    EXPECT_FALSE(ad);
    EXPECT_EQ(err->code, c.code);
    EXPECT_NE(err->to_string().find("Code: " + std::to_string(c.code)), std::string::npos);
  }
}

// Loads one ad of the given type and waits for it; the result is null if the load failed, so
// callers assert on it. The load has to finish within the second run here, because the callback
// writes to a local variable by reference. A longer latency would also make the function return
// null.
template <class Ad>
std::shared_ptr<Ad> load_now(Net& n) {
  std::shared_ptr<Ad> out;
  auto done = [&](std::shared_ptr<Ad> a, std::optional<AdError>) { out = a; };
  // The callback fits only the load function of its own ad type, so the other calls must be
  // discarded at compile time. An ordinary if would not compile.
  if constexpr (std::is_same_v<Ad, InterstitialAd>) n.net.load_interstitial("u", AdRequest{}, done);
  if constexpr (std::is_same_v<Ad, RewardedAd>) n.net.load_rewarded("u", AdRequest{}, done);
  if constexpr (std::is_same_v<Ad, RewardedInterstitialAd>)
    n.net.load_rewarded_interstitial("u", AdRequest{}, done);
  if constexpr (std::is_same_v<Ad, AppOpenAd>)
    n.net.load_app_open("u", ScreenOrientation::Portrait, AdRequest{}, done);
  n.t->run_for(1.0);
  return out;
}

// Collects an ad's events in the order they are raised, with the code added for failures. The
// handlers capture this, so the object must stay where it is for as long as the ad can raise
// events.
struct Recorded {
  std::vector<std::string> events;
  void attach(FullScreenAd& ad) {
    ad.on_opened.add([this] { events.push_back("opened"); });
    ad.on_closed.add([this] { events.push_back("closed"); });
    ad.on_failed_to_open.add(
        [this](const AdError& e) { events.push_back("failed " + std::to_string(e.code)); });
  }
};

TEST(LocalAdNetwork, RewardedAdIsAnOverlayThatRewardsOnlyWhenWatchedToTheEnd) {
  for (bool watch : {true, false}) {
    Net n("duration=3");
    auto ad = load_now<RewardedAd>(n);
    ASSERT_TRUE(ad);
    Recorded r;
    r.attach(*ad);
    int rewards = 0;
    ad->show([&](const Reward&) { ++rewards; });
    // An ad can be shown once: it is used up as soon as it goes on the overlay, not when it
    // closes.
    EXPECT_FALSE(ad->can_show());
    ASSERT_TRUE(n.net.overlay());
    EXPECT_EQ(n.net.overlay()->kind, OverlayKind::Rewarded);
    EXPECT_NEAR(n.net.overlay()->seconds_left, 3.0, 1e-6);
    n.t->run_frame();
    EXPECT_EQ(r.events, (std::vector<std::string>{"opened"}));
    if (watch) {
      n.t->run_for(3.1);  // closes by itself once its time is up
    } else {
      // Closing early raises the same closed event as watching to the end, so only the reward
      // callback tells the two apart.
      EXPECT_TRUE(n.net.close_overlay());
      n.t->run_frame();
    }
    EXPECT_FALSE(n.net.overlay());
    EXPECT_EQ(rewards, watch ? 1 : 0);
    EXPECT_EQ(r.events, (std::vector<std::string>{"opened", "closed"}));
    // With nothing left on the overlay there is nothing to close, and the call says so.
    EXPECT_FALSE(n.net.close_overlay());
  }
}

// watch_overlay() completes the ad without waiting for its duration. The reward has to come first,
// so that code reacting to the close already knows whether it was earned.
TEST(LocalAdNetwork, WatchGrantsTheRewardBeforeTheClose) {
  Net n;
  auto ad = load_now<RewardedInterstitialAd>(n);
  ASSERT_TRUE(ad);
  std::vector<std::string> order;
  ad->on_closed.add([&] { order.push_back("closed"); });
  ad->show([&](const Reward&) { order.push_back("reward"); });
  EXPECT_TRUE(n.net.watch_overlay());
  n.t->run_frame();
  EXPECT_EQ(order, (std::vector<std::string>{"reward", "closed"}));
}

TEST(LocalAdNetwork, ShowFailsWhenBusyNotReadyOrInjected) {
  // The error is limited to app open ads, so the two interstitials can still be shown normally.
  Net n("app_open.show_error=1");
  auto first = load_now<InterstitialAd>(n);
  auto second = load_now<InterstitialAd>(n);
  auto app = load_now<AppOpenAd>(n);
  ASSERT_TRUE(first && second && app);
  Recorded r2, ra, r1;
  r1.attach(*first);
  r2.attach(*second);
  ra.attach(*app);
  first->show();
  second->show();  // another ad is up
  n.t->run_frame();
  EXPECT_EQ(r2.events, (std::vector<std::string>{"failed 5"}));
  EXPECT_TRUE(second->can_show());  // still usable later
  // This frees the overlay, so the two failures that follow cannot be put down to another ad being
  // up.
  n.net.close_overlay();
  first->show();  // already shown
  app->show();    // injected show error
  n.t->run_frame();
  // The first ad was used up by its earlier show, so its second attempt fails with 4, where the ad
  // that merely found the overlay taken got 5 and remains usable.
  EXPECT_EQ(r1.events, (std::vector<std::string>{"opened", "closed", "failed 4"}));
  EXPECT_EQ(ra.events, (std::vector<std::string>{"failed 6"}));
  EXPECT_FALSE(n.net.overlay());
}

TEST(LocalAdNetwork, MainThreadOptionQueuesEventsToTheNextFrame) {
  Net n;
  auto ad = load_now<InterstitialAd>(n);
  ASSERT_TRUE(ad);
  Recorded r;
  r.attach(*ad);
  ad->show();
  EXPECT_EQ(r.events, (std::vector<std::string>{"opened"}));  // at once
  n.net.close_overlay();
  EXPECT_EQ(r.events, (std::vector<std::string>{"opened", "closed"}));

  // By default events are raised inside show() and close_overlay() themselves. With this option on
  // they wait for the next frame, so a caller cannot rely on them having run when show() returns.
  n.net.set_raise_events_on_main_thread(true);
  auto queued = load_now<InterstitialAd>(n);
  Recorded q;
  q.attach(*queued);
  queued->show();
  EXPECT_TRUE(q.events.empty());
  n.t->run_frame();
  EXPECT_EQ(q.events, (std::vector<std::string>{"opened"}));
  bool ran = false;
  n.net.run_on_main_thread([&] { ran = true; });
  EXPECT_FALSE(ran);
  n.t->run_frame();
  EXPECT_TRUE(ran);
}

TEST(LocalAdNetwork, BannersAreViewsWithSizePositionAndVisibility) {
  Net n("banner.fill=1");
  auto view = n.net.create_banner("b", AdSize::medium_rectangle(), AdPosition::BottomLeft);
  std::vector<std::string> events;
  view->on_loaded.add([&] { events.push_back("loaded"); });
  view->on_opened.add([&] { events.push_back("opened"); });
  view->on_closed.add([&] { events.push_back("closed"); });
  EXPECT_TRUE(view->visible());
  // Hiding comes before loading here, which shows that a hidden banner still loads.
  view->hide();
  view->load_ad(AdRequest{});
  n.t->run_for(1.0);
  EXPECT_TRUE(view->loaded());
  EXPECT_FALSE(view->title().empty());
  view->show();
  view->set_position(AdPosition::Top);
  EXPECT_EQ(view->position(), AdPosition::Top);
  view->click();
  // A click raises opened and then closed. The earlier show() adds neither, since a banner's
  // visibility is separate from these events.
  EXPECT_EQ(events, (std::vector<std::string>{"loaded", "opened", "closed"}));
  EXPECT_EQ(n.net.banners().size(), 1u);
  // The view belongs to the caller. Dropping the last reference takes it out of the network's
  // list, so the network itself must not keep it alive.
  view.reset();
  EXPECT_TRUE(n.net.banners().empty());

  Net none("banner.fill=0");
  auto empty = none.net.create_banner("b", AdSize::banner(), AdPosition::Top);
  std::optional<AdError> err;
  // A banner reports a failed load through this event, as load_ad() takes no callback. The code
  // for no fill is 3, the same as for full-screen ads.
  empty->on_load_failed.add([&](const AdError& e) { err = e; });
  empty->load_ad(AdRequest{});
  none.t->run_for(1.0);
  ASSERT_TRUE(err);
  EXPECT_EQ(err->code, 3);
  EXPECT_FALSE(empty->loaded());
}

TEST(LocalAdNetwork, AppStateChangesAreForwarded) {
  Net n;
  std::vector<AppState> seen;
  n.net.app_state_changed().add([&](AppState s) { seen.push_back(s); });
  // No frame is run between the changes and the check, so the network has to pass them on
  // immediately.
  n.t->set_foreground(false);
  n.t->set_foreground(true);
  EXPECT_EQ(seen, (std::vector<AppState>{AppState::Background, AppState::Foreground}));
}

// ---- consent ----

struct ConsentRun {
  // The outer optional tells whether the callback ran, the inner one whether it brought an error.
  // An engaged outer value with an empty inner one therefore means success.
  std::optional<std::optional<FormError>> update, form;
  // Takes consent through its usual order and leaves the results in update and form. The callbacks
  // write to this object, so it has to outlive the engine frames that may call them.
  void run(Net& n, LocalConsentService::Mode mode) {
    auto& c = n.net.local_consent();
    c.set_mode(mode);
    c.request_info_update({}, [this](std::optional<FormError> e) { update = e; });
    n.t->run_for(0.5);
    // The form is requested only after an update that completed without an error. After a failed
    // update, form stays empty because its callback was never registered.
    if (update && !*update)
      c.load_and_show_form_if_required([this](std::optional<FormError> e) { form = e; });
    n.t->run_frames(2);
  }
};

TEST(LocalConsentService, NotRequiredCompletesWithoutAForm) {
  Net n;
  ConsentRun r;
  r.run(n, LocalConsentService::Mode::NotRequired);
  // The form callback still runs when no form is needed, so a caller can wait for it in either
  // case.
  ASSERT_TRUE(r.update && r.form);
  EXPECT_FALSE(*r.form);
  EXPECT_FALSE(n.net.overlay());
  EXPECT_TRUE(n.net.consent().can_request_ads());
  EXPECT_EQ(n.net.consent().status(), ConsentStatus::NotRequired);
}

// The form's callback is held back until the user answers. Declining also allows ads to be
// requested; the two answers differ only in whether the ads may be personalised.
TEST(LocalConsentService, RequiredFormWaitsForTheAnswer) {
  for (bool accept : {true, false}) {
    {
      Net n;
      ConsentRun r;
      r.run(n, LocalConsentService::Mode::Required);
      ASSERT_TRUE(n.net.overlay());
      EXPECT_EQ(n.net.overlay()->kind, OverlayKind::ConsentForm);
      EXPECT_FALSE(r.form);
      EXPECT_FALSE(n.net.consent().can_request_ads());
      EXPECT_TRUE(accept ? n.net.local_consent().accept() : n.net.local_consent().decline());
      n.t->run_frame();
      ASSERT_TRUE(r.form);
      EXPECT_FALSE(*r.form);
      EXPECT_FALSE(n.net.overlay());
      EXPECT_TRUE(n.net.consent().can_request_ads());
      EXPECT_EQ(n.net.local_consent().personalised_ads(), accept);
    }
  }
}

TEST(LocalConsentService, StoredAnswerSurvivesARestartAndABadFileIsAskedAgain) {
  // The engines below share this directory, which is how an answer passes from one to the next.
  // The inner scopes end each engine before the next one opens the same files.
  auto dir = std::make_shared<test::TempDir>();
  {
    test::TestEngine t(dir);
    LocalAdNetwork& net = LocalAdNetwork::of(*t);
    net.local_consent().set_mode(LocalConsentService::Mode::Required);
    net.consent().request_info_update({}, nullptr);
    t->run_for(0.5);
    net.consent().load_and_show_form_if_required(nullptr);
    ASSERT_TRUE(net.local_consent().decline());
  }
  {
    test::TestEngine t(dir);
    LocalAdNetwork& net = LocalAdNetwork::of(*t);
    net.local_consent().set_mode(LocalConsentService::Mode::Required);
    net.consent().request_info_update({}, nullptr);
    t->run_for(0.5);
    // The update alone finds the stored answer, without a form being loaded. The refusal is
    // checked as well, since the status is Obtained for either answer.
    EXPECT_EQ(net.consent().status(), ConsentStatus::Obtained);
    EXPECT_FALSE(net.local_consent().personalised_ads());
  }
  ASSERT_TRUE(write_file_atomic(dir->path() / LocalConsentService::kFileName, "{not json"));
  // The capture starts before the engine because the unreadable file is reported while the network
  // is being set up.
  LogCapture log;
  test::TestEngine t(dir);
  LocalAdNetwork& net = LocalAdNetwork::of(*t);
  EXPECT_TRUE(log.any_contains("consent: "));
  net.local_consent().set_mode(LocalConsentService::Mode::Required);
  net.consent().request_info_update({}, nullptr);
  t->run_for(0.5);
  // An unreadable file counts as no answer, so the form is required again and consent is not
  // assumed.
  EXPECT_EQ(net.consent().status(), ConsentStatus::Required);
}

TEST(LocalConsentService, TheStoredFileReadsOnlyAsAnAnswerOrNone) {
  using Answer = LocalConsentService::StoredAnswer;
  // An expected answer of Answer{} is a valid file that holds no answer yet, while nullopt is a
  // file that cannot be used. Once the status is obtained, personalised must be present and a real
  // boolean: a missing value is refused, not read as false. A missing version is accepted.
  struct Case {
    const char* text;
    std::optional<Answer> answer;
  } cases[] = {
      {R"({"version":1,"status":"obtained","personalised":true})", Answer{true, true}},
      {R"({"status":"obtained","personalised":false})", Answer{true, false}},
      {R"({"status":"required"})", Answer{}},
      {R"({"status":"obtained"})", std::nullopt},
      {R"({"status":"obtained","personalised":"yes"})", std::nullopt},
      {R"({"status":7})", std::nullopt},
      {R"(["obtained"])", std::nullopt},
      {"{not json", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    auto got = LocalConsentService::parse_state(c.text);
    // This has to stop the test on a mismatch, since the lines below dereference the expected
    // answer whenever the parsed one exists.
    ASSERT_EQ(got.has_value(), c.answer.has_value()) << c.text;
    if (got) {
      EXPECT_EQ(got->answered, c.answer->answered) << c.text;
      EXPECT_EQ(got->personalised, c.answer->personalised) << c.text;
    }
  }
}

TEST(LocalConsentService, ErrorsAndDismissal) {
  {
    Net n;
    ConsentRun r;
    r.run(n, LocalConsentService::Mode::Error);
    ASSERT_TRUE(r.update && *r.update);
    EXPECT_FALSE((*r.update)->message.empty());
  }
  {
    Net n;
    // The mode alone would succeed, so the error can only come from the missing connection.
    Device::of(*n.t).set_reachability(NetworkReachability::NotReachable);
    ConsentRun r;
    r.run(n, LocalConsentService::Mode::NotRequired);
    ASSERT_TRUE(r.update && *r.update);
  }
  {
    Net n;
    ConsentRun r;
    r.run(n, LocalConsentService::Mode::Required);
    EXPECT_TRUE(n.net.close_overlay());  // dismissed without an answer
    n.t->run_frame();
    ASSERT_TRUE(r.form);
    // Dismissing the form counts as finishing without an error, so a caller must check
    // can_request_ads() and not just the callback's result.
    EXPECT_FALSE(*r.form);
    EXPECT_FALSE(n.net.consent().can_request_ads());
    EXPECT_FALSE(n.net.local_consent().personalised_ads());
  }
  {
    Net n;  // the form before any update is an error, not a hang
    std::optional<std::optional<FormError>> form;
    n.net.consent().load_and_show_form_if_required([&](std::optional<FormError> e) { form = e; });
    n.t->run_frames(2);
    ASSERT_TRUE(form && *form);
  }
}

}  // namespace
}  // namespace dd
