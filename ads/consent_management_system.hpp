#pragma once
// ConsentManagementSystem: the consent gate of the first scene. Switches on the ad network's
// main-thread delivery, asks the consent service for an update, shows the form when required, and
// moves on to the scene at build index 1 (also without internet and on every error). Scene
// component; main thread only.
#include <optional>

#include "platform/adnet/consent_service.hpp"
#include "platform/core/component.hpp"

class ConsentManagementSystem : public dd::Component {
 public:
  void ChangeScene();
  void OnConsentInfoUpdated(std::optional<dd::FormError> consentError);

 protected:
  void on_start() override;

 private:
  void OnFormDismissed(std::optional<dd::FormError> formError);
  bool moved_on_ = false;
};
