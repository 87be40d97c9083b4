// tools/assetgen/effect.h: the merge effect "Effect/hecheng": a golden ring that flashes open
// and closes, sparkles and stars that burst out, rise, grow and shrink away (MergeBurst, about
// half a second), on a node that returns itself to the pool "CreateObj" after 2 s.
// The shapes are meshes (not alpha-blended quads), so they read on any renderer.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "tools/assetgen/gltf_io.h"

namespace assetgen {

MeshAsset EffectRing();
MeshAsset EffectSparkle();
MeshAsset EffectStar();
nlohmann::ordered_json EffectTemplate();

}  // namespace assetgen
