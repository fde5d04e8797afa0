#pragma once
// Registers the game's component types with the engine's registry, so
// scenes and templates can create them by name. Safe to call more than once.

void RegisterGameComponents();
