// Shakes the main camera by a fresh random offset every frame until the time runs out.
#pragma once
#include "platform/core/Object.h"

class CameraShake : public fw::Component {
public:
    bool isShake = false;
    float shakeFactor = 0;
    fw::Vec3 tempShakeFactor;
    float tempShakeTime = 0;

    void StartShake(float time, float _shakeFactor);
    void StopShake() { isShake = false; }
    void Shake();

protected:
    void Update() override { Shake(); }
};
