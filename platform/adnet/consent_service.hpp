#pragma once
// ConsentService: the ad network's consent side. Updates the consent information (does this player
// have to be asked?), loads and shows the consent form when it is required, and says whether ads may
// be requested. Part of the ad network (AdNetwork::consent); main thread only; completions arrive the
// way the network raises its events.
#include <functional>
#include <optional>
#include <string>

namespace dd {

struct ConsentRequestParameters {
  bool tag_for_under_age_of_consent = false;
};

struct FormError {
  int code = 0;
  std::string message;
  // The text form: "Code: 1, Message: ...".
  std::string to_string() const;
};

enum class ConsentStatus { Unknown = 0, NotRequired = 1, Required = 2, Obtained = 3 };
const char* to_string(ConsentStatus s);

class ConsentService {
 public:
  using Done = std::function<void(std::optional<FormError>)>;
  virtual ~ConsentService() = default;
  virtual void request_info_update(const ConsentRequestParameters& params, Done done) = 0;
  // Shows the form if it is required; `done` runs when it was dismissed or was not needed.
  virtual void load_and_show_form_if_required(Done done) = 0;
  virtual bool can_request_ads() const = 0;
  virtual ConsentStatus status() const = 0;
};

}  // namespace dd
