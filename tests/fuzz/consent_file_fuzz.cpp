// The stored consent answer (consent.json): whatever the text, reading never crashes; a file that is
// not a consent answer reads as none at all, so the player is asked again.
#include "platform/adnet/local_consent_service.hpp"
#include "tests/fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto stored = dd::LocalConsentService::parse_state(dd::fuzz::text(data, size));
  if (stored && !stored->answered) dd::fuzz::require(!stored->personalised);
  return 0;
}
