// A button: pictures for its states, its command run on a click, groups of
// buttons that release each other.
#pragma once

#include <array>
#include <functional>

#include "skin/button_logic.h"
#include "skin/commands.h"
#include "skin/win32/skin_object.h"

namespace melodeck::skin {

class SkinEqualizer;

// Its portable half decides (PressButton and friends); this class carries out
// the actions.
class SkinButton : public SkinObject {
 public:
  SkinButton(SkinSet& set, std::string name, SkinObject* parent);
  ~SkinButton() override;

  void Build(const ObjectBlock& block) override;

  Command command() const { return CommandFromName(function()); }
  ButtonBehaviour behaviour() const { return button_.behaviour; }
  // Carries out the button's command; skin-side commands run here, the rest
  // go to the host.
  void RunButtonCommand();
  // A broadcast reached the button: take value and state, run when asked, repaint.
  void ReceiveBroadcast(bool run, uint32_t value, int state);
  // A LITWHENPLAYING / LITWHENPAUSED button shows the player's state; told
  // by the skin set when it changes.
  void FollowPlayerState();
  // Writes the saved state of state commands; done by the skin set.
  void SaveState();

 protected:
  LRESULT OnMouseMove(const forms::Message& m) override;
  LRESULT OnLeftButtonDown(const forms::Message& m) override;
  LRESULT OnLeftButtonDoubleClick(const forms::Message& m) override;
  LRESULT OnLeftButtonUp(const forms::Message& m) override;

 private:
  void Press();
  // Shows the slot the player's state gives a LITWHENPLAYING / LITWHENPAUSED
  // button, starting from `own_slot`.
  void ShowPlayerState(int own_slot);
  void ForEachEqualizer(const std::function<void(SkinEqualizer&)>& action);
  void Carry(const ButtonActions& actions);
  ButtonState LogicState() const;
  void TakeLogicState(const ButtonState& s);

  ButtonProperties button_;
  std::array<SkinObject*, kMaxGroupEntries> members_{};
  bool pressed_ = false;
  bool saved_ = false;
};

}  // namespace melodeck::skin
