/*
 * Simulates an ad network by serving built-in house ads, with fill, latency, show errors and
 * initialisation driven by a settings text. A load decides its outcome at once and queues a task;
 * tick runs the task when its latency has passed, and deliver then hands the result to the game,
 * either through the engine's queue or directly. Full-screen ads share one slot, current_, which
 * present fills and finish_overlay empties on timeout, early close or skip. State is changed
 * before the matching event is delivered, because a directly called handler may call straight back
 * in.
 */
#include "platform/adnet/local_ad_network.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/base/log.hpp"
#include "platform/core/engine.hpp"
#include "platform/device/device.hpp"

namespace dd {

namespace {

// The house inventory: the game's own ads, served in turn.
constexpr struct {
  const char* title;
  const char* body;
} kHouseAds[] = {
    {"Golden Shovel", "Dig twice as wide. Visit the shop!"},
    {"Deep Bag", "Carry more treasure on every trip."},
    {"Treasure Hunt", "New items are buried every day. Keep digging!"},
    {"Energy Rush", "Refill your energy and dig on."},
};

enum : int { kErrInvalid = 1, kErrNetwork = 2, kErrNoFill = 3, kErrNotReady = 4, kErrBusy = 5, kErrShow = 6 };

AdError make_error(int code, std::string message) {
  AdError e;
  e.code = code;
  e.message = std::move(message);
  return e;
}

// Copies the view because strtod needs a terminated string. The whole text must be consumed, so
// "0.5s" is rejected, and so are "inf", "nan" and values that overflow to infinity.
std::optional<double> parse_number(std::string_view v) {
  std::string s(v);
  if (s.empty()) return std::nullopt;
  char* end = nullptr;
  double d = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size() || !std::isfinite(d)) return std::nullopt;
  return d;
}

std::optional<AdFormat> parse_format(std::string_view v) {
  for (int i = 0; i < kAdFormatCount; ++i)
    if (v == format_name(static_cast<AdFormat>(i))) return static_cast<AdFormat>(i);
  return std::nullopt;
}

// Keeps empty pieces: "a,,b" gives "a", "" and "b", and an empty input gives one empty piece. The
// pieces point into the input, which must outlive them.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (;;) {
    size_t p = s.find(sep, start);
    out.push_back(s.substr(start, p == std::string_view::npos ? std::string_view::npos : p - start));
    if (p == std::string_view::npos) break;
    start = p + 1;
  }
  return out;
}

// Returns false so that a bool parser can report and leave in one statement. The caller may pass a
// null error when it doesn't want the reason.
bool fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return false;
}

// Checks the range before writing, so a rejected value leaves f as it was. A duration of 0 is
// refused, while a latency of 0 is allowed.
bool apply_format_key(AdFormatSettings& f, std::string_view key, double value, std::string* error) {
  if (key == "fill" || key == "show_error") {
    if (value < 0 || value > 1) return fail(error, std::string(key) + " must be between 0 and 1");
    (key == "fill" ? f.fill : f.show_error) = value;
  } else if (key == "latency") {
    if (value < 0 || value > 3600) return fail(error, "latency must be between 0 and 3600 seconds");
    f.latency = value;
  } else if (key == "duration") {
    if (value <= 0 || value > 3600) return fail(error, "duration must be above 0 and at most 3600 seconds");
    f.duration = value;
  } else {
    return fail(error, "unknown setting '" + std::string(key) + "'");
  }
  return true;
}

// Replaces the whole list rather than adding to it. "A:ready+B:not_ready:Offline" gives A,
// described as "Ready", and B, described as "Offline". A description can't contain ':', '+' or
// ',', since those split the text earlier.
bool parse_adapters(std::string_view v, std::vector<AdapterSpec>& out, std::string* error) {
  out.clear();
  if (v.empty()) return true;  // no adapters at all
  for (std::string_view item : split(v, '+')) {
    auto parts = split(item, ':');
    if (parts.size() < 2 || parts.size() > 3 || parts[0].empty())
      return fail(error,
                  "adapters: expected NAME:ready|not_ready[:DESCRIPTION], got '" + std::string(item) + "'");
    AdapterSpec a;
    a.class_name = std::string(parts[0]);
    if (parts[1] == "ready")
      a.state = AdapterState::Ready;
    else if (parts[1] == "not_ready")
      a.state = AdapterState::NotReady;
    else
      return fail(error, "adapters: state must be ready or not_ready, got '" + std::string(parts[1]) + "'");
    a.description =
        parts.size() == 3 ? std::string(parts[2]) : (a.state == AdapterState::Ready ? "Ready" : "Not ready");
    out.push_back(std::move(a));
  }
  return true;
}

}  // namespace

// Starts from the defaults and applies the pairs from left to right, so a later one wins:
// "fill=0.5,rewarded.fill=1" leaves rewarded at 1 and the other formats at 0.5, while the reverse
// order sets all of them to 0.5. Any error discards the whole result, so the caller never gets
// half-applied settings.
std::optional<LocalAdSettings> LocalAdSettings::parse(std::string_view text, std::string* error) {
  LocalAdSettings s;
  if (text.empty()) return s;
  for (std::string_view pair : split(text, ',')) {
    if (pair.empty()) continue;
    size_t eq = pair.find('=');
    if (eq == std::string_view::npos) {
      fail(error, "expected key=value, got '" + std::string(pair) + "'");
      return std::nullopt;
    }
    std::string_view key = pair.substr(0, eq), value = pair.substr(eq + 1);
    if (key == "init") {
      if (value == "ok")
        s.init = InitOutcome::Ok;
      else if (value == "fail")
        s.init = InitOutcome::Fail;
      else if (value == "never")
        s.init = InitOutcome::Never;
      else {
        fail(error, "init must be ok, fail or never, got '" + std::string(value) + "'");
        return std::nullopt;
      }
      continue;
    }
    if (key == "adapters") {
      if (!parse_adapters(value, s.adapters, error)) return std::nullopt;
      continue;
    }
    // Not rejected here when it fails to parse, so that an unknown format prefix is reported ahead
    // of a bad value.
    auto number = parse_number(value);
    if (key == "init_latency") {
      if (!number || *number < 0 || *number > 3600) {
        fail(error, "init_latency must be a number of seconds between 0 and 3600");
        return std::nullopt;
      }
      s.init_latency = *number;
      continue;
    }
    std::optional<AdFormat> only;
    size_t dot = key.find('.');
    if (dot != std::string_view::npos) {
      only = parse_format(key.substr(0, dot));
      if (!only) {
        fail(error, "unknown ad format '" + std::string(key.substr(0, dot)) + "'");
        return std::nullopt;
      }
      key = key.substr(dot + 1);
    }
    if (!number) {
      fail(error, "'" + std::string(pair) + "': the value must be a number");
      return std::nullopt;
    }
    // A key without a format prefix is applied to every format, a prefixed one to its own format
    // alone.
    for (int i = 0; i < kAdFormatCount; ++i) {
      if (only && static_cast<int>(*only) != i) continue;
      if (!apply_format_key(s.formats[i], key, *number, error)) return std::nullopt;
    }
  }
  return s;
}

// ---- the network ----

LocalAdNetwork& LocalAdNetwork::of(Engine& engine) {
  if (LocalAdNetwork* n = engine.service<LocalAdNetwork>()) return *n;
  return engine.emplace_service<LocalAdNetwork>(engine);
}

// The random generator starts from the engine's configured seed, so fill and show-error draws
// repeat for the same seed and the same sequence of draws.
LocalAdNetwork::LocalAdNetwork(Engine& engine)
    : engine_(engine), consent_(*this, engine.data_dir()), rng_(engine.config().seed ^ 0xad5eed5ull) {
  test_ids_.interstitial = "dd-test-unit/interstitial";
  test_ids_.rewarded = "dd-test-unit/rewarded";
  test_ids_.rewarded_interstitial = "dd-test-unit/rewarded-interstitial";
  test_ids_.app_open = "dd-test-unit/app-open";
  test_ids_.banner = "dd-test-unit/banner";
  tick_hook_ = engine.add_phase_hook(FramePhase::MainQueue, [this] { tick(); });
  app_state_sub_ = engine.on_app_state().add([this](bool fg) {
    AppState s = fg ? AppState::Foreground : AppState::Background;
    deliver([this, s, alive = alive_flag()] {
      if (*alive) app_state_.invoke(s);
    });
  });
}

// The phase hook and the subscription both capture this, so they must be removed before the
// network goes away.
LocalAdNetwork::~LocalAdNetwork() {
  engine_.remove_phase_hook(tick_hook_);
  engine_.on_app_state().remove(app_state_sub_);
}

bool LocalAdNetwork::internet_reachable() const {
  return Device::of(engine_).internet_reachable();
}

double LocalAdNetwork::real_now() const {
  return engine_.clock().real_now();
}

// Always goes through the engine's queue, whatever the main-thread event setting, and carries no
// alive check of its own.
void LocalAdNetwork::run_on_main_thread(std::function<void()> fn) {
  engine_.post(std::move(fn));
}

// In queued mode the function runs later and is dropped if the network has gone by then, which is
// why the alive flag is captured by value. In direct mode it runs inside the caller, so callers
// must have finished their own state changes first.
void LocalAdNetwork::deliver(std::function<void()> fn) {
  if (!fn) return;
  if (main_thread_events_) {
    engine_.post([fn = std::move(fn), alive = alive_flag()] {
      if (*alive) fn();
    });
  } else {
    fn();
  }
}

// Nothing runs from here, even with a delay of 0 or less: the task waits for a tick. The sequence
// number records the call order for tasks that fall due at the same time.
void LocalAdNetwork::schedule(double real_seconds, std::function<void()> fn) {
  tasks_.push_back({real_now() + std::max(0.0, real_seconds), next_seq_++, std::move(fn)});
}

void LocalAdNetwork::tick() {
  double now = real_now();
  // Due tasks in due order; tasks added while running wait for the next step.
  std::vector<Task> due;
  // Due tasks are moved out before any of them runs, because a callback may call schedule, and
  // growing tasks_ would invalidate the iterator.
  for (auto it = tasks_.begin(); it != tasks_.end();) {
    // The small tolerance absorbs floating-point rounding: a task due at 0.1 + 0.2 is stored as
    // slightly more than 0.3 and would otherwise miss a tick at exactly 0.3.
    if (it->due <= now + 1e-9) {
      due.push_back(std::move(*it));
      it = tasks_.erase(it);
    } else {
      ++it;
    }
  }
  // std::sort doesn't keep equal elements in order, so the sequence number breaks ties and equal
  // due times run in the order they were scheduled.
  std::sort(due.begin(), due.end(),
            [](const Task& a, const Task& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
  for (auto& t : due) {
    // Caught for each task, so one throwing callback doesn't stop the rest. This covers handlers
    // that deliver calls directly; queued ones run later, outside this block.
    try {
      t.fn();
    } catch (const std::exception& e) {
      Log::warning(std::string("ads: exception in a network callback: ") + e.what());
    }
  }
  // Reaching the end time counts as watched to the end, so a rewarded ad pays out here.
  if (current_ && now + 1e-9 >= current_until_) finish_overlay(true);
}

// ---- initialisation ----

void LocalAdNetwork::initialize(std::function<void(const InitializationStatus&)> done) {
  // A repeated call is logged but still goes on, so its own completion is scheduled too.
  if (init_started_) {
    Log::line("ads: network initialisation already started");
  }
  init_started_ = true;
  if (settings_.init == InitOutcome::Never) return;  // it never completes
  // The delay is fixed now, but the outcome and adapter list are read when the task runs, so
  // settings changed in between take effect.
  schedule(settings_.init_latency, [this, done = std::move(done)] {
    InitializationStatus st;
    bool ok = settings_.init == InitOutcome::Ok;
    for (const auto& a : settings_.adapters) {
      AdapterStatus s;
      s.initialization_state = ok ? a.state : AdapterState::NotReady;
      s.description = ok ? a.description : "Initialisation failed";
      // Seconds to whole milliseconds: 0.25 becomes 250. The parser's limit of 3600 seconds gives
      // 3,600,000, which fits an int.
      s.latency_ms = static_cast<int>(settings_.init_latency * 1000);
      st.adapters.emplace_back(a.class_name, s);
    }
    // Set before the completion is delivered, so a handler that runs directly already sees the new
    // state.
    initialized_ = ok;
    deliver([done, st] {
      if (done) done(st);
    });
  });
}

// ---- loads ----

std::optional<AdError> LocalAdNetwork::decide_load(AdFormat f, const std::string& unit_id,
                                                   Creative& creative) {
  // Counts attempts, including those that fail below.
  ++loads_[static_cast<int>(f)];
  if (unit_id.empty()) return make_error(kErrInvalid, "Invalid request: the ad unit identifier is empty.");
  if (!internet_reachable()) return make_error(kErrNetwork, "Network error: no internet connection.");
  double fill = settings_.of(f).fill;
  // Fill values of 1 and 0 are settled without a random draw, so they are exact and don't advance
  // the generator. With 0.25, a draw of 0.1 fills and one of 0.6 doesn't.
  bool filled = fill >= 1.0 || (fill > 0.0 && rng_.value() < fill);
  if (!filled) return make_error(kErrNoFill, "No fill.");
  // One counter serves all formats and moves only on a filled load. With four house ads, a counter
  // of 5 picks index 5 % 4 = 1, "Deep Bag".
  const auto& h = kHouseAds[next_creative_++ % std::size(kHouseAds)];
  creative = {h.title, h.body};
  return std::nullopt;
}

std::string LocalAdNetwork::response_text(AdFormat f, const std::string& unit_id, const Creative& c,
                                          const AdRequest& req) const {
  // Both sides must agree: a request flagged non-personalised overrides the player's consent, and
  // missing consent overrides the request.
  bool personalised = consent_.personalised_ads() && !req.non_personalized;
  return std::string("{ \"network\": \"LocalAdNetwork\", \"format\": \"") + format_name(f) +
         "\", \"unit\": \"" + unit_id + "\", \"house_ad\": \"" + c.title +
         "\", \"personalised\": " + (personalised ? "true" : "false") + " }";
}

template <class Ad>
void LocalAdNetwork::load_full_screen(AdFormat f, const std::string& unit_id, const AdRequest& request,
                                      LoadCompletion<Ad> done) {
  Creative c{};
  // The outcome is fixed when the load is asked for, so losing the connection during the latency
  // doesn't change it.
  std::optional<AdError> err = decide_load(f, unit_id, c);
  std::shared_ptr<Ad> ad;
  if (!err) {
    // The ad must be owned by a shared_ptr, since present calls shared_from_this and
    // weak_from_this on it.
    ad = std::make_shared<Ad>(f, unit_id, response_text(f, unit_id, c, request), c.title, c.body);
    ad->attach(this, alive_flag());
  }
  // The task keeps the ad alive until the completion has run. The completion gets either an ad and
  // no error, or a null ad and an error.
  schedule(settings_.of(f).latency, [this, ad, err, done = std::move(done)] {
    deliver([ad, err, done] {
      if (done) done(ad, err);
    });
  });
}

void LocalAdNetwork::load_interstitial(const std::string& unit_id, const AdRequest& request,
                                       LoadCompletion<InterstitialAd> done) {
  load_full_screen<InterstitialAd>(AdFormat::Interstitial, unit_id, request, std::move(done));
}
void LocalAdNetwork::load_rewarded(const std::string& unit_id, const AdRequest& request,
                                   LoadCompletion<RewardedAd> done) {
  load_full_screen<RewardedAd>(AdFormat::Rewarded, unit_id, request, std::move(done));
}
void LocalAdNetwork::load_rewarded_interstitial(const std::string& unit_id, const AdRequest& request,
                                                LoadCompletion<RewardedInterstitialAd> done) {
  load_full_screen<RewardedInterstitialAd>(AdFormat::RewardedInterstitial, unit_id, request, std::move(done));
}
// The orientation is accepted for the interface and has no effect on the load.
void LocalAdNetwork::load_app_open(const std::string& unit_id, ScreenOrientation, const AdRequest& request,
                                   LoadCompletion<AppOpenAd> done) {
  load_full_screen<AppOpenAd>(AdFormat::AppOpen, unit_id, request, std::move(done));
}

// ---- banners ----

std::shared_ptr<BannerView> LocalAdNetwork::create_banner(const std::string& unit_id, AdSize size,
                                                          AdPosition position) {
  auto view = std::make_shared<BannerView>(unit_id, size, position);
  // The lambda holds a bare this, which is sound because the view tests the alive flag before it
  // calls the function.
  view->attach(this, alive_flag(), [this](std::function<void()> fn) { deliver(std::move(fn)); });
  // The caller owns the view and the list only observes it. Expired entries are dropped on each
  // creation so that the list doesn't keep growing.
  std::erase_if(banners_, [](const std::weak_ptr<BannerView>& w) { return w.expired(); });
  banners_.push_back(view);
  return view;
}

// Decides the outcome at once, as full-screen loads do, but holds the view weakly: a banner
// dropped or destroyed during the latency gets neither new state nor an event. A failed reload
// also clears the loaded flag of a banner that was filled before.
void LocalAdNetwork::load_banner(BannerView& view, const AdRequest& request) {
  Creative c{};
  std::optional<AdError> err = decide_load(AdFormat::Banner, view.unit_id(), c);
  std::string title = err ? "" : c.title;
  std::string response = err ? "" : response_text(AdFormat::Banner, view.unit_id(), c, request);
  schedule(settings_.of(AdFormat::Banner).latency,
           [this, weak = view.weak_from_this(), err, title, response] {
             auto v = weak.lock();
             if (!v || v->destroyed()) return;
             if (err)
               v->set_failed();
             else
               v->set_loaded(title, response);
             // The view is locked again inside, because in queued mode the event runs later and
             // the view may have been released by then.
             deliver([weak, err] {
               auto v = weak.lock();
               if (!v) return;
               if (err)
                 v->on_load_failed.invoke(*err);
               else
                 v->on_loaded.invoke();
             });
           });
}

// Returns owning pointers, so the views stay valid while the caller uses them. Hidden banners are
// included; the caller has to check visible().
std::vector<std::shared_ptr<BannerView>> LocalAdNetwork::banners() const {
  std::vector<std::shared_ptr<BannerView>> out;
  for (auto& w : banners_)
    if (auto v = w.lock(); v && !v->destroyed()) out.push_back(v);
  return out;
}

// ---- full-screen shows ----

void LocalAdNetwork::present(FullScreenAd& ad, std::function<void(const Reward&)> on_earned) {
  // Holds the ad weakly so that a pending event doesn't keep it alive. Each refusal below reports
  // through on_failed_to_open and leaves the ad's state alone, so an ad refused as busy or by a
  // simulated show error is still Loaded and can be shown again.
  std::weak_ptr<FullScreenAd> weak = ad.weak_from_this();
  auto fail_open = [this, weak](AdError e) {
    deliver([weak, e] {
      if (auto a = weak.lock()) a->on_failed_to_open.invoke(e);
    });
  };
  if (ad.state() != FullScreenAd::State::Loaded) {
    fail_open(make_error(kErrNotReady, "The ad is not ready to be shown (already shown or destroyed)."));
    return;
  }
  if (full_screen_busy()) {
    fail_open(make_error(kErrBusy, "Another full-screen ad or form is already showing."));
    return;
  }
  double err_chance = settings_.of(ad.format()).show_error;
  // Same scheme as the fill draw: 0 and 1 are exact and use no random number.
  if (err_chance >= 1.0 || (err_chance > 0.0 && rng_.value() < err_chance)) {
    fail_open(make_error(kErrShow, "The ad failed to show (simulated show error)."));
    return;
  }
  // Owning the ad here keeps it alive while it is on screen, even if the game drops its own
  // reference. The slot, end time and state are all set before on_opened, whose handler may close
  // the ad at once.
  current_ = ad.shared_from_this();
  current_earned_ = std::move(on_earned);
  current_until_ = real_now() + settings_.of(ad.format()).duration;
  ad.set_state(FullScreenAd::State::Showing);
  ++shown_[static_cast<int>(ad.format())];
  deliver([weak] {
    if (auto a = weak.lock()) a->on_opened.invoke();
  });
}

// Ends the current show, with watched telling whether a reward is due. The slot is emptied before
// any event goes out, because a directly called handler may present the next ad, and clearing
// afterwards would wipe that one.
void LocalAdNetwork::finish_overlay(bool watched) {
  if (!current_) return;
  std::shared_ptr<FullScreenAd> ad = std::move(current_);
  auto earned = std::move(current_earned_);
  current_.reset();
  // A moved-from std::function has an unspecified value, so it is cleared explicitly.
  current_earned_ = nullptr;
  ad->set_state(FullScreenAd::State::Closed);
  bool rewarded = ad->format() == AdFormat::Rewarded || ad->format() == AdFormat::RewardedInterstitial;
  if (watched && rewarded && earned) {
    // The reward goes out before on_closed, so a close handler can rely on it having been granted.
    // It is the default one: type "Reward", amount 1.
    deliver([earned] { earned(Reward{}); });
  }
  // Captures the ad strongly, since this may be its last reference once the slot is empty.
  deliver([ad] { ad->on_closed.invoke(); });
}

const char* overlay_kind_name(OverlayKind k) {
  switch (k) {
    case OverlayKind::Interstitial:
      return format_name(AdFormat::Interstitial);
    case OverlayKind::Rewarded:
      return format_name(AdFormat::Rewarded);
    case OverlayKind::RewardedInterstitial:
      return format_name(AdFormat::RewardedInterstitial);
    case OverlayKind::AppOpen:
      return format_name(AdFormat::AppOpen);
    case OverlayKind::ConsentForm:
      return "consent_form";
  }
  return "";
}

// Banner has no overlay of its own and shares the Interstitial fallback; present takes only
// full-screen ads.
OverlayKind overlay_kind_of(AdFormat f) {
  switch (f) {
    case AdFormat::Rewarded:
      return OverlayKind::Rewarded;
    case AdFormat::RewardedInterstitial:
      return OverlayKind::RewardedInterstitial;
    case AdFormat::AppOpen:
      return OverlayKind::AppOpen;
    case AdFormat::Interstitial:
    case AdFormat::Banner:
      break;
  }
  return OverlayKind::Interstitial;
}

// Builds a fresh snapshot on each call, with a showing ad taking precedence over the consent form.
std::optional<AdOverlay> LocalAdNetwork::overlay() const {
  if (current_) {
    AdOverlay o;
    o.kind = overlay_kind_of(current_->format());
    o.title = current_->title();
    o.body = current_->body();
    // Clamped because the end time can pass before the next tick closes the ad.
    o.seconds_left = std::max(0.0, current_until_ - real_now());
    o.rewarded =
        current_->format() == AdFormat::Rewarded || current_->format() == AdFormat::RewardedInterstitial;
    return o;
  }
  if (form_up_) {
    AdOverlay o;
    o.kind = OverlayKind::ConsentForm;
    o.title = "Your privacy";
    o.body = "We show ads to keep this game free. May our ad partners personalise the ads you see?";
    return o;
  }
  return std::nullopt;
}

// Closes early, so a rewarded ad ends without its reward but still raises on_closed. With no ad
// up, the result tells whether the consent form was dismissed.
bool LocalAdNetwork::close_overlay() {
  if (current_) {
    finish_overlay(false);
    return true;
  }
  return form_up_ && consent_.dismiss();
}

// Ends the ad as if its full duration had passed, reward included. The consent form isn't affected
// and gives false.
bool LocalAdNetwork::watch_overlay() {
  if (!current_) return false;
  finish_overlay(true);
  return true;
}

}  // namespace dd
