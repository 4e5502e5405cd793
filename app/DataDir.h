// Where the program finds its data (templates, sprite catalogue, atlas, font, sounds): beside
// itself, so a build folder runs where it is or copied elsewhere, and an installed program
// finds the data installed with it.
#pragma once
#include <string>

// "<folder of the program>/assets" (a build) or "<folder of the program>/../share/cubefall"
// (an install), whichever holds the sprite catalogue; empty when neither does.
std::string FindDataDir();
