/*
 * Copies the stored field of view onto the main camera, and does nothing while there is none.
 */
#include "client/view_options.hpp"

#include "platform/gfx/camera.hpp"
#include "platform/options/options.hpp"
#include "platform/prefs/preference_store.hpp"

namespace dd::client {

void apply_view_options(Engine& engine) {
  if (Camera* cam = Camera::main(engine))
    cam->field_of_view = options::get(PreferenceStore::of(engine), options::FieldOfView);
}

}  // namespace dd::client
