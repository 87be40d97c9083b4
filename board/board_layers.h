// board/board_layers.h: the physics layers of the board, named for scenes and templates.
//
// 8 "TargetObj": the pieces the player taps; 9 "Platform": the floor and walls they lie on;
// 10 "Mask": the collider in front of the board that takes taps while it is enabled.
// The board registers them when the game starts (board/board_layers.cpp); a program that loads
// the game's scenes without the board linked whole calls RegisterBoardLayers() first.
#pragma once

bool RegisterBoardLayers();
