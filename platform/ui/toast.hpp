#pragma once
// Toast: a short message that shows on its object's Label for a moment and fades out, for feedback
// that needs no answer ("+1 Rusty Coin"). A new message replaces the one showing and starts its time
// again. Game time, so a paused game holds the message. Component of a UI object with a Label; the
// object is inactive while nothing shows. Main thread only.
#include <string>

#include "platform/core/component.hpp"

namespace dd {

class Toast : public Component {
 public:
  float seconds = 1.6f;  // on screen, the fade included
  float fade = 0.4f;     // the last part of it, in which the text fades out

  void show(const std::string& text);
  bool showing() const { return left_ > 0.0f; }

 protected:
  void on_frame() override;

 private:
  float left_ = 0.0f;
  float alpha_ = 1.0f;  // the label's own alpha, restored for the next message
};

}  // namespace dd
