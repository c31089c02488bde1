/*
 * Casts a ray forward each frame, highlights the grabbable item it hits and, when "Interact" is
 * pressed, moves that item into the bag. `_outline` remembers what is lit between frames, so
 * aim_at and switch_off can turn it off. FillBag keeps the count, its stored value, the bar and
 * the label in step.
 */
#include "items/item_detect.hpp"

#include <fmt/format.h>

#include "items/dig_items.hpp"
#include "platform/base/log.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/prefs/preference_store.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/toast.hpp"
#include "render/object_outline.hpp"
#include "state/pref_keys.hpp"

namespace {

void set_object_active(dd::Component* c, bool on) {
  if (c) c->object().set_active(on);
}

}  // namespace

void ItemDetect::on_start() {
  // Capacity is read before FillBag runs, because the label prints it beside the count.
  bagcap = Pref::get(dd::PreferenceStore::of(engine()), Pref::BagCapacity);
  if (BagBar) BagBar->set_max_value(static_cast<float>(bagcap));
  FillBag(Pref::get(dd::PreferenceStore::of(engine()), Pref::BagFill));
}

void ItemDetect::FillBag(int v) {
  bagfill = v;
  Pref::set(dd::PreferenceStore::of(engine()), Pref::BagFill, v);
  if (BagBar) BagBar->set_value(static_cast<float>(v));
  if (BagInfo) BagInfo->text = fmt::format("{0} / {1}", v, bagcap);
}

// `a` is the new total, not an amount to add: with a capacity of 10, passing 15 gives 15, not 25.
// FillBag then runs with the same count to redraw the label.
void ItemDetect::IncreaseCapacity(int a) {
  Pref::set(dd::PreferenceStore::of(engine()), Pref::BagCapacity, a);
  bagcap = a;
  if (BagBar) BagBar->set_max_value(static_cast<float>(a));
  FillBag(bagfill);
}

DigItems* ItemDetect::aimed_item() const {
  auto hit = dd::PhysicsWorld::of(engine()).raycast(transform().position(), transform().forward(),
                                                    rayDistance, interactLayers);
  if (!hit || !hit->object || hit->object->tag != interactTag) return nullptr;
  DigItems* item = hit->object->get_component<DigItems>();
  // Items still hidden or held in the ground have isGrabable false, so aiming at them counts as
  // aiming at nothing.
  return item && item->isGrabable ? item : nullptr;
}

void ItemDetect::on_frame() {
  DigItems* item = aimed_item();
  if (!item) {
    switch_off();
    return;
  }
  aim_at(*item);
  if (GrabButton) GrabButton->set_active(true);
  if (!dd::Input::of(engine()).button_down("Interact")) return;
  dd::Log::line("Interact Item   " + item->text_form());
  // Other items only run their bound actions: they take no bag space and are grabbed even when the
  // bag is full.
  if (item->isOtherItem) {
    item->PickItem();
    return;
  }
  collect(*item);
}

void ItemDetect::aim_at(DigItems& item) {
  ObjectOutline* outline = item.Outline.get();
  ObjectOutline* lit = _outline.get();
  // Still on the same object, so the outline and name stay as they are. An item without an outline
  // never matches and has its name set again each frame.
  if (lit && outline && &outline->object() == &lit->object()) return;
  if (lit) lit->set_enabled(false);
  _outline = outline;
  if (Name_Display) {
    Name_Display->object().set_active(true);
    Name_Display->text = item.ItemName;
  }
  if (outline && !outline->enabled()) {
    outline->set_enabled(true);
    dd::Log::line("Outline on " + item.ItemName);
  }
}

void ItemDetect::collect(DigItems& item) {
  if (bagfill >= bagcap) return;  // the full-bag message is already showing
  // Raises `bagfill` before the comparison below: with 4 of 5 held, this pickup makes it 5 and the
  // full-bag text appears at once.
  FillBag(bagfill + 1);
  item.PickItem();
  if (dd::Toast* t = Collected.get()) t->show("+1 " + item.ItemName);
  if (Inform) {
    Inform->object().set_active(bagfill == bagcap);
    if (bagfill == bagcap) Inform->text = kBagFullText;
  }
}

// Runs every frame with nothing in aim, so it has to be harmless when repeated; after the first
// call `_outline` is already empty.
void ItemDetect::switch_off() {
  if (ObjectOutline* lit = _outline.get()) lit->set_enabled(false);
  _outline.reset();
  set_object_active(Name_Display.get(), false);
  if (GrabButton) GrabButton->set_active(false);
}
