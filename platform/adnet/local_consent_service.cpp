/*
 * Works out whether ads may be requested and personalised, from a mode and the player's stored
 * answer. The status stays Unknown until request_info_update succeeds, and only then can
 * load_and_show_form_if_required raise the form. A non-empty form_done_ is what marks the form as
 * showing, in step with the network's overlay flag; accept, decline and dismiss all end in
 * finish_form, which clears both. Callbacks leave through the network's deliver, after the state
 * they report is set.
 */
#include "platform/adnet/local_consent_service.hpp"

#include <nlohmann/json.hpp>

#include "platform/adnet/local_ad_network.hpp"
#include "platform/base/log.hpp"
#include "platform/files/files.hpp"

namespace dd {

std::string FormError::to_string() const {
  return "Code: " + std::to_string(code) + ", Message: " + message;
}

const char* to_string(ConsentStatus s) {
  switch (s) {
    case ConsentStatus::Unknown:
      return "Unknown";
    case ConsentStatus::NotRequired:
      return "NotRequired";
    case ConsentStatus::Required:
      return "Required";
    case ConsentStatus::Obtained:
      return "Obtained";
  }
  return "Unknown";
}

std::optional<LocalConsentService::Mode> LocalConsentService::parse_mode(std::string_view text) {
  if (text == "required") return Mode::Required;
  if (text == "not-required") return Mode::NotRequired;
  if (text == "error") return Mode::Error;
  return std::nullopt;
}

// `net` is only stored here: the network holds this service as a member declared before its task
// list, so scheduling from this constructor would touch a list not yet built.
LocalConsentService::LocalConsentService(LocalAdNetwork& net, std::filesystem::path dir)
    : net_(net), dir_(std::move(dir)) {
  load_state();
}

void LocalConsentService::load_state() {
  if (dir_.empty()) return;
  auto path = dir_ / kFileName;
  ReadError why;
  auto text = read_file(path, 64 * 1024, &why);
  if (!text) {
    if (why.kind != ReadFailure::Missing)  // else no answer is stored yet
      Log::warning("consent: " + path.string() + " " + why.text + "; the player will be asked again");
    return;
  }
  auto stored = parse_state(*text);
  if (!stored) {
    Log::warning("consent: " + path.string() + " is unreadable; the player will be asked again");
    return;
  }
  stored_answer_ = stored->answered;
  stored_personalised_ = stored->personalised;
}

// A refusal is an answer too: status "obtained" with personalised false gives {true, false}.
// Another status string means unanswered, while bad JSON, a missing status or an "obtained"
// without a boolean gives nothing, which load_state reports.
std::optional<LocalConsentService::StoredAnswer> LocalConsentService::parse_state(std::string_view text) {
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  auto status = j.find("status");
  if (status == j.end() || !status->is_string()) return std::nullopt;
  if (*status != "obtained") return StoredAnswer{};
  auto personalised = j.find("personalised");
  if (personalised == j.end() || !personalised->is_boolean()) return std::nullopt;
  return StoredAnswer{true, personalised->get<bool>()};
}

void LocalConsentService::save_state() {
  if (dir_.empty()) return;
  nlohmann::json j{{"version", 1}, {"status", "obtained"}, {"personalised", stored_personalised_}};
  std::string err;
  if (!ensure_dir(dir_, &err) || !write_file_atomic(dir_ / kFileName, j.dump() + "\n", &err))
    Log::warning("consent: could not save the consent answer: " + err);
}

void LocalConsentService::reset() {
  stored_answer_ = false;
  stored_personalised_ = false;
  // Goes back to what an update would give without an answer; before the first update the status
  // must stay Unknown.
  status_ = updated_ ? (mode_ == Mode::Required ? ConsentStatus::Required : ConsentStatus::NotRequired)
                     : ConsentStatus::Unknown;
  if (!dir_.empty()) {
    std::error_code ec;
    std::filesystem::remove(dir_ / kFileName, ec);
  }
}

void LocalConsentService::request_info_update(const ConsentRequestParameters& params, Done done) {
  // Mode and connection are read when the task runs, not at the call: with latency 0.2, a call at
  // 10.0 s sees the mode of 10.2 s. A failure leaves the earlier status, updated_ and under_age_
  // untouched.
  net_.schedule(latency_, [this, params, done = std::move(done)] {
    std::optional<FormError> err;
    if (mode_ == Mode::Error) {
      err = FormError{1, "Consent information update failed: the consent server returned an error."};
    } else if (!net_.internet_reachable()) {
      err = FormError{2, "Consent information update failed: no internet connection."};
    } else {
      updated_ = true;
      under_age_ = params.tag_for_under_age_of_consent;
      if (mode_ == Mode::NotRequired)
        status_ = ConsentStatus::NotRequired;
      else
        status_ = stored_answer_ ? ConsentStatus::Obtained : ConsentStatus::Required;
    }
    net_.deliver([done, err] {
      if (done) done(err);
    });
  });
}

void LocalConsentService::load_and_show_form_if_required(Done done) {
  // Even an immediate outcome goes through the network's step, so `done` does not run inside the
  // caller's own call.
  auto finish_now = [this, done](std::optional<FormError> err) {
    net_.schedule(0, [this, done, err] {
      net_.deliver([done, err] {
        if (done) done(err);
      });
    });
  };
  if (!updated_) {
    finish_now(FormError{3, "The consent form cannot be loaded before the consent information is updated."});
    return;
  }
  if (status_ != ConsentStatus::Required) {
    finish_now(std::nullopt);
    return;
  }
  // Also true while this form is up, which keeps a second call from overwriting the first caller's
  // form_done_.
  if (net_.full_screen_busy()) {
    finish_now(FormError{4, "The consent form cannot be shown while another form or ad is showing."});
    return;
  }
  form_done_ = std::move(done);
  if (!form_done_) form_done_ = [](std::optional<FormError>) {};
  net_.set_form_overlay(true);
}

void LocalConsentService::finish_form(std::optional<bool> personalised) {
  Done done = std::move(form_done_);
  // Cleared before delivery because `done` may run at once and ask for another form or ad. A
  // dismissal skips the block below, so the status stays Required and the form can be shown again.
  form_done_ = nullptr;
  net_.set_form_overlay(false);
  if (personalised) {
    stored_answer_ = true;
    stored_personalised_ = *personalised;
    status_ = ConsentStatus::Obtained;
    save_state();
  }
  net_.deliver([done] {
    if (done) done(std::nullopt);
  });
}

bool LocalConsentService::accept() {
  if (!form_showing()) return false;
  finish_form(true);
  return true;
}

bool LocalConsentService::decline() {
  if (!form_showing()) return false;
  finish_form(false);
  return true;
}

bool LocalConsentService::dismiss() {
  if (!form_showing()) return false;
  finish_form(std::nullopt);
  return true;
}

// Obtained covers a refusal as well: after decline() ads may be requested, but personalised_ads()
// is false.
bool LocalConsentService::can_request_ads() const {
  return status_ == ConsentStatus::NotRequired || status_ == ConsentStatus::Obtained;
}

bool LocalConsentService::personalised_ads() const {
  if (under_age_) return false;
  if (status_ == ConsentStatus::NotRequired) return true;
  return status_ == ConsentStatus::Obtained && stored_personalised_;
}

}  // namespace dd
