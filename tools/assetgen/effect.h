// tools/assetgen/effect.h: the merge effect "Effect/hecheng": a spinning golden ring and a
// crown of sparkles that bob, on a node that returns itself to the pool "CreateObj" after 2 s.
// The shapes are meshes (not alpha-blended quads), so they read on any renderer.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "tools/assetgen/gltf_io.h"

namespace assetgen {

MeshAsset EffectRing();
MeshAsset EffectSparkle();
nlohmann::ordered_json EffectTemplate();

}  // namespace assetgen
