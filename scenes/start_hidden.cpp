/*
 * Schedules one `hide` call at start; an empty `hide` is skipped.
 */
#include "scenes/start_hidden.hpp"

void StartHidden::on_start() {
  invoke_after(delay, &StartHidden::Hide);
}

void StartHidden::Hide() {
  if (hide) hide();
}
