// Selling a full sell list at once, as the panel's "Sell All" does: every row starts its coin count,
// leaves the found-items store (the whole "GameData.txt" rewritten through the atomic write, synced to
// disk, once per row), frees its places in the bag and refreshes the total.
// Loading a long found-items file: the store reads it, the sell panel makes a row for every record, and
// every row is laid out on screen once, as a drawn frame or a snapshot does.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_support.hpp"
#include "coins/targets.hpp"
#include "items/item_detect.hpp"
#include "platform/base/log.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/scene.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/files/files.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/ui_rect.hpp"
#include "platform/ui/ui_tree.hpp"
#include "scenes/build_list.hpp"
#include "scenes/sell_shop_panel.hpp"
#include "scenes/ui_kit.hpp"
#include "state/json_files_data.hpp"

namespace {

struct SellScene {
  ItemDetect* bag = nullptr;
  SellMenu* sell = nullptr;
};

void build_scene(dd::Scene& s, int rows, SellScene& out) {
  scenes::ensure_persistent_services(s);  // sound, found-items store, coin wallet, ads
  dd::SceneObject* ui = scenes::canvas(s, "Canvas");
  dd::SceneObject* counter = ui->create_child("Coins");
  counter->add_component<dd::Label>();
  counter->create_child("Landing");
  s.create("Targets")->add_component<Targets>()->Text_Targets.emplace_back(counter);
  out.bag = s.create("Eye")->add_component<ItemDetect>();
  out.bag->BagBar = ui->create_child("BagBar")->add_component<dd::Slider>();
  out.bag->BagInfo = ui->create_child("BagInfo")->add_component<dd::Label>();
  out.bag->Inform = ui->create_child("Inform")->add_component<dd::Label>();
  scenes::SellShopRefs refs;
  refs.detect = out.bag;
  out.sell = scenes::build_sell_shop_panel(ui, refs).sell;
  // Every row a name of its own with a price of its own, so each sale pays and counts.
  for (int i = 0; i < rows; ++i) out.sell->AllItems_Data.push_back({"Find " + std::to_string(i), 1 + i % 20});
}

void BM_SellAll(benchmark::State& state) {
  dd::Log::set_stderr(false);
  const int rows = static_cast<int>(state.range(0));
  dd::bench::TempDir dir;
  dd::EngineConfig cfg;
  cfg.data_dir = dir.path();
  dd::Engine engine(cfg);
  SellScene scene;
  const int index =
      engine.scenes().add({"Bench", [&](dd::Scene& s) { build_scene(s, rows, scene); }, nullptr});
  engine.scenes().load(index);
  engine.run_frames(2);
  if (!scene.sell || !JsonFiles_Data::instance) {
    state.SkipWithError("no sell panel or found-items store");
    return;
  }
  scene.bag->IncreaseCapacity(rows * 2);
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < rows; ++i) {
      scene.bag->FillBag(scene.bag->FillBag() + 2);
      for (int k = 0; k < 2; ++k) scene.sell->PickItem("Find " + std::to_string(i));
    }
    state.ResumeTiming();
    scene.sell->SellAllItems();
    state.PauseTiming();
    if (!scene.sell->itemstoSell.empty() || !JsonFiles_Data::instance->_Data.Items.empty()) {
      state.SkipWithError("rows left after selling all");
      return;
    }
    engine.run_frames(45);  // the sold rows go and their coin counts run out
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_SellAll)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FoundItemsLoad(benchmark::State& state) {
  dd::Log::set_stderr(false);
  const int records = static_cast<int>(state.range(0));
  dd::bench::TempDir dir;
  DataClass data;
  for (int i = 0; i < records; ++i)
    data.Items.push_back({"Find " + std::to_string(i), 1 + i % 7, 5 + i % 40});
  const std::filesystem::path file = dir.path() / JsonFiles_Data::kFolder / JsonFiles_Data::kFileName;
  if (!dd::ensure_dir(file.parent_path()) || !dd::write_file_atomic(file, DataClass_ToJson(data))) {
    state.SkipWithError("cannot write the found-items file");
    return;
  }
  size_t shown = 0;
  for (auto _ : state) {
    dd::EngineConfig cfg;
    cfg.data_dir = dir.path();
    auto engine = std::make_unique<dd::Engine>(cfg);
    SellScene scene;
    const int index =
        engine->scenes().add({"Bench", [&](dd::Scene& s) { build_scene(s, 0, scene); }, nullptr});
    engine->scenes().load(index);
    engine->run_frames(2);  // the store reads the file, the panel's start makes the rows
    shown = 0;
    dd::UiLayoutPass pass;
    for (const dd::UiEntry& u : dd::list_ui(*engine))
      if (auto* r = u.object->get_component<dd::UiRect>(); r && u.active && r->screen_rect().w > 0) ++shown;
    state.PauseTiming();
    if (!scene.sell || scene.sell->itemstoSell.size() != static_cast<size_t>(records)) {
      state.SkipWithError("the sell panel does not hold every record");
      return;
    }
    engine.reset();
    state.ResumeTiming();
  }
  state.counters["ui_objects"] = static_cast<double>(shown);
  state.SetItemsProcessed(state.iterations() * records);
}
BENCHMARK(BM_FoundItemsLoad)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(150000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
