#include "shell/to_andorid.h"

#include "engine/native.h"
#include "engine/registry.h"

ENGINE_REGISTER_BEHAVIOUR(ToAndorid, "ToAndorid");

// A failure of the native call reaches the engine, which reports it.
void ToAndorid::Awake() { engine::Native::Call(engine::Native::kMainActivity, "RemoveSplash"); }
