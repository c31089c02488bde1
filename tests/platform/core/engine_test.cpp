/*
 * Pins down the order in which the engine runs things: component hooks, frame phases, routines,
 * delayed calls, tweens, scene changes and shutdown. Most tests build a small scene, step whole
 * frames, and compare a list of recorded names with the exact sequence expected. That list is
 * reached through one global pointer, which a RecordGuard sets for the length of a test. Start
 * hooks wait for the first frame after a load, so many tests run a frame and clear the list before
 * the part they measure. The remaining tests check transforms, random numbers and input by their
 * values.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/log.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/template.hpp"
#include "platform/core/threads.hpp"
#include "platform/input/input.hpp"
#include "tests/support/test_engine.hpp"

namespace dd {
namespace {

// Points at the list of the RecordGuard now alive, and is null otherwise. Recorder checks for
// null, but several lambdas and local components below write through it unchecked, so tests using
// those need a guard.
std::vector<std::string>* g_record = nullptr;

// Appends "tag.hook" to the record for its lifecycle hooks, so one list shows how the hooks of
// several objects interleave. Without a guard it stays silent.
struct Recorder : Component {
  std::string tag_name;
  explicit Recorder(std::string n = "r") : tag_name(std::move(n)) {}
  void rec(const char* what) {
    if (g_record) g_record->push_back(tag_name + "." + what);
  }
  void on_create() override { rec("create"); }
  void on_enable() override { rec("enable"); }
  void on_disable() override { rec("disable"); }
  void on_start() override { rec("start"); }
  void on_frame() override { rec("frame"); }
  void on_destroy() override { rec("destroy"); }
  void on_quit() override { rec("quit"); }
};

// Declare it before the TestEngine: locals are destroyed in reverse order, and the engine's
// shutdown still runs disable, destroy and quit hooks that write to the list. One guard at a time,
// since a second would take over the pointer and leave it null when it ends.
struct RecordGuard {
  std::vector<std::string> v;
  RecordGuard() { g_record = &v; }
  ~RecordGuard() { g_record = nullptr; }
};

TEST(Engine, SceneLoadRunsCreateEnableForAllThenStartThenFrames) {
  RecordGuard r;
  test::TestEngine t;
  t.load("S", [](Scene& s) {
    s.create("a")->add_component<Recorder>("a");
    auto* b = s.create("b");
    b->add_component<Recorder>("b");
    b->create_child("c")->add_component<Recorder>("c");
  });
  // No frame has run yet, so load itself has called these hooks, with a parent before its child,
  // and start is still to come.
  EXPECT_EQ(r.v, (std::vector<std::string>{"a.create", "a.enable", "b.create", "b.enable", "c.create",
                                           "c.enable"}));
  r.v.clear();
  t->run_frame();
  EXPECT_EQ(r.v,
            (std::vector<std::string>{"a.start", "b.start", "c.start", "a.frame", "b.frame", "c.frame"}));
}

TEST(Engine, FrameStepsRunInDocumentedOrder) {
  RecordGuard r;
  test::TestEngine t;
  struct Stepper : Component {
    void on_start() override {
      // A delay of zero does not fire in the frame that scheduled it: the record is cleared after
      // that frame, and the call still shows up in the next one.
      invoke_after_fn(0.0, [] { g_record->push_back("delayed"); });
      engine().tweens().to(
          alive_flag(), [] { return 0.0f; }, [](float) { g_record->push_back("tween"); }, 1, 1);
      start_routine(run());
    }
    Routine run() {
      co_await next_frame();
      g_record->push_back("routine");
    }
    void on_frame() override { g_record->push_back("frame"); }
  };
  for (auto p : {FramePhase::InputPoll, FramePhase::MainQueue, FramePhase::Physics, FramePhase::TerrainSwap,
                 FramePhase::PrefsCommit, FramePhase::Draw}) {
    // The hook records the number of its FramePhase, so inserting or renumbering phases changes
    // the expected strings below. The gap between phase1 and phase7 is where the component,
    // routine, delayed call and tween appear.
    t->add_phase_hook(p, [p] { g_record->push_back("phase" + std::to_string(static_cast<int>(p))); });
  }
  t.load("S", [](Scene& s) { s.create("x")->add_component<Stepper>(); });
  t->run_frame();  // start: schedules the three
  r.v.clear();
  t->post([] { g_record->push_back("posted"); });
  t->run_frame();
  // "posted" comes before "phase1", so posted work is done before the hooks of the main-queue
  // phase run.
  EXPECT_EQ(r.v, (std::vector<std::string>{"phase0", "posted", "phase1", "frame", "routine", "delayed",
                                           "tween", "phase7", "phase8", "phase11", "phase12"}));
}

TEST(Engine, DeactivationDisablesAndReactivationDoesNotStartAgain) {
  RecordGuard r;
  test::TestEngine t;
  SceneObject* o = nullptr;
  t.load("S", [&](Scene& s) {
    o = s.create("o");
    o->add_component<Recorder>("o");
  });
  t->run_frame();
  r.v.clear();
  o->set_active(false);
  t->run_frame();
  o->set_active(true);
  t->run_frame();
  // The frame spent inactive adds nothing, and o.start is missing because start runs once in a
  // component's life, not once per activation.
  EXPECT_EQ(r.v, (std::vector<std::string>{"o.disable", "o.enable", "o.frame"}));
}

TEST(Engine, ComponentOnInactiveObjectIsCreatedWhenActivated) {
  RecordGuard r;
  test::TestEngine t;
  SceneObject* o = nullptr;
  t.load("S", [&](Scene& s) {
    o = s.create("o");
    o->set_active(false);
    o->add_component<Recorder>("o");
  });
  t->run_frame();
  // Not even on_create has run: a component added to an inactive object is held back entirely
  // until the object is activated.
  EXPECT_TRUE(r.v.empty());
  o->set_active(true);
  t->run_frame();
  EXPECT_EQ(r.v, (std::vector<std::string>{"o.create", "o.enable", "o.start", "o.frame"}));
}

// A component waking up on activation sees its whole subtree already active, as a parent gathering its
// children's components (an outline collecting renderers) needs.
struct ChildWatcher : Component {
  bool child_active_at_create = false, child_active_at_enable = false;
  void on_create() override { child_active_at_create = object().child(0)->active_in_hierarchy(); }
  void on_enable() override { child_active_at_enable = object().child(0)->active_in_hierarchy(); }
};

TEST(Engine, ActivationUpdatesTheWholeSubtreeBeforeAnyHook) {
  RecordGuard r;
  test::TestEngine t;
  SceneObject* o = nullptr;
  t.load("S", [&](Scene& s) {
    o = s.create("o");
    o->set_active(false);
    o->create_child("child")->add_component<Recorder>("child");
    o->add_component<ChildWatcher>();
  });
  // The hooks run inside this call; the checks that follow rely on that, as no frame is stepped in
  // between.
  o->set_active(true);
  auto* w = o->get_component<ChildWatcher>();
  EXPECT_TRUE(w->child_active_at_create);
  EXPECT_TRUE(w->child_active_at_enable);
  EXPECT_EQ(r.v, (std::vector<std::string>{"child.create", "child.enable"}));
  o->set_active(false);
  EXPECT_EQ(r.v.back(), "child.disable");
}

TEST(Engine, DestroyIsDeferredAndRefTurnsFalse) {
  RecordGuard r;
  test::TestEngine t;
  SceneObject* o = nullptr;
  t.load("S", [&](Scene& s) {
    o = s.create("o");
    o->add_component<Recorder>("o");
    o->create_child("kid")->add_component<Recorder>("kid");
  });
  t->run_frame();
  Ref<SceneObject> ref(o);
  Ref<Recorder> cref(o->get_component<Recorder>());
  r.v.clear();
  o->destroy();
  EXPECT_TRUE(ref);  // until the end of the frame
  t->run_frame();
  EXPECT_FALSE(ref);
  EXPECT_FALSE(cref);
  // The parent's hooks finish before the child's begin, and each component is disabled before it
  // is destroyed. Both references turned false although only the object was destroyed directly.
  EXPECT_EQ(r.v, (std::vector<std::string>{"o.disable", "o.destroy", "kid.disable", "kid.destroy"}));
  EXPECT_EQ(t->active_scene()->find("o"), nullptr);
}

// Components without an on_frame of their own leave the frame list after their first frame; the
// rest keep their order through that, through destruction on either side, and through late additions.
TEST(Engine, FramesRunInCreationOrderWhileSilentComponentsDropOut) {
  struct Silent : Component {
    void on_start() override {
      if (g_record) g_record->push_back("silent.start");
    }
  };
  RecordGuard r;
  test::TestEngine t;
  SceneObject* o = nullptr;
  t.load("S", [&](Scene& s) {
    o = s.create("o");
    o->add_component<Silent>();
    o->add_component<Recorder>("a");
    o->add_component<Silent>();
    s.create("b")->add_component<Recorder>("b");
  });
  // The first frame runs the start hooks and lets the silent components drop out; the second
  // already runs without them. Clearing the record after both leaves only the settled order to
  // compare.
  t->run_frames(2);
  r.v.clear();
  t->run_frame();
  EXPECT_EQ(r.v, (std::vector<std::string>{"a.frame", "b.frame"}));
  // Removes one of the two silent components, which has already left the frame list, to show that
  // this does not disturb the entries still in it.
  o->get_component<Silent>()->destroy();
  t->active_scene()->create("c")->add_component<Recorder>("c");
  // This frame also runs c's start hook, so its record is thrown away and the next frame is the
  // one compared.
  t->run_frame();
  r.v.clear();
  t->run_frame();
  EXPECT_EQ(r.v, (std::vector<std::string>{"a.frame", "b.frame", "c.frame"}));
  o->get_component<Recorder>()->destroy();
  t->run_frame();
  r.v.clear();
  t->run_frame();
  EXPECT_EQ(r.v, (std::vector<std::string>{"b.frame", "c.frame"}));
}

// A component that throws, first, last or between others, loses only its own frame: the others run in
// order, every frame, and each throw is logged, whatever it threw.
TEST(Engine, AThrowingOnFrameCostsOnlyItsOwnFrame) {
  // Records its frame before throwing, so the list proves that it was called again after an
  // earlier throw. With standard set to false it throws an int, which a handler for std::exception
  // cannot catch.
  struct Thrower : Recorder {
    bool standard = true;
    using Recorder::Recorder;
    void on_frame() override {
      rec("frame");
      if (standard) throw std::runtime_error("boom");
      throw 7;
    }
  };
  RecordGuard r;
  LogCapture log;
  test::TestEngine t;
  t.load("S", [](Scene& s) {
    s.create("x")->add_component<Thrower>("x");
    s.create("a")->add_component<Recorder>("a");
    s.create("y")->add_component<Thrower>("y")->standard = false;
    s.create("b")->add_component<Recorder>("b");
    s.create("z")->add_component<Thrower>("z");
  });
  t->run_frame();
  r.v.clear();
  t->run_frames(2);
  const std::vector<std::string> frame = {"x.frame", "a.frame", "y.frame", "b.frame", "z.frame"};
  std::vector<std::string> two = frame;
  two.insert(two.end(), frame.begin(), frame.end());
  EXPECT_EQ(r.v, two);
  EXPECT_TRUE(log.has_warning("engine: exception in on_frame: boom"));
  EXPECT_TRUE(log.has_warning("engine: unknown exception in on_frame"));
  // Counts from the very first frame, because the log capture is not cleared along with the
  // record. Nine also shows that repeated throws are not folded into one warning.
  size_t n = 0;
  for (auto& w : log.warnings()) n += w.find("on_frame") != std::string::npos;
  EXPECT_EQ(n, 9u);  // three frames, three throwers
}

// Phase hooks: one that throws costs only its own step; one may remove itself (its captures live until
// the hooks are done) or add another, which runs in the same pass.
TEST(Engine, PhaseHooksSurviveThrowsAndChangesToTheirList) {
  LogCapture log;
  test::TestEngine t;
  std::vector<std::string> ran;
  auto kept = std::make_shared<int>(0);
  // Captured by reference, because the id is known only after add_phase_hook returns, while the
  // hook that needs it has been built by then.
  uint64_t self = 0;
  t->add_phase_hook(FramePhase::Frame, [&] {
    ran.push_back("thrower");
    throw std::runtime_error("hook boom");
  });
  // The copy of kept inside the hook raises its use count to 2. That makes the moment the callable
  // is destroyed visible: the count must be back at 1 after the frame.
  self = t->add_phase_hook(FramePhase::Frame, [&, kept] {
    ran.push_back("once");
    t->remove_phase_hook(self);
    ++*kept;  // still alive after its own removal
    t->add_phase_hook(FramePhase::Frame, [&] { ran.push_back("added"); });
  });
  t->add_phase_hook(FramePhase::Frame, [&] { ran.push_back("last"); });
  t->run_frame();
  EXPECT_EQ(ran, (std::vector<std::string>{"thrower", "once", "last", "added"}));
  EXPECT_EQ(*kept, 1);
  EXPECT_EQ(kept.use_count(), 1);  // the removed hook's callable is gone once the hooks are done
  ran.clear();
  t->run_frame();
  // "added" appears once, since the hook that adds it removed itself and did not run again.
  EXPECT_EQ(ran, (std::vector<std::string>{"thrower", "last", "added"}));
  EXPECT_TRUE(log.has_warning("engine: exception in a frame step: hook boom"));
}

TEST(Engine, SceneReplaceDestroysOldKeepsPersistent) {
  RecordGuard r;
  test::TestEngine t;
  // An entry holds a name, a builder and an optional preparation step, which
  // AsyncLoadHoldsAtNinetyPercentUntilAllowed uses; here it is null.
  t->scenes().add({"A",
                   [](Scene& s) {
                     s.create("gone")->add_component<Recorder>("gone");
                     auto* k = s.create("kept");
                     k->add_component<Recorder>("kept");
                     k->keep_across_loads();
                   },
                   nullptr});
  t->scenes().add({"B", [](Scene& s) { s.create("b")->add_component<Recorder>("b"); }, nullptr});
  t->scenes().load("A");
  t->run_frames(2);
  r.v.clear();
  // Only requests the change. Scene A still runs its frame, then its objects are destroyed, and
  // only then is B built, all within the next run_frame.
  EXPECT_TRUE(t->scenes().load("B"));
  t->run_frame();
  EXPECT_EQ(t->scenes().active_scene_name(), "B");
  EXPECT_NE(t->find("kept"), nullptr);
  EXPECT_EQ(t->find("gone"), nullptr);
  // The kept object went on running in the frame of the change.
  EXPECT_EQ(r.v, (std::vector<std::string>{"gone.frame", "kept.frame", "gone.disable", "gone.destroy",
                                           "b.create", "b.enable"}));
  LogCapture log;
  EXPECT_FALSE(t->scenes().load("Nope"));
  EXPECT_TRUE(log.has_warning("scene: no scene named \"Nope\" in the build list"));
}

TEST(Engine, AsyncLoadHoldsAtNinetyPercentUntilAllowed) {
  if (!kThreadsAvailable)
    GTEST_SKIP() << "no threads in this build: the preparation runs inline and cannot wait for the test";
  test::TestEngine t;
  // Holds the preparation at its halfway point, so that the test can read a progress value that
  // does not move.
  std::atomic<bool> release{false};
  t->scenes().add({"Heavy", [](Scene& s) { s.create("built"); },
                   [&release](LoadProgress& p) -> std::any {
                     p.set(0.5f);
                     while (!release.load()) std::this_thread::yield();
                     p.set(1.0f);
                     return std::any(42);
                   }});
  auto load = t->scenes().load_async("Heavy");
  ASSERT_TRUE(load);
  while (load->progress() < 0.45f) std::this_thread::yield();
  // The preparation's 0.5 times 0.9 gives 0.45; the last tenth is kept for the activation.
  EXPECT_FLOAT_EQ(load->progress(), 0.45f);  // real progress of the preparation, scaled to 0.9
  release = true;
  // Full progress comes a moment before the preparation has handed its result over.
  while (!load->is_prepared()) std::this_thread::yield();
  // The preparation is finished, but frames alone must not switch the scene before
  // allow_activation is called.
  t->run_frames(5);
  EXPECT_FLOAT_EQ(load->progress(), 0.9f);
  EXPECT_FALSE(load->is_done());
  load->allow_activation();
  t->run_frame();
  EXPECT_TRUE(load->is_done());
  EXPECT_FLOAT_EQ(load->progress(), 1.0f);
  EXPECT_EQ(t->scenes().active_scene_name(), "Heavy");
}

TEST(Engine, ASceneAlreadyLoadingIsNotLoadedAgain) {
  test::TestEngine t;
  int builds = 0;
  t->scenes().add({"Game",
                   [&builds](Scene& s) {
                     ++builds;
                     s.create("built");
                   },
                   {}});
  LogCapture log;
  auto first = t->scenes().load_async("Game");
  ASSERT_TRUE(first);
  // The two calls report a refusal differently: load_async returns null, while load returns true
  // because the scene is on its way in any case. Both log the same line, hence the count of two
  // below.
  EXPECT_EQ(t->scenes().load_async("Game"), nullptr);
  EXPECT_TRUE(t->scenes().load("Game"));  // the load under way stands
  int refused = 0;
  for (const auto& l : log.lines())
    refused += l == "scene: \"Game\" is already loading; the second load is refused";
  EXPECT_EQ(refused, 2);
  first->allow_activation();
  t->run_frames(2);
  EXPECT_EQ(builds, 1);
  EXPECT_FALSE(t->scenes().is_loading("Game"));
  EXPECT_TRUE(t->scenes().load("Game"));  // once active, it may be loaded afresh
  // A second request before the frame that carries out the first must not build the scene twice,
  // so builds goes from 1 to 2 and not to 3.
  EXPECT_TRUE(t->scenes().load("Game"));
  t->run_frames(2);
  EXPECT_EQ(builds, 2);
}

// Waits three times for 0.5 s, in game time or in real time, and notes the clock after each wait.
// The full run needs 1.5 s, so the 2 s the tests allow are enough unless the waits are held up.
struct Waiter : Component {
  std::vector<double>* out;
  bool realtime;
  Waiter(std::vector<double>* o, bool rt) : out(o), realtime(rt) {}
  void on_start() override { start_routine(run()); }
  Routine run() {
    for (int i = 0; i < 3; ++i) {
      if (realtime)
        co_await wait_seconds_realtime(0.5);
      else
        co_await wait_seconds(0.5);
      out->push_back(engine().clock().real_now());
    }
  }
};

TEST(Routines, GameTimeWaitsStopWithTimeScaleRealTimeWaitsDoNot) {
  test::TestEngine t;
  std::vector<double> game, real;
  t.load("S", [&](Scene& s) {
    s.create("g")->add_component<Waiter>(&game, false);
    s.create("r")->add_component<Waiter>(&real, true);
  });
  // Set before the first frame, so the routines, which begin in on_start, start with game time
  // already stopped. run_for goes on counting real time, or the real-time waits could not finish.
  t->clock().set_time_scale(0.0f);
  t->run_for(2.0);
  EXPECT_TRUE(game.empty());
  EXPECT_EQ(real.size(), 3u);
  t->clock().set_time_scale(1.0f);
  t->run_for(2.0);
  EXPECT_EQ(game.size(), 3u);
}

TEST(Routines, StoppedByDeactivationAndDestruction) {
  test::TestEngine t;
  std::vector<double> a, b;
  SceneObject *oa = nullptr, *ob = nullptr;
  t.load("S", [&](Scene& s) {
    oa = s.create("a");
    oa->add_component<Waiter>(&a, false);
    ob = s.create("b");
    ob->add_component<Waiter>(&b, false);
  });
  // Lets on_start begin both routines, so that there is something to stop.
  t->run_frame();
  oa->set_active(false);
  ob->destroy();
  t->run_for(2.0);
  oa->set_active(true);  // does not resume the stopped routine
  t->run_for(2.0);
  EXPECT_TRUE(a.empty());
  EXPECT_TRUE(b.empty());
  // Empty lists alone could also mean routines that are still waiting; a count of zero shows that
  // they were really removed.
  EXPECT_EQ(t->routines().count(), 0u);
}

TEST(Routines, SubRoutineAndZeroWaitResumeNextFrame) {
  test::TestEngine t;
  std::vector<int64_t> frames;
  // Notes the frame number at four points. If the routine starts in frame N, they are N, N+1 after
  // the zero wait, N+1 again as the outer routine resumes in the frame the inner one ends, and N+2
  // after next_frame.
  struct Nest : Component {
    std::vector<int64_t>* f;
    explicit Nest(std::vector<int64_t>* x) : f(x) {}
    void on_start() override { start_routine(outer()); }
    Routine inner() {
      co_await wait_seconds(0.0);
      f->push_back(engine().frame());
    }
    Routine outer() {
      f->push_back(engine().frame());
      co_await inner();
      f->push_back(engine().frame());
      co_await next_frame();
      f->push_back(engine().frame());
    }
  };
  t.load("S", [&](Scene& s) { s.create("n")->add_component<Nest>(&frames); });
  t->run_frames(5);
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_EQ(frames[1], frames[0] + 1);
  EXPECT_EQ(frames[2], frames[1]);
  EXPECT_EQ(frames[3], frames[2] + 1);
}

TEST(DelayedCallsAndTweens, PauseWithTimeScaleZero) {
  test::TestEngine t;
  struct Target : Component {
    int calls = 0;
    float v = 0;
    void Fire() { ++calls; }
  };
  Target* tg = nullptr;
  t.load("S", [&](Scene& s) { tg = s.create("t")->add_component<Target>(); });
  tg->invoke_after(0.5, &Target::Fire);
  bool done = false;
  t->tweens()
      .to(
          tg->alive_flag(), [tg] { return tg->v; }, [tg](float x) { tg->v = x; }, 10.0f, 1.0f)
      .on_complete([&done] { done = true; });
  t->clock().set_time_scale(0.0f);
  t->run_for(3.0);
  EXPECT_EQ(tg->calls, 0);
  EXPECT_FLOAT_EQ(tg->v, 0.0f);
  t->clock().set_time_scale(1.0f);
  // 0.55 s is just past the delayed call's 0.5 s and puts the tween at 10 * 0.55 = 5.5. The
  // tolerance of 0.2 covers one frame's step, 10/60 or about 0.17.
  t->run_for(0.55);
  EXPECT_EQ(tg->calls, 1);
  EXPECT_NEAR(tg->v, 5.5f, 0.2f);
  // 1.15 s in all is past the tween's 1 s, so it must have stopped at its end value without
  // overshooting.
  t->run_for(0.6);
  EXPECT_FLOAT_EQ(tg->v, 10.0f);
  EXPECT_TRUE(done);
}

TEST(DelayedCallsAndTweens, DieWithTheirTarget) {
  test::TestEngine t;
  int calls = 0, steps = 0;
  SceneObject* o = nullptr;
  t.load("S", [&](Scene& s) { o = s.create("o"); });
  struct C : Component {};
  auto* c = o->add_component<C>();
  // Tied to the component, while the tween below is tied to the object's alive flag; destroying
  // the object has to end both.
  c->invoke_after_fn(0.1, [&calls] { ++calls; });
  t->tweens().to(
      o->alive_flag(), [] { return 0.0f; }, [&steps](float) { ++steps; }, 1.0f, 1.0f);
  o->destroy();
  t->run_frame();  // the object lives to the end of this frame: the tween steps once
  EXPECT_EQ(steps, 1);
  t->run_for(1.0);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(t->tweens().count(), 0u);
}

TEST(Templates, InstantiateRunsHooksAfterTheTreeIsFilled) {
  RecordGuard r;
  test::TestEngine t;
  t.load("S", [](Scene&) {});
  struct Filled : Component {
    int value = 0;
    void on_create() override { g_record->push_back("create " + std::to_string(value)); }
  };
  Template tpl("Coin", [](SceneObject& root) {
    // The value is set after add_component returns, so a create hook run inside that call would
    // record "create 0" and not "create 7".
    root.add_component<Filled>()->value = 7;
    root.create_child("Mesh");
  });
  SceneObject* a = instantiate(tpl);
  SceneObject* b = instantiate(tpl, a);
  EXPECT_EQ(r.v, (std::vector<std::string>{"create 7", "create 7"}));
  EXPECT_EQ(a->name, "Coin");
  EXPECT_EQ(b->parent(), a);
  EXPECT_NE(a->find("Mesh"), nullptr);
  // The second instance hangs under the first and is also named Coin, so a path with a slash
  // reaches its mesh, while plain "Mesh" finds a's own.
  EXPECT_NE(a->find("Coin/Mesh"), nullptr);
}

TEST(Engine, QuitCallsOnQuitThenQuitHooks) {
  RecordGuard r;
  {
    test::TestEngine t;
    t.load("S", [](Scene& s) { s.create("q")->add_component<Recorder>("q"); });
    t->add_quit_hook([] { g_record->push_back("hook"); });
    r.v.clear();
  }
  // Shutdown happens as the inner block ends, while the guard outside is still alive. The
  // components' on_quit and the quit hooks run while the scene is still whole; its objects are
  // disabled and destroyed after them.
  EXPECT_EQ(r.v, (std::vector<std::string>{"q.quit", "hook", "q.disable", "q.destroy"}));
}

TEST(Transform, ParentingAndEuler) {
  test::TestEngine t;
  Scene& s = t.load("S", [](Scene&) {});
  SceneObject* p = s.create("p");
  SceneObject* c = s.create("c", p);
  p->transform().set_position({1, 2, 3});
  p->transform().set_euler_angles({0, 90, 0});
  // A turn of 90 degrees about Y takes the local +Z axis to world +X, so the child stands at
  // (1,2,3) + (1,0,0) = (2,2,3).
  c->transform().set_local_position({0, 0, 1});
  glm::vec3 w = c->transform().position();
  EXPECT_NEAR(w.x, 2, 1e-5);
  EXPECT_NEAR(w.z, 3, 1e-5);
  glm::vec3 e = p->transform().euler_angles();
  EXPECT_NEAR(e.y, 90, 1e-3);
  c->set_parent(nullptr);
  // Leaving its parent keeps the child's world position; had the local one been kept, x would be
  // 0.
  EXPECT_NEAR(c->transform().position().x, 2, 1e-5);
  EXPECT_NEAR(Transform::euler_from_quat(Transform::quat_from_euler({30, 200, 10})).x, 30, 1e-3);
  // The angle comes back as 200, not as the equal turn of -160.
  EXPECT_NEAR(Transform::euler_from_quat(Transform::quat_from_euler({30, 200, 10})).y, 200, 1e-3);
}

TEST(Random, SeededAndInRange) {
  Random a(5), b(5);
  for (int i = 0; i < 1000; ++i) {
    int x = a.range(3, 7);
    EXPECT_EQ(x, b.range(3, 7));
    EXPECT_GE(x, 3);
    EXPECT_LT(x, 7);
    float f = a.range(1.0f, 2.0f);
    // The result is dropped on purpose: b has to draw as often as a, or the two sequences would
    // part at the next integer.
    b.range(1.0f, 2.0f);
    EXPECT_GE(f, 1.0f);
    EXPECT_LE(f, 2.0f);
  }
  // The upper bound of an integer range is left out, so equal bounds leave nothing to choose from
  // and the lower bound is returned.
  EXPECT_EQ(a.range(4, 4), 4);
}

TEST(Input, PressesLastOneFrameAndBindingsFireButtons) {
  test::TestEngine t;
  Input& in = Input::of(*t);
  in.bind_key(Key::E, "Interact");
  in.press_key(Key::E);
  t->run_frame();
  EXPECT_TRUE(in.key_down(Key::E));
  EXPECT_TRUE(in.button_down("Interact"));
  t->run_frame();
  EXPECT_FALSE(in.key_down(Key::E));
  EXPECT_FALSE(in.button_down("Interact"));
  in.set_key_held(Key::W, true);
  t->run_frames(3);
  EXPECT_TRUE(in.key_held(Key::W));
  // The press showed as "down" only in the first of the three frames, while "held" lasts until the
  // key is let go.
  EXPECT_FALSE(in.key_down(Key::W));
  in.set_key_held(Key::W, false);
  t->run_frame();
  EXPECT_TRUE(in.key_up(Key::W));
  EXPECT_EQ(key_from_name("Escape"), Key::Escape);
  EXPECT_EQ(key_name(Key::Tab), "Tab");
}

}  // namespace
}  // namespace dd
