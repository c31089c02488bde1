/*
 * Runs the consent steps as a chain in which each completion starts the next: information update,
 * form, scene change. An error or missing internet cuts the chain short, and these paths all end
 * in ChangeScene.
 */
#include "ads/consent_management_system.hpp"

#include "platform/adnet/ad_network.hpp"
#include "platform/base/log.hpp"
#include "platform/core/engine.hpp"
#include "platform/device/device.hpp"

namespace {
template <class F>
auto Guarded(const dd::Component* c, F fn) {
  // Captures the flag itself, because the component behind `c` may be gone when the completion
  // runs; `fn` holds a raw `this` and runs only while the flag is true.
  return [alive = c->alive_flag(), fn = std::move(fn)](std::optional<dd::FormError> e) {
    if (*alive) fn(std::move(e));
  };
}
}  // namespace

void ConsentManagementSystem::on_start() {
  dd::AdNetwork& net = dd::AdNetwork::of(engine());
  // Set before the request, since the completions use moved_on_ and the scene loader without
  // locking.
  net.set_raise_events_on_main_thread(true);
  if (!dd::Device::of(engine()).internet_reachable()) {
    ChangeScene();
    return;
  }
  dd::ConsentRequestParameters params;
  params.tag_for_under_age_of_consent = false;
  net.consent().request_info_update(
      params, Guarded(this, [this](std::optional<dd::FormError> e) { OnConsentInfoUpdated(std::move(e)); }));
}

void ConsentManagementSystem::OnConsentInfoUpdated(std::optional<dd::FormError> consentError) {
  if (consentError) {
    ChangeScene();
    dd::Log::line(consentError->to_string());
    return;
  }
  dd::AdNetwork::of(engine()).consent().load_and_show_form_if_required(
      Guarded(this, [this](std::optional<dd::FormError> e) { OnFormDismissed(std::move(e)); }));
}

void ConsentManagementSystem::OnFormDismissed(std::optional<dd::FormError> formError) {
  if (formError) {
    ChangeScene();
    dd::Log::line(formError->to_string());
    return;
  }
  if (!dd::AdNetwork::of(engine()).consent().can_request_ads())
    dd::Log::line("consent: no consent answer; only non-personalised ads will be served");
  // The first scene must never hold the game: it moves on whatever the answer was.
  ChangeScene();
}

void ConsentManagementSystem::ChangeScene() {
  // Later calls do nothing, so the scene is loaded at most once per component.
  if (moved_on_) return;
  moved_on_ = true;
  engine().scenes().load(1);
}
