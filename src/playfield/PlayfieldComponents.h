#pragma once
// Registers the play field's behaviours (cupid, arrow, animal, props).
void RegisterPlayfieldComponents();
