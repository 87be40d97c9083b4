/*
 * Implements the greying button and the two-button switch. GrayButton finds its button and
 * material lazily in GetBtn, which the other methods go through, so they also work before Awake.
 * SwitchBtn routes clicks through SetStatus, which swaps the visible button, and then reports the
 * new value.
 */
#include "ui/button_widgets.h"

#include "engine/fields.h"
#include "engine/json.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/registry.h"
#include "engine/ui_graphics.h"

namespace Lumo {

ENGINE_REGISTER_BEHAVIOUR(GrayButton, "Lumo.GrayButton");
ENGINE_REGISTER_BEHAVIOUR(SwitchBtn, "Lumo.SwitchBtn");

engine::Button* GrayButton::GetBtn() {
  if (!looked_) {
    // Must be set before SetInteractable below, which calls GetBtn again; otherwise the two would
    // recurse without end. It also means that a node without a button is searched once only.
    looked_ = true;
    btn = node()->GetBehaviour<engine::Button>();
    garyMaterial = engine::Resources::Load("Materials/GrayTexture");
    // Applies the button's own starting state, so one that begins disabled is grey from the start.
    if (btn) SetInteractable(btn->interactable());
  }
  return btn.get();
}

void GrayButton::SetInteractable(bool value) {
  curInteractable = value;
  engine::Button* b = GetBtn();
  if (!b) return;
  b->SetInteractable(value);
  auto* image = node()->GetBehaviour<engine::UiImage>();
  if (image) image->SetColor(engine::Color::White());
  auto material = engine::UiImage::Material::Normal;
  if (!value) {
    const engine::Json* kind = garyMaterial ? &garyMaterial->root() : nullptr;
    if (!kind || kind->value("material", "") != "Grey") {
      engine::Log::Warning("garyMaterial is null");
      // The button itself is already disabled here; only the change of material is skipped.
      return;
    }
    material = engine::UiImage::Material::Grey;
  }
  if (image) image->SetMaterial(material);
  for (engine::Node* child : node()->children())
    if (auto* childImage = child->GetBehaviour<engine::UiImage>())
      childImage->SetMaterial(material);
}

void GrayButton::AddClickListener(std::function<void()> _callback) {
  // Without a button on the node the callback is dropped.
  if (engine::Button* b = GetBtn()) b->onClick.Add(std::move(_callback));
}

void SwitchBtn::Reflect(engine::Fields& f) {
  f("onBtn", onBtn);
  f("offBtn", offBtn);
  f("isOnValue", isOnValue);
}

void SwitchBtn::Awake() {
  engine::Ref<SwitchBtn> self = this;
  if (engine::Button* b = onBtn.get())
    b->onClick.Add([self] {
      if (self) self->OnBtnOn();
    });
  if (engine::Button* b = offBtn.get())
    b->onClick.Add([self] {
      if (self) self->OnBtnOff();
    });
}

void SwitchBtn::SetStatus(bool value) {
  isOnValue = value;
  if (engine::Button* b = onBtn.get()) b->node()->SetActive(value);
  if (engine::Button* b = offBtn.get()) b->node()->SetActive(!value);
}

void SwitchBtn::OnBtnOn() {
  // The status changes before the callback runs, so a callback that reads isOn() gets the new
  // value.
  SetStatus(false);
  if (onValueChangedCannback) onValueChangedCannback(false);
}

void SwitchBtn::OnBtnOff() {
  SetStatus(true);
  if (onValueChangedCannback) onValueChangedCannback(true);
}

}  // namespace Lumo
