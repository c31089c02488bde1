#pragma once
// Tweens for widgets: an Image's fill amount and a Slider's value, run by the engine's Tweens in game
// time (chain .realtime() for real time) and killed when the widget is destroyed. Main thread only.
#include "platform/time/tween.hpp"

namespace dd {

class Image;
class Slider;

Tween tween_fill_amount(Image& image, float to, float duration);
// Goes through set_value, so every step runs the slider's value-changed actions.
Tween tween_value(Slider& slider, float to, float duration);

}  // namespace dd
