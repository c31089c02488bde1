#pragma once
// LocalConsentService: the local network's consent side. Whether a form is required comes from its
// mode (--consent required|not-required|error); the player's answer is kept in "consent.json" in the
// data folder, so a stored answer is not asked again. The form is an overlay of the network that the
// window draws; accept / decline / dismiss come from the window, the scenario or the bot. Owned by
// LocalAdNetwork; main thread only.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/adnet/consent_service.hpp"

namespace dd {

class LocalAdNetwork;

class LocalConsentService : public ConsentService {
 public:
  enum class Mode { NotRequired, Required, Error };
  static constexpr const char* kFileName = "consent.json";
  // "required", "not-required", "error".
  static std::optional<Mode> parse_mode(std::string_view text);
  // The answer kept in consent.json. `answered` false: the file holds none (the player is asked).
  struct StoredAnswer {
    bool answered = false;
    bool personalised = false;
  };
  // What a consent.json text holds; nothing when it is not such a file at all.
  static std::optional<StoredAnswer> parse_state(std::string_view text);

  LocalConsentService(LocalAdNetwork& net, std::filesystem::path dir);

  void request_info_update(const ConsentRequestParameters& params, Done done) override;
  void load_and_show_form_if_required(Done done) override;
  bool can_request_ads() const override;
  ConsentStatus status() const override { return status_; }

  // Whether served ads may be personalised (consent given, or not needed, and not under age).
  bool personalised_ads() const;
  bool form_showing() const { return form_done_ != nullptr; }
  // The player's answers to the form on screen; false when no form is showing.
  bool accept();
  bool decline();
  bool dismiss();  // closes the form without an answer

  void set_mode(Mode m) { mode_ = m; }
  Mode mode() const { return mode_; }
  void set_latency(double real_seconds) { latency_ = real_seconds; }
  // Forgets the stored answer (and deletes the file).
  void reset();

 private:
  void load_state();
  void save_state();
  void finish_form(std::optional<bool> personalised);

  LocalAdNetwork& net_;
  std::filesystem::path dir_;
  Mode mode_ = Mode::NotRequired;
  double latency_ = 0.2;
  ConsentStatus status_ = ConsentStatus::Unknown;
  bool updated_ = false;
  bool stored_answer_ = false;  // an answer from an earlier run or this one
  bool stored_personalised_ = false;
  bool under_age_ = false;
  Done form_done_;
};

}  // namespace dd
