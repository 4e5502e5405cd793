// What the game raises for whatever shows it: the controller and the level never call a view;
// the views subscribe here (once, when they attach to the controller) and call back into the
// level and the controller. Every event is raised synchronously, at the moment the game used
// to act on the screen itself, so the order of what a player sees is the same.
#pragma once
#include "platform/core/Event.h"

namespace fw {
class SceneObject;
}

struct GameEvents {
    // Start-up, where the board's view and the keyboard join the controller's object.
    fw::Event<fw::SceneObject*> attach;
    // The main menu opens (at start-up: how to play over it for a new player).
    fw::Event<> showMenu;
    // A game starts: the in-game screen opens (a new one replacing an old one).
    fw::Event<> showLevelScreen;
    // A level's numbers changed (next level, revive, restart): the in-game screen shows them.
    fw::Event<> levelNumbersChanged;
    // The level's board is to be built: the view runs the build on the level.
    fw::Event<> buildBoard;
    // The shown score reached the target.
    fw::Event<> targetReached;
    // The board has no pair left: the game-over popup opens (the sweep is the board view's).
    fw::Event<> levelEnding;
    // The sweep is over: the reward flies in, the board empties; then `won` or `lost`.
    fw::Event<> settling;
    fw::Event<> won;
    fw::Event<> lost;
    // Back to the menu: the in-game screen closes.
    fw::Event<> leftLevel;
    // The camera shakes (seconds, strength).
    fw::Event<float, float> shake;
    // Item counts changed.
    fw::Event<> itemsChanged;
    // A timed gift is due and the board is still: it opens unless a popup stands over the game.
    fw::Event<> giftDue;
    // An attempt ends, in three steps: armed items are put away; its popups have closed (the
    // game-over popup goes); its effects are back in their pool (the board empties).
    fw::Event<> attemptEnding;
    fw::Event<> attemptPopupsClosed;
    fw::Event<> attemptEffectsGone;
};
