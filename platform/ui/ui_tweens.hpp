#pragma once
// Tweens for widgets: an Image's fill amount and a Slider's value, run by the engine's Tweens in game
// time (chain .realtime() for real time) and killed when the widget is destroyed. Main thread only.
#include "platform/time/tween.hpp"

namespace dd {

class Image;
class Slider;
class UiRect;

Tween tween_fill_amount(Image& image, float to, float duration);
// Goes through set_value, so every step runs the slider's value-changed actions.
Tween tween_value(Slider& slider, float to, float duration);
// Moves `rect` through its offset until its centre lies on `target`'s centre on screen (where the
// target is when the tween starts); the two may sit on different canvases. UI layout reads rects, not
// transforms, so this is how a UI object flies.
Tween tween_rect_to(UiRect& rect, const UiRect& target, float duration);

}  // namespace dd
