#pragma once
// Registers the camera behaviours.
void RegisterCameraComponents();
