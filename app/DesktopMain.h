// The windowed game: the scene drawn by the GLES2 renderer in a desktop window.
#pragma once
#include <string>

#include "app/GameScene.h"

struct DesktopOptions {
    std::string script;  // driver commands to replay instead of playing (smoke tests)
    double step = 1.0 / 60.0;
    bool visible = true;
};

int RunDesktop(const GameOptions& game, const DesktopOptions& desktop);
