/*
 * Offsets the object around its local origin while a shake runs and holds it at the origin
 * otherwise; a new start replaces the time and strength of a running one.
 */
#include "presentation/CameraShake.h"

#include "platform/core/Random.h"

void CameraShake::StartShake(float time, float _shakeFactor) {
    tempShakeTime = time;
    isShake = true;
    shakeFactor = _shakeFactor;
}

void CameraShake::Shake() {
    if (!isShake) {
        gameObject()->localPosition = {0, 0, 0};
        return;
    }
    if (tempShakeTime <= 0) return;
    tempShakeFactor = {0, 0, 0};
    tempShakeTime -= DeltaTime();
    // The slack keeps float rounding of summed frame times from adding a frame.
    if (tempShakeTime > 1e-6f) {
        // Set from the origin, not added to the last offset, so the shake can't drift.
        tempShakeFactor = Rand().InsideUnitSphere() * shakeFactor;
        tempShakeFactor.z = 0;
        gameObject()->localPosition = tempShakeFactor;
    } else {
        gameObject()->localPosition = {0, 0, 0};
        isShake = false;
    }
}
